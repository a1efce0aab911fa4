// Writing an imported workbook through the workbook commands: the workbook and its sheets,
// the cells in slices of 100,000 per call, the formatting and the settings documents. A
// failure removes the half-made workbook, so a file that cannot be imported creates nothing.
import type * as api from "../api";
import { readDocument } from "../settings/documents";
import { type ImportedWorkbook, sheetWrites } from "./model";
import type { ImportedChart } from "./xlsxCharts";

export const CELL_SLICE = 100_000;

export type ImportApi = Pick<
  typeof api,
  "createSpreadsheet" | "getSpreadsheet" | "renameSheet" | "createSheet" | "setSheetDimensions" | "setCellsBatch" | "applyStructuralChange" | "setSheetSetting" | "deleteSpreadsheet" | "setActiveSheet"
>;

export interface ImportProgress {
  readonly done: number;
  readonly total: number;
}

/** Creates the workbook and answers its id; `onProgress` counts cells and formatted cells written. */
export async function writeImportedWorkbook(a: ImportApi, name: string, book: ImportedWorkbook, onProgress: (p: ImportProgress) => void = () => {}): Promise<string> {
  const writes = book.sheets.map(sheetWrites);
  const tooLarge = writes.reduce((n, w) => n + w.tooLarge, 0);
  if (tooLarge > 0) book.dropped.styles = (book.dropped.styles ?? 0) + tooLarge;
  const total = writes.reduce((n, w) => n + w.cells.length + w.metadata.length, 0);
  let done = 0;
  const created = await a.createSpreadsheet({ name: name.trim().slice(0, 200) || "Classeur importé" });
  try {
    const found = await a.getSpreadsheet(created.id);
    const firstSheet = found?.sheets[0];
    if (!firstSheet) throw new Error("the new workbook has no sheet");
    onProgress({ done, total });
    const sheetIds: string[] = [];
    for (let i = 0; i < book.sheets.length; i++) {
      const sheet = book.sheets[i]!;
      const w = writes[i]!;
      const sheetId = i === 0 ? firstSheet.id : (await a.createSheet(created.id, sheet.name, i)).id;
      sheetIds.push(sheetId);
      if (i === 0 && firstSheet.name !== sheet.name) await a.renameSheet(sheetId, sheet.name);
      if (sheet.rowCount > 0 && sheet.colCount > 0) await a.setSheetDimensions(sheetId, Math.max(sheet.rowCount, 100), Math.max(sheet.colCount, 26));
      for (let from = 0; from < w.cells.length; from += CELL_SLICE) {
        const slice = w.cells.slice(from, from + CELL_SLICE);
        await a.setCellsBatch(sheetId, slice);
        done += slice.length;
        onProgress({ done, total });
      }
      // Formatting goes in slices too, through the one command that stores many formatting rows
      // in one transaction: a one-row insertion below every used row, which moves nothing; the
      // sheet's size is set back afterwards.
      const below = w.metadata.reduce((n, m) => Math.max(n, m.row + 1), sheet.rowCount);
      for (let from = 0; from < w.metadata.length; from += CELL_SLICE) {
        const slice = w.metadata.slice(from, from + CELL_SLICE);
        await a.applyStructuralChange({ sheet_id: sheetId, axis: "row", mode: "insert", index: below, count: 1, metadata_writes: slice.map((m) => ({ sheet_id: sheetId, row: m.row, col: m.col, ...m.md })) });
        done += slice.length;
        onProgress({ done, total });
      }
      if (w.metadata.length > 0) await a.setSheetDimensions(sheetId, Math.max(sheet.rowCount, 100), Math.max(sheet.colCount, 26));
      for (const [key, json] of w.settings) await a.setSheetSetting(sheetId, key, json);
    }
    const ids = new Map(book.sheets.map((sheet, i) => [sheet.name, sheetIds[i]!]));
    for (let i = 0; i < book.sheets.length; i++) {
      const charts = (book.sheets[i]!.settings.charts ?? []) as ImportedChart[];
      const placed = charts
        .filter((c) => ids.has(c.sourceSheet))
        .map(({ sourceSheet, config, ...chart }) => ({ ...chart, config: { ...config, source: { ...(config.source as object), sheetId: ids.get(sourceSheet) } } }));
      const doc = readDocument("charts", placed);
      if (doc !== null) await a.setSheetSetting(sheetIds[i]!, "charts", JSON.stringify(doc));
    }
    await a.setActiveSheet(created.id, firstSheet.id);
    return created.id;
  } catch (error) {
    await a.deleteSpreadsheet(created.id).catch(() => undefined);
    throw error;
  }
}
