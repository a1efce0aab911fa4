// What an import writes of a sheet's cells, for tests that read it back.
import { type ImportedSheet, cellColumns, sheetWrites } from "../model";

/** The values of the sheet's cells that an import writes, in order. */
export function writtenValues(sheet: ImportedSheet): string[] {
  const w = sheetWrites(sheet);
  return cellColumns(w.block, w.filled).values;
}
