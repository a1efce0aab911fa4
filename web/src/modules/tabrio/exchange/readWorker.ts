// The workbook import's unpacking and cell building, off the page's thread: the page gets the
// library's workbook back, or the refusal, and hears the progress meanwhile.
import { answerJob } from "../../../ui/workerJob";
import { type PackagedFormat, parseBook } from "./parseBook";
import { UnreadableWorkbook } from "./model";

export type ReadRequest = { readonly bytes: Uint8Array; readonly format: PackagedFormat };

self.onmessage = (event: MessageEvent<ReadRequest>) =>
  void answerJob((progress) => parseBook(event.data.bytes, event.data.format, progress), (error) => error instanceof UnreadableWorkbook);
