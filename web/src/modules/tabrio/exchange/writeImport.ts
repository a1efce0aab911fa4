// Writing an imported workbook through the workbook commands: the workbook and its sheets,
// the cells in slices of 100,000 per call, the formatting and the settings documents. A
// failure removes the half-made workbook, so a file that cannot be imported creates nothing.
import type * as api from "../api";
import { type ImportedWorkbook, sheetWrites } from "./model";

export const CELL_SLICE = 100_000;
/** Formatting is written cell by cell; this many calls are in flight at once. */
const METADATA_PARALLEL = 16;

export type ImportApi = Pick<
  typeof api,
  "createSpreadsheet" | "getSpreadsheet" | "renameSheet" | "createSheet" | "setSheetDimensions" | "setCellsBatch" | "setCellMetadata" | "setSheetSetting" | "deleteSpreadsheet" | "setActiveSheet"
>;

export interface ImportProgress {
  readonly done: number;
  readonly total: number;
}

/** Creates the workbook and answers its id; `onProgress` counts cells and formatted cells written. */
export async function writeImportedWorkbook(a: ImportApi, name: string, book: ImportedWorkbook, onProgress: (p: ImportProgress) => void = () => {}): Promise<string> {
  const writes = book.sheets.map(sheetWrites);
  const total = writes.reduce((n, w) => n + w.cells.length + w.metadata.length, 0);
  let done = 0;
  const created = await a.createSpreadsheet({ name: name.trim().slice(0, 200) || "Classeur importé" });
  try {
    const found = await a.getSpreadsheet(created.id);
    const firstSheet = found?.sheets[0];
    if (!firstSheet) throw new Error("the new workbook has no sheet");
    onProgress({ done, total });
    for (let i = 0; i < book.sheets.length; i++) {
      const sheet = book.sheets[i]!;
      const w = writes[i]!;
      const sheetId = i === 0 ? firstSheet.id : (await a.createSheet(created.id, sheet.name, i)).id;
      if (i === 0 && firstSheet.name !== sheet.name) await a.renameSheet(sheetId, sheet.name);
      if (sheet.rowCount > 0 && sheet.colCount > 0) await a.setSheetDimensions(sheetId, Math.max(sheet.rowCount, 100), Math.max(sheet.colCount, 26));
      for (let from = 0; from < w.cells.length; from += CELL_SLICE) {
        const slice = w.cells.slice(from, from + CELL_SLICE);
        await a.setCellsBatch(sheetId, slice);
        done += slice.length;
        onProgress({ done, total });
      }
      for (let from = 0; from < w.metadata.length; from += METADATA_PARALLEL) {
        const part = w.metadata.slice(from, from + METADATA_PARALLEL);
        await Promise.all(part.map((m) => a.setCellMetadata({ sheet_id: sheetId, row: m.row, col: m.col, ...m.md })));
        done += part.length;
        if (done % 1024 < METADATA_PARALLEL || from + METADATA_PARALLEL >= w.metadata.length) onProgress({ done, total });
      }
      for (const [key, json] of w.settings) await a.setSheetSetting(sheetId, key, json);
    }
    await a.setActiveSheet(created.id, firstSheet.id);
    return created.id;
  } catch (error) {
    await a.deleteSpreadsheet(created.id).catch(() => undefined);
    throw error;
  }
}
