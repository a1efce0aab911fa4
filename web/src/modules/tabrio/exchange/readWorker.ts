// The workbook import's reading, off the page's thread: the page gets the finished workbook, its
// cells' arrays moved rather than copied, or the refusal, and hears the progress meanwhile.
import { answerJob } from "../../../ui/workerJob";
import type { Locale } from "./csv";
import { UnreadableWorkbook, cellBuffers } from "./model";
import { readBook } from "./parseBook";

export type ReadRequest = { readonly bytes: Uint8Array; readonly fileName: string; readonly locale: Locale };

self.onmessage = (event: MessageEvent<ReadRequest>) =>
  void answerJob((progress) => readBook(event.data.bytes, event.data.fileName, event.data.locale, progress), (error) => error instanceof UnreadableWorkbook, cellBuffers);
