// The workbook import's unpacking and cell building, off the page's thread: the page gets the
// library's workbook back, or the refusal, and hears the progress meanwhile.
import type * as XLSX from "@e965/xlsx";
import { type PackagedFormat, parseBook } from "./parseBook";
import { UnreadableWorkbook } from "./model";

export type ReadRequest = { readonly bytes: Uint8Array; readonly format: PackagedFormat };
export type ReadAnswer = { readonly progress: number } | { readonly ok: XLSX.WorkBook } | { readonly err: string; readonly unreadable: boolean };

self.onmessage = async (event: MessageEvent<ReadRequest>) => {
  let answer: ReadAnswer;
  try {
    answer = { ok: await parseBook(event.data.bytes, event.data.format, (progress) => self.postMessage({ progress } satisfies ReadAnswer)) };
  } catch (error) {
    answer = { err: error instanceof Error ? error.message : String(error), unreadable: error instanceof UnreadableWorkbook };
  }
  self.postMessage(answer);
};
