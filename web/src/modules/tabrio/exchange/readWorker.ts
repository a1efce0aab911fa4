// The workbook import's reading, off the page's thread: the page gets the finished workbook, its
// cells' arrays moved rather than copied, or the refusal, and hears the progress meanwhile.
import { answerJob } from "../../../ui/workerJob";
import type { Locale } from "./csv";
import { UnreadableWorkbook, cellBuffers } from "./model";
import { readBook } from "./parseBook";

export type ReadRequest = { readonly bytes: Uint8Array; readonly fileName: string; readonly locale: Locale };

// The spreadsheet library, which every package's read needs, is loaded while the reader waits
// for its file (readers are started ahead of it for this), not once the file is in.
// A failure here is met again, and told, by the read that needs it.
void import("@e965/xlsx").catch(() => undefined);

self.onmessage = (event: MessageEvent<ReadRequest>) =>
  void answerJob((progress) => readBook(event.data.bytes, event.data.fileName, event.data.locale, progress), (error) => error instanceof UnreadableWorkbook, cellBuffers);
