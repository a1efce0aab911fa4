// Writing an imported workbook through the workbook commands: the workbook and its sheets,
// the cells in slices of 100,000 per call, the formatting and the settings documents. A
// failure removes the half-made workbook, so a file that cannot be imported creates nothing.
// Everything but the cells and formatting beyond the first sheet's first screen, and the
// number styles, is written before the workbook is handed over; those are written in the
// background while it is shown, computed from the imported texts themselves, and it takes
// input once they are all stored.
// Until the last of them is, the workbook carries its mark of an import not over (importMark.ts).
import { whenIdle } from "../../../app/frame/preload";
import { registerPendingSave } from "../../../app/pendingSaves";
import { MAX_COLS, MAX_ROWS, addressOf } from "../../../formula";
import type * as api from "../api";
import type { CellMetadata, SheetSetting } from "../api";
import { inFirstScreen } from "../page/firstScreen";
import { IMPORT_MARK, clearImportMark, importEnded, importStarted } from "./importMark";
import { readDocument } from "../settings/documents";
import { type ImportedWorkbook, type SheetWrites, cellColumns, cellValue, sheetWrites } from "./model";
import type { ImportedChart } from "./xlsxCharts";

export const CELL_SLICE = 100_000;

/**
 * Settings documents written with the cells beyond the first screen, not before the workbook
 * is handed over: the number styles hold an entry for most cells of a large sheet, and their
 * write and read back would hold the back end, and the first screen behind it. The page opening
 * the workbook takes them from the import meanwhile (`laterSettings`).
 */
const LATER_SETTINGS = new Set(["number_styles"]);

/**
 * Formatting rows per call: fewer than cells, since each row's text is made on the page, and a
 * call's worth is one task there.
 */
export const FORMAT_SLICE = 20_000;

/** A formatting row as written: the attributes it sets, the others left out (read as none). */
const setAttributes = (md: SheetWrites["metadata"][number]["md"]) => Object.fromEntries(Object.entries(md).filter(([, v]) => v !== null));

export type ImportApi = Pick<
  typeof api,
  "createSpreadsheet" | "getSpreadsheet" | "renameSheet" | "createSheet" | "setSheetDimensions" | "setCellColumns" | "applyStructuralChange" | "setSheetSetting" | "deleteSpreadsheet" | "setActiveSheet" | "setSpreadsheetSetting" | "deleteSpreadsheetSetting"
>;


export interface ImportProgress {
  readonly done: number;
  readonly total: number;
}

/** A workbook whose cells are still being written. */
export interface ImportUnderWay {
  /** Each sheet's texts by address, by sheet id: the imported cells, whether stored yet or not. */
  readonly texts: ReadonlyMap<string, Iterable<readonly [string, string]>>;
  /** A sheet's formatting as the store will hold it once written (null for a sheet not imported). */
  readonly formats: (sheetId: string) => CellMetadata[] | null;
  /** A sheet's settings documents written with the cells beyond the first screen (see `LATER_SETTINGS`). */
  readonly laterSettings: (sheetId: string) => SheetSetting[];
  /** Settles once every cell is stored; rejects, the workbook removed, when a write failed. */
  readonly stored: Promise<void>;
  /**
   * Lets the cells beyond the first screen be written now. The page opening the workbook says
   * so once its reads of the store are answered and it has taken in the whole workbook: a slice
   * holds the back end, which answers one command at a time, and the page's reads would wait
   * behind it; and each slice's text is made on the page's thread.
   */
  readonly release: () => void;
}

/** When the cells beyond the first screen are written anyway, no page having opened the workbook. */
export const UNRELEASED_STORE_MS = 4_000;

/** The imports whose cells are still being written, by workbook id. */
const underWay = new Map<string, ImportUnderWay>();

/**
 * The import of this workbook whose cells are still being written, if any: a page opening it
 * takes its cells from there, since what the store holds of it is not all of it yet, and lets
 * no edit in before they are all stored (a later slice would write over it).
 */
export const importUnderWay = (id: string): ImportUnderWay | null => underWay.get(id) ?? null;

/** The texts of a sheet's written cells by address, made as the engine reads them (as often as it does). */
const textsOf = ({ block, filled }: SheetWrites): Iterable<readonly [string, string]> => ({
  *[Symbol.iterator]() {
    for (const i of filled) yield [addressOf(block.rows[i]!, block.cols[i]!), cellValue(block, i)] as const;
  },
});

/** The places of `list` that pass `test`, in a loop: a typed array's own filter costs ten times more. */
function picked(list: Uint32Array, test: (i: number) => boolean): Uint32Array {
  const out = new Uint32Array(list.length);
  let n = 0;
  for (const i of list) if (test(i)) out[n++] = i;
  return out.subarray(0, n);
}

/**
 * Where the formatting's insertion goes: below every row the sheet's cells and formatting use
 * (not its size as the file declares it, which may reach the last row, where the store takes
 * no insertion), or right of every used column when they use the last row.
 */
function insertionPast(name: string, { block, filled, metadata }: SheetWrites): { axis: "row" | "col"; index: number } {
  let rows = 0;
  let cols = 0;
  for (const i of filled) {
    rows = Math.max(rows, block.rows[i]! + 1);
    cols = Math.max(cols, block.cols[i]! + 1);
  }
  for (const m of metadata) {
    rows = Math.max(rows, m.row + 1);
    cols = Math.max(cols, m.col + 1);
  }
  if (rows < MAX_ROWS) return { axis: "row", index: rows };
  if (cols < MAX_COLS) return { axis: "col", index: cols };
  throw new Error(`the sheet "${name}" uses both its last row and its last column: its formatting cannot be stored`);
}

/** Settles once every write has; rejects with the first failure then, so that nothing is written after a removal. */
async function allWritten(writes: readonly (Promise<unknown> | null)[]): Promise<void> {
  const failed = (await Promise.allSettled(writes)).find((w) => w.status === "rejected");
  if (failed) throw failed.reason;
}

/** Creates the workbook, writes all of it, and answers its id once every cell is stored. */
export async function writeImportedWorkbook(a: ImportApi, name: string, book: ImportedWorkbook, onProgress: (p: ImportProgress) => void = () => {}): Promise<string> {
  const started = await startImportedWorkbook(a, name, book, onProgress);
  started.release();
  await started.stored;
  return started.id;
}

/**
 * Creates the workbook and writes its sheets, formatting, settings (the number styles aside)
 * and the cells of its first sheet's first screen; answers its id then, with the writing of the other cells in slices
 * of 100,000 to follow once released (or a moment later). `onProgress` counts cells and
 * formatted cells written.
 */
export async function startImportedWorkbook(a: ImportApi, name: string, book: ImportedWorkbook, onProgress: (p: ImportProgress) => void = () => {}): Promise<{ id: string; stored: Promise<void>; release: () => void }> {
  const writes = book.sheets.map(sheetWrites);
  const tooLarge = writes.reduce((n, w) => n + w.tooLarge, 0);
  if (tooLarge > 0) book.dropped.styles = (book.dropped.styles ?? 0) + tooLarge;
  const total = writes.reduce((n, w) => n + w.filled.length + w.metadata.length, 0);
  let done = 0;
  // A quit meanwhile waits (as long as the handshake lets it) until the workbook is created
  // and marked, so that no workbook of this import is left without its mark.
  let framed = () => {};
  const framing = new Promise<void>((resolve) => (framed = resolve));
  const releaseQuit = registerPendingSave(() => framing);
  const marked = () => (framed(), releaseQuit());
  const created = await a.createSpreadsheet({ name: name.trim().slice(0, 200) || "Classeur importé" }).catch((error: unknown) => {
    marked();
    throw error;
  });
  importStarted(created.id);
  try {
    const [found] = await Promise.all([
      a.getSpreadsheet(created.id),
      a.setSpreadsheetSetting(created.id, IMPORT_MARK, JSON.stringify({ cells: total, started_at: Date.now() })).finally(marked),
    ]);
    const firstSheet = found?.sheets[0];
    if (!firstSheet) throw new Error("the new workbook has no sheet");
    onProgress({ done, total });
    const sheetIds: string[] = [];

    /** Writes cells and formatting of a sheet, each in slices of 100,000 per call. */
    const writePart = async (i: number, cells: Uint32Array, metadata: SheetWrites["metadata"]) => {
      const sheet = book.sheets[i]!;
      const sheetId = sheetIds[i]!;
      for (let from = 0; from < cells.length; from += CELL_SLICE) {
        const slice = cellColumns(writes[i]!.block, cells, from, from + CELL_SLICE);
        await a.setCellColumns(sheetId, slice);
        done += slice.rows.length;
        onProgress({ done, total });
      }
      // Formatting goes in slices too, through the one command that stores many formatting rows
      // in one transaction: a one-row insertion below every used row, which moves nothing; the
      // sheet's size is set back afterwards.
      const past = insertionPast(sheet.name, writes[i]!);
      // A look's attributes are shared by all of its cells: each set is made once.
      const attributes = new Map<object, Record<string, unknown>>();
      const attributesOf = (md: SheetWrites["metadata"][number]["md"]) => attributes.get(md) ?? attributes.set(md, setAttributes(md)).get(md)!;
      for (let from = 0; from < metadata.length; from += FORMAT_SLICE) {
        const slice = metadata.slice(from, from + FORMAT_SLICE);
        await a.applyStructuralChange({ sheet_id: sheetId, ...past, mode: "insert", count: 1, metadata_writes: slice.map((m) => ({ sheet_id: sheetId, row: m.row, col: m.col, ...attributesOf(m.md) })) });
        done += slice.length;
        onProgress({ done, total });
      }
      if (metadata.length > 0) await a.setSheetDimensions(sheetId, Math.max(sheet.rowCount, 100), Math.max(sheet.colCount, 26));
    };

    // The first sheet is the one shown: the cells and formatting of its first screen go with
    // the workbook's frame, the rest of it and the other sheets after.
    const shown = (c: { row: number; col: number }) => inFirstScreen(c.row, c.col);
    const shownCells = (w: SheetWrites, inView: boolean) => picked(w.filled, (i) => inFirstScreen(w.block.rows[i]!, w.block.cols[i]!) === inView);
    for (let i = 0; i < book.sheets.length; i++) {
      const sheet = book.sheets[i]!;
      const w = writes[i]!;
      const sheetId = i === 0 ? firstSheet.id : (await a.createSheet(created.id, sheet.name, i)).id;
      sheetIds.push(sheetId);
      // The back end answers one call at a time: asked together, the calls' trips overlap.
      // The size set after the formatting is the same as this one: the two may land in either order.
      await allWritten([
        i === 0 && firstSheet.name !== sheet.name ? a.renameSheet(sheetId, sheet.name) : null,
        sheet.rowCount > 0 && sheet.colCount > 0 ? a.setSheetDimensions(sheetId, Math.max(sheet.rowCount, 100), Math.max(sheet.colCount, 26)) : null,
        i === 0 ? writePart(0, shownCells(w, true), w.metadata.filter(shown)) : null,
        i === 0 ? a.setActiveSheet(created.id, firstSheet.id) : null,
        ...w.settings.filter(([key]) => !LATER_SETTINGS.has(key)).map(([key, json]) => a.setSheetSetting(sheetId, key, json)),
      ]);
    }
    const ids = new Map(book.sheets.map((sheet, i) => [sheet.name, sheetIds[i]!]));
    const chartsWritten: Promise<unknown>[] = [];
    for (let i = 0; i < book.sheets.length; i++) {
      const charts = (book.sheets[i]!.settings.charts ?? []) as ImportedChart[];
      const placed = charts
        .filter((c) => ids.has(c.sourceSheet))
        .map(({ sourceSheet, config, ...chart }) => ({ ...chart, config: { ...config, source: { ...(config.source as object), sheetId: ids.get(sourceSheet) } } }));
      const doc = readDocument("charts", placed);
      if (doc !== null) chartsWritten.push(a.setSheetSetting(sheetIds[i]!, "charts", JSON.stringify(doc)));
    }
    await allWritten(chartsWritten);
    let release = () => {};
    const released = new Promise<void>((done) => (release = done));
    const unreleased = setTimeout(release, UNRELEASED_STORE_MS);
    const laterSettingsOf = (i: number): SheetSetting[] => writes[i]!.settings.filter(([key]) => LATER_SETTINGS.has(key)).map(([key, value_json]) => ({ key, value_json }));
    const stored = (async () => {
      await released;
      clearTimeout(unreleased);
      // Each slice's text is made on the page: not while it is drawing the first screen.
      await new Promise<void>((done) => whenIdle(done));
      await allWritten(writes.flatMap((_, i) => laterSettingsOf(i).map((s) => a.setSheetSetting(sheetIds[i]!, s.key, s.value_json))));
      // What the first screen left is picked out only now: it is not needed before the workbook is handed over.
      for (let i = 0; i < writes.length; i++) {
        const w = writes[i]!;
        await (i === 0 ? writePart(0, shownCells(w, false), w.metadata.filter((m) => !shown(m))) : writePart(i, w.filled, w.metadata));
      }
      // Every cell is stored: the workbook is whole whether or not its mark goes now.
      await clearImportMark(a, created.id);
    })();
    const entry: ImportUnderWay = {
      texts: new Map(writes.map((w, i) => [sheetIds[i]!, textsOf(w)])),
      formats: (sheetId) => {
        const i = sheetIds.indexOf(sheetId);
        return i < 0 ? null : writes[i]!.metadata.map((m) => ({ sheet_id: sheetId, row: m.row, col: m.col, color_id: null, bg_color_id: null, ...m.md }));
      },
      laterSettings: (sheetId) => {
        const i = sheetIds.indexOf(sheetId);
        return i < 0 ? [] : laterSettingsOf(i);
      },
      release,
      stored: stored.then(
        () => void (underWay.delete(created.id), importEnded(created.id)),
        async (error: unknown) => {
          await removeHalfMade(a, created.id);
          throw error;
        },
      ),
    };
    entry.stored.catch(() => undefined);
    underWay.set(created.id, entry);
    return { id: created.id, stored: entry.stored, release };
  } catch (error) {
    await removeHalfMade(a, created.id);
    throw error;
  }
}

/** Removes a workbook whose import failed; one that cannot be removed now keeps its mark, so the next start removes it. */
async function removeHalfMade(a: ImportApi, id: string): Promise<void> {
  underWay.delete(id);
  await a.deleteSpreadsheet(id).catch(() => undefined);
  importEnded(id);
}
