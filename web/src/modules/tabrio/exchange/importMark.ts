// The mark of a workbook whose import is not over. An import writes IMPORT_MARK into the
// workbook's settings as soon as the workbook exists and clears it once its last cell is
// stored, so a program that ends meanwhile (quit during the background storing, a crash)
// leaves a workbook still so marked: it holds only part of its file. The next session removes
// it, with a notice, before the workbook lists show it, rather than let it pass for the whole
// file. The setting is never in a version: the automatic one waits for the last cell, and a
// workbook still being stored takes no input, so none can be made by hand.
import type * as api from "../api";

/** The workbook setting that says its import is not over. */
export const IMPORT_MARK = "import_under_way";

/** The workbooks this page is importing, from their creation until the import is over either way. */
const importing = new Set<string>();

/** Whether this page is importing the workbook now: its mark is its own, not one left over. */
export const importedHere = (id: string): boolean => importing.has(id);

export const importStarted = (id: string): void => void importing.add(id);
export const importEnded = (id: string): void => void importing.delete(id);

export type SweepApi = Pick<typeof api, "listSpreadsheets" | "getSpreadsheetSettings" | "deleteSpreadsheet">;

/** How many workbooks' settings are read at once. */
const READS_AT_ONCE = 8;

/**
 * Removes every workbook left marked by an import that did not finish; answers their names.
 * A workbook that cannot be read or removed now stays, and is looked at again next time.
 */
export async function removeInterruptedImports(a: SweepApi): Promise<string[]> {
  const workbooks = await a.listSpreadsheets();
  const removed: string[] = [];
  for (let from = 0; from < workbooks.length; from += READS_AT_ONCE) {
    await Promise.all(
      workbooks.slice(from, from + READS_AT_ONCE).map(async (w) => {
        const settings = await a.getSpreadsheetSettings(w.id).catch(() => null);
        // Read after the settings: an import started meanwhile is known here before its mark is written.
        if (!settings?.some((s) => s.key === IMPORT_MARK) || importedHere(w.id)) return;
        if (await a.deleteSpreadsheet(w.id).then(() => true, () => false)) removed.push(w.name);
      }),
    );
  }
  return removed;
}

let swept: Promise<unknown> = Promise.resolve();
/** Settles what was asked of the removal before it started (see `awaitNextSweep`). */
let askedBefore: () => void = () => {};

/** Settles once the session's removal of interrupted imports is over (at once when none ran). */
export const interruptedImportsSwept = (): Promise<unknown> => swept;

/**
 * Makes the lists wait for the next session's removal. After a logout and a login the page's
 * code is already loaded, so a list can ask before the new frame starts its removal: it must
 * not be answered by the last session's.
 */
export function awaitNextSweep(): void {
  swept = new Promise<void>((resolve) => (askedBefore = resolve));
}

/** Runs the removal and tells the user which workbooks went; `tell` gets their names. */
export function sweepInterruptedImports(a: SweepApi, tell: (names: string[]) => void): Promise<void> {
  const run = removeInterruptedImports(a).then(
    (names) => void (names.length > 0 && tell(names)),
    () => undefined,
  );
  const waiting = askedBefore;
  askedBefore = () => {};
  swept = run;
  void run.then(waiting);
  return run;
}
