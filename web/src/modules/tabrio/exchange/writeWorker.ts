// The XLSX and ODS writers off the page's thread: the worker computes the book and writes its
// package while the window goes on answering, and tells the page how far it got. The cells
// come in slices, so that no single hand-over holds the page's thread long, with the values the
// page's engine already computed where it had them. The page may ask for the book to be
// computed before it ends (where a cell came without its value): it then checks the cells it
// sent against the store meanwhile, and sends the sheets' formatting and settings with the end.
import { bytesToBase64 } from "../../../ipc/base64";
import type { JobAnswer } from "../../../ui/workerJob";
import type { Workbook } from "../../../formula";
import { type CellSlice, sliceCells } from "./cellSlices";
import { type ExportCell, type ExportSheet, computeBook, workbookBytes } from "./writeWorkbook";
import { type PieceThread, deflatePiece, deflatePool } from "./zipParts";

export type WriteRequest =
  | { readonly begin: { readonly format: "xlsx" | "ods"; readonly sheets: readonly ExportSheet[] } }
  | { readonly slice: CellSlice }
  /** Every cell is in: the book is computed now, before the end, if a cell came without its value. */
  | { readonly compute: true }
  /** The sheets' formatting and settings, where they did not come with the beginning. */
  | { readonly end: { readonly sheets?: readonly Omit<ExportSheet, "cells">[] } };
/** The package, and the same bytes in base64 as the shell's file writing takes them, made here rather than on the page. */
export interface WrittenPackage {
  readonly bytes: Uint8Array;
  readonly base64: string;
}
type WriteAnswer = JobAnswer<WrittenPackage>;

/** Threads deflating beside this one: a few, leaving a core to the page and one to this writer. */
const deflateThreads = () => Math.max(1, Math.min(4, (navigator.hardwareConcurrency || 2) - 2));

let format: "xlsx" | "ods" = "xlsx";
let sheets: { -readonly [K in keyof ExportSheet]: ExportSheet[K] }[] = [];
let cells: ExportCell[][] = [];
let engine: Workbook | undefined;

const withCells = () => sheets.forEach((s, i) => (s.cells = cells[i]!));

self.onmessage = async (event: MessageEvent<WriteRequest>) => {
  const m = event.data;
  if ("begin" in m) {
    format = m.begin.format;
    sheets = m.begin.sheets.map((s) => ({ ...s }));
    cells = sheets.map(() => []);
    engine = undefined;
    return;
  }
  if ("slice" in m) {
    sliceCells(m.slice, cells[m.slice.sheet]!);
    return;
  }
  let answer: WriteAnswer;
  try {
    if ("compute" in m) {
      withCells();
      if (cells.some((sheet) => sheet.some((c) => c.computed === undefined))) engine = computeBook(sheets);
      return;
    }
    if (m.end.sheets) sheets = m.end.sheets.map((s) => ({ ...s, cells: [] }));
    withCells();
    // Where this browser lets a worker start workers of its own, big parts are deflated by several.
    const pool = typeof Worker === "function" ? deflatePool(() => new Worker(new URL("./deflateWorker.ts", import.meta.url), { type: "module" }) as unknown as PieceThread, deflateThreads()) : null;
    // A piece the threads could not deflate (a thread that would not start) is deflated here.
    const deflate = pool && ((piece: Uint8Array, last: boolean) => pool.deflate(piece, last).catch(() => deflatePiece(piece, last)));
    let written: Uint8Array;
    try {
      written = await workbookBytes(format, sheets, (progress) => self.postMessage({ progress } satisfies WriteAnswer), engine, deflate ?? undefined);
    } finally {
      pool?.close();
      engine = undefined;
    }
    // Handed over, not copied: a view of part of a larger buffer is copied out first.
    const bytes = written.byteOffset === 0 && written.byteLength === written.buffer.byteLength ? written : written.slice();
    const base64 = bytesToBase64(bytes);
    self.postMessage({ ok: { bytes, base64 } } satisfies WriteAnswer, [bytes.buffer]);
    return;
  } catch (error) {
    answer = { err: error instanceof Error ? error.message : String(error) };
  }
  self.postMessage(answer);
};
