// Reading a workbook file into the import model, off the page's thread: the worker reads the
// whole file (parseBook.ts) and hands over the finished workbook, its cells packed in a few
// arrays moved without a copy, telling the progress meanwhile.
import type { Locale } from "./csv";
import { type ImportedWorkbook, UnreadableWorkbook, formatOfName } from "./model";
import { jobResult } from "../../../ui/workerJob";
import type { ReadRequest } from "./readWorker";

export { type WorkbookFormat, WORKBOOK_EXTENSIONS, formatOfName, workbookNameOfFile } from "./model";
export { UnreadableWorkbook };

const newReader = () => new Worker(new URL("./readWorker.ts", import.meta.url), { type: "module" });

/** A reader started ahead of the next file, its code loaded meanwhile; taken by the next read. */
let spare: Worker | null = null;

/**
 * Starts a reader while the workbook list is shown, so that a file picked there is read at
 * once rather than after the reader's code is loaded; the function returned stops it if no
 * read took it.
 */
export function readerAhead(): () => void {
  if (typeof Worker !== "function") return () => {};
  const started = (spare ??= newReader());
  return () => {
    if (spare !== started) return;
    spare = null;
    started.terminate();
  };
}

function readInWorker(request: ReadRequest, onProgress: (done: number) => void): Promise<ImportedWorkbook> {
  const worker = spare ?? newReader();
  spare = null;
  const result = jobResult<ImportedWorkbook>(worker, onProgress, (message) => new UnreadableWorkbook(message), "the reader stopped");
  // The file's bytes are the reader's alone from here: moved, not copied, since a big file's
  // copy took tens of milliseconds of the page's thread.
  worker.postMessage(request, [request.bytes.buffer]);
  return result;
}

/** Reads an XLSX, XLS, ODS, FODS, CSV or TSV file, in a worker where there is one, which takes `bytes` over (their buffer is moved to it). */
export async function readWorkbookFile(bytes: Uint8Array, fileName: string, locale: Locale, onProgress: (done: number) => void = () => {}): Promise<ImportedWorkbook> {
  if (!formatOfName(fileName)) throw new UnreadableWorkbook(`unsupported file type (${fileName})`);
  if (bytes.length === 0) throw new UnreadableWorkbook("empty file");
  if (typeof Worker === "function") return readInWorker({ bytes, fileName, locale }, onProgress);
  return (await import("./parseBook")).readBook(bytes, fileName, locale, onProgress);
}
