// The mark of a workbook whose import is not over. An import writes IMPORT_MARK into the
// workbook's settings as soon as the workbook exists and clears it once its last cell is
// stored, so a program that ends meanwhile (quit during the background storing, a crash)
// leaves a workbook still so marked: it holds only part of its file. The next session removes
// it, with a notice, before the workbook lists show it, rather than let it pass for the whole
// file. The setting is never in a version: the automatic one waits for the last cell, and a
// workbook still being stored takes no input, so none can be made by hand.
// A workbook whose every cell is stored is remembered as whole outside the store before its
// mark is cleared, until the mark is gone: a mark the store failed to clear (or that a quit
// left just then) is cleared by a later session, and the workbook never taken for a cut one.
import * as api from "../api";

/** The workbook setting that says its import is not over. */
export const IMPORT_MARK = "import_under_way";

/** The workbooks this page is importing, from their creation until the import is over either way. */
const importing = new Set<string>();

/** Whether this page is importing the workbook now: its mark is its own, not one left over. */
export const importedHere = (id: string): boolean => importing.has(id);

export const importStarted = (id: string): void => void importing.add(id);
export const importEnded = (id: string): void => void importing.delete(id);

/** Where the whole workbooks still marked are remembered across sessions. */
const MARKED_WHOLE_KEY = "tabrio.import_marks_on_whole";

const storageOf = (): Storage | null => (typeof localStorage === "undefined" ? null : localStorage);

/** Kept here too, in case the page's storage cannot be written. */
const markedWhole = new Set<string>();

function readMarkedWhole(storage: Storage | null): Set<string> {
  try {
    const ids: unknown = JSON.parse(storage?.getItem(MARKED_WHOLE_KEY) ?? "[]");
    if (Array.isArray(ids)) for (const id of ids) if (typeof id === "string") markedWhole.add(id);
  } catch {
    // An unreadable list remembers nothing more than this page does.
  }
  return markedWhole;
}

function writeMarkedWhole(storage: Storage | null, ids: Set<string>): void {
  try {
    if (ids.size === 0) storage?.removeItem(MARKED_WHOLE_KEY);
    else storage?.setItem(MARKED_WHOLE_KEY, JSON.stringify([...ids]));
  } catch {
    // The page's own set still holds them for this session.
  }
}

/**
 * Clears the mark of a workbook whose every cell is stored. It is remembered as whole first,
 * so that a mark left behind (the clearing failed, or the program ended meanwhile) makes the
 * next session clear the mark rather than remove the workbook. Never rejects.
 */
export async function clearImportMark(a: Pick<typeof api, "deleteSpreadsheetSetting">, id: string, storage: Storage | null = storageOf()): Promise<boolean> {
  const ids = readMarkedWhole(storage);
  ids.add(id);
  writeMarkedWhole(storage, ids);
  return forgetOnceCleared(a, id, storage);
}

async function forgetOnceCleared(a: Pick<typeof api, "deleteSpreadsheetSetting">, id: string, storage: Storage | null): Promise<boolean> {
  if (!(await a.deleteSpreadsheetSetting(id, IMPORT_MARK).then(() => true, () => false))) return false;
  const ids = readMarkedWhole(storage);
  ids.delete(id);
  writeMarkedWhole(storage, ids);
  return true;
}

export type SweepApi = Pick<typeof api, "listSpreadsheets" | "getSpreadsheetSettings" | "deleteSpreadsheet" | "deleteSpreadsheetSetting">;

/** How many workbooks' settings are read at once. */
const READS_AT_ONCE = 8;

/**
 * Removes every workbook left marked by an import that did not finish; answers their names.
 * A workbook that cannot be read or removed now stays, and is looked at again next time; a
 * whole one still marked has its mark cleared instead.
 */
export async function removeInterruptedImports(a: SweepApi, storage: Storage | null = storageOf()): Promise<string[]> {
  const workbooks = await a.listSpreadsheets();
  const whole = readMarkedWhole(storage);
  const removed: string[] = [];
  for (let from = 0; from < workbooks.length; from += READS_AT_ONCE) {
    await Promise.all(
      workbooks.slice(from, from + READS_AT_ONCE).map(async (w) => {
        const settings = await a.getSpreadsheetSettings(w.id).catch(() => null);
        // Read after the settings: an import started meanwhile is known here before its mark is written.
        if (!settings?.some((s) => s.key === IMPORT_MARK) || importedHere(w.id)) return;
        if (whole.has(w.id)) return void (await forgetOnceCleared(a, w.id, storage));
        if (await a.deleteSpreadsheet(w.id).then(() => true, () => false)) removed.push(w.name);
      }),
    );
  }
  return removed;
}

let swept: Promise<unknown> = Promise.resolve();

/** Settles once the session's removal of interrupted imports is over (at once when none ran). */
export const interruptedImportsSwept = (): Promise<unknown> => swept;

/** The workbooks, once any that an interrupted import left are gone: no list shows one of those. */
export const listSweptSpreadsheets = (): Promise<api.Spreadsheet[]> => interruptedImportsSwept().then(() => api.listSpreadsheets());

/** Runs the removal and tells the user which workbooks went; `tell` gets their names. */
export function sweepInterruptedImports(a: SweepApi, tell: (names: string[]) => void, storage: Storage | null = storageOf()): Promise<void> {
  const run = removeInterruptedImports(a, storage).then(
    (names) => void (names.length > 0 && tell(names)),
    () => undefined,
  );
  swept = run;
  return run;
}
