// The part of reading a workbook file that a hostile file can make endless: unpacking the
// package and building its cells. It runs in a worker (readWorker.ts) so that the window keeps
// answering, and refuses before building anything a package whose parts inflate beyond the
// limits or a sheet whose repeated rows and cells would make more cells than the page holds.
import type * as XLSX from "@e965/xlsx";
import { OFFICE_ZIP_LIMITS, ZipPackage, ZipRefused, sizeText } from "../../../ui/zipArchive";
import { UnreadableWorkbook } from "./model";

export type PackagedFormat = "xlsx" | "xls" | "ods" | "fods";

/** The most cells a workbook may bring: more than the page can keep on screen and in memory. */
export const IMPORT_CELL_LIMIT = 2_000_000;
/** The largest file read whole without a package: flat documents and binary workbooks. */
export const FLAT_FILE_LIMIT = 64 * 1024 * 1024;

/**
 * The cells an OpenDocument content part would build, repeats multiplied out: a cell counts
 * when it holds a value or text, so the empty rest of a sheet, written as one long run, does not.
 */
export function repeatedCells(xml: string): number {
  let cells = 0;
  let rows = 1;
  const tags = /<table:(table-row|table-cell|covered-table-cell)\b([^>]*?)(\/?)>/g;
  for (let m = tags.exec(xml); m; m = tags.exec(xml)) {
    const attrs = m[2]!;
    if (m[1] === "table-row") {
      rows = Number(/number-rows-repeated="(\d+)"/.exec(attrs)?.[1] ?? 1);
      continue;
    }
    const empty = m[3] === "/" && !/office:value-type=/.test(attrs);
    if (empty) continue;
    cells += rows * Number(/number-columns-repeated="(\d+)"/.exec(attrs)?.[1] ?? 1);
    if (cells > IMPORT_CELL_LIMIT) return cells;
  }
  return cells;
}

function checkRepeats(xml: string): void {
  if (repeatedCells(xml) > IMPORT_CELL_LIMIT) throw new UnreadableWorkbook(`its repeated rows and cells make more than the ${IMPORT_CELL_LIMIT.toLocaleString("en")} cells a workbook may bring`);
}

/**
 * Checks the file against the limits, inflating every part of a package in bounded steps (a
 * part that gives more than its directory declares is refused), reporting progress from 0 to 1.
 */
export function checkWorkbookBytes(bytes: Uint8Array, format: PackagedFormat, onProgress: (done: number) => void = () => {}): void {
  if (format === "xls" || format === "fods") {
    if (bytes.length > FLAT_FILE_LIMIT) throw new UnreadableWorkbook(`the file is larger than ${sizeText(FLAT_FILE_LIMIT)}`);
    if (format === "fods") checkRepeats(new TextDecoder().decode(bytes));
    return;
  }
  try {
    const zip = new ZipPackage(bytes, OFFICE_ZIP_LIMITS);
    const names = [...zip.entries.keys()];
    names.forEach((name, i) => {
      const part = zip.bytesOf(name);
      if (format === "ods" && name === "content.xml" && part) checkRepeats(new TextDecoder().decode(part));
      onProgress((i + 1) / names.length);
    });
  } catch (error) {
    throw error instanceof ZipRefused ? new UnreadableWorkbook(error.message) : error;
  }
}

/** The library's reading of a checked file. */
export async function parseBook(bytes: Uint8Array, format: PackagedFormat, onProgress?: (done: number) => void): Promise<XLSX.WorkBook> {
  checkWorkbookBytes(bytes, format, onProgress);
  const x = await import("@e965/xlsx");
  try {
    return x.read(bytes, { type: "array", cellStyles: true, cellNF: true, cellFormula: true, cellDates: false, cellHTML: false, bookVBA: false, WTF: false });
  } catch (error) {
    throw new UnreadableWorkbook(error instanceof Error ? error.message : String(error));
  }
}
