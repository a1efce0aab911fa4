// The XLSX and ODS writers off the page's thread: the worker computes the book and writes its
// package while the window goes on answering, and tells the page how far it got. The cells
// come in slices, so that no single hand-over holds the page's thread long.
import type { JobAnswer } from "../../../ui/workerJob";
import { type ExportSheet, workbookBytes } from "./writeWorkbook";

export type WriteRequest =
  | { readonly begin: { readonly format: "xlsx" | "ods"; readonly sheets: readonly ExportSheet[] } }
  | { readonly slice: { readonly sheet: number; readonly rows: Int32Array; readonly cols: Int32Array; readonly texts: readonly string[] } }
  | { readonly end: true };
type WriteAnswer = JobAnswer<Uint8Array>;

let format: "xlsx" | "ods" = "xlsx";
let sheets: { -readonly [K in keyof ExportSheet]: ExportSheet[K] }[] = [];
let cells: { row: number; col: number; text: string }[][] = [];

self.onmessage = async (event: MessageEvent<WriteRequest>) => {
  const m = event.data;
  if ("begin" in m) {
    format = m.begin.format;
    sheets = m.begin.sheets.map((s) => ({ ...s }));
    cells = sheets.map(() => []);
    return;
  }
  if ("slice" in m) {
    const { sheet, rows, cols, texts } = m.slice;
    const into = cells[sheet]!;
    for (let i = 0; i < texts.length; i++) into.push({ row: rows[i]!, col: cols[i]!, text: texts[i]! });
    return;
  }
  let answer: WriteAnswer;
  try {
    sheets.forEach((s, i) => (s.cells = cells[i]!));
    const written = await workbookBytes(format, sheets, (progress) => self.postMessage({ progress } satisfies WriteAnswer));
    // Handed over, not copied: a view of part of a larger buffer is copied out first.
    const bytes = written.byteOffset === 0 && written.byteLength === written.buffer.byteLength ? written : written.slice();
    self.postMessage({ ok: bytes } satisfies WriteAnswer, [bytes.buffer]);
    return;
  } catch (error) {
    answer = { err: error instanceof Error ? error.message : String(error) };
  }
  self.postMessage(answer);
};
