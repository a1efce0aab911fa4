// Exporting the open workbook: pending edits are saved first, the cells, formatting and
// settings are read back from the store, the save dialog asks where, and the file is written
// through the shell. Cancelling the dialog ends the export without a word.
import type { TFunction } from "i18next";
import { toast } from "sonner";
import { chooseSavePath, writeBinaryFile } from "../../../ipc/dialog";
import { errorMessage } from "../../../ipc/errors";
import * as api from "../api";
import type { Sheet } from "../api";
import { readDocument } from "../settings/documents";
import type { Locale } from "./csv";
import { jobResult } from "../../../ui/workerJob";
import type { WriteRequest, WrittenPackage } from "./writeWorker";
import { type ExportFormat, type ExportSheet, type Progress, sheetCsv, workbookBytes } from "./writeWorkbook";

const FILTERS: Readonly<Record<ExportFormat, string>> = { xlsx: "Excel", ods: "OpenDocument", csv: "CSV" };

export type ExportApi = Pick<typeof api, "listCells" | "getCellMetadata" | "getSheetSettings">;

/** Rows of cells read from the store at a time: each answer is read in a short turn of the page's thread. */
const ROWS_READ = 2_000;
const NO_END = Number.MAX_SAFE_INTEGER;

/** A sheet's filled cells, read a few rows at a time, then those past its last known row at once. */
async function storedCells(a: ExportApi, sheet: Sheet): Promise<ExportSheet["cells"][number][]> {
  const out: ExportSheet["cells"][number][] = [];
  const known = Number.isFinite(sheet.row_count) ? sheet.row_count : 0;
  for (let from = 0; ; from += ROWS_READ) {
    const rest = from >= known;
    const texts = await a.listCells(sheet.id, { row_from: from, row_to: rest ? NO_END : from + ROWS_READ, col_from: 0, col_to: NO_END }, true);
    for (const [row, col, value] of texts) if (value !== null && value !== "") out.push({ row, col, text: value });
    if (rest) return out;
  }
}

/** Every sheet as the store holds it. */
export async function exportSheets(a: ExportApi, sheets: readonly Sheet[]): Promise<ExportSheet[]> {
  return Promise.all(
    sheets.map(async (s) => {
      const [cells, metadata, settings] = await Promise.all([storedCells(a, s), a.getCellMetadata(s.id), a.getSheetSettings(s.id)]);
      const docs: Record<string, unknown> = {};
      for (const { key, value_json } of settings) {
        try {
          const doc = readDocument(key, JSON.parse(value_json));
          if (doc !== null) docs[key] = doc;
        } catch {
          // A setting that is not JSON is ignored, as the page does.
        }
      }
      return {
        id: s.id,
        name: s.name,
        cells,
        metadata,
        settings: docs,
      };
    }),
  );
}

/** A file name without the characters file systems refuse. */
export const exportFileName = (name: string, format: ExportFormat) => `${name.replace(/[\\/:*?"<>|]/g, " ").trim() || "Classeur"}.${format}`;

export interface OpenWorkbook {
  readonly name: string;
  readonly sheets: readonly Sheet[];
  readonly activeSheetId: string;
  flush(): Promise<void>;
}

const count = (v: unknown) => (Array.isArray(v) ? v.length : v !== null && typeof v === "object" ? Object.keys(v).length : 0);

/** What the sheets hold that a file of `format` cannot carry, counted by kind, for the notice before writing. */
export function notCarried(format: ExportFormat, sheets: readonly ExportSheet[], active: number): Record<string, number> {
  const out: Record<string, number> = {};
  const add = (kind: string, n: number) => {
    if (n > 0) out[kind] = (out[kind] ?? 0) + n;
  };
  // A delimited file holds the active sheet's shown values only.
  const kept = format === "csv" ? sheets.filter((_, i) => i === active) : sheets;
  if (format === "csv") add("sheets", sheets.length - 1);
  for (const s of kept) {
    if (format === "csv") add("charts", count(s.settings.charts));
    add("textStyles", count(s.settings.text_styles));
    if (format === "ods") add("filters", s.settings.filter ? 1 : 0);
    if (format === "csv") {
      add("conditionalFormats", count(s.settings.cond_format));
      add("validation", count(s.settings.validation));
      add("comments", count(s.settings.comments));
    }
  }
  return out;
}

/** Cells handed to the writer at a time; the page's thread gets a turn between two slices. */
const SLICE = 20_000;

const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

function writeInWorker(format: "xlsx" | "ods", sheets: readonly ExportSheet[], onProgress: Progress): Promise<WrittenPackage> {
  const worker = new Worker(new URL("./writeWorker.ts", import.meta.url), { type: "module" });
  const post = (m: WriteRequest, transfer: Transferable[] = []) => worker.postMessage(m, transfer);
  const written = jobResult<WrittenPackage>(worker, onProgress, (message) => new Error(message), "the writer stopped");
  const send = async () => {
    post({ begin: { format, sheets: sheets.map((s) => ({ ...s, cells: [] })) } });
    for (let i = 0; i < sheets.length; i++) {
      const cells = sheets[i]!.cells;
      for (let start = 0; start < cells.length; start += SLICE) {
        const part = cells.slice(start, start + SLICE);
        const rows = Int32Array.from(part, (c) => c.row);
        const cols = Int32Array.from(part, (c) => c.col);
        post({ slice: { sheet: i, rows, cols, texts: part.map((c) => c.text) } }, [rows.buffer, cols.buffer]);
        await nextTurn();
      }
    }
    post({ end: true });
  };
  return Promise.all([written, send()]).then(([bytes]) => bytes);
}

/** The package of the book, written off the page's thread where there is a worker to write it (with its base64 then). */
const packageFile = (format: "xlsx" | "ods", sheets: readonly ExportSheet[], onProgress: Progress): Promise<Uint8Array | WrittenPackage> =>
  typeof Worker === "function" ? writeInWorker(format, sheets, onProgress) : workbookBytes(format, sheets, onProgress);

export const packageBytes = async (format: "xlsx" | "ods", sheets: readonly ExportSheet[], onProgress: Progress): Promise<Uint8Array> => {
  const file = await packageFile(format, sheets, onProgress);
  return file instanceof Uint8Array ? file : file.bytes;
};

export async function exportWorkbook(t: TFunction, format: ExportFormat, book: OpenWorkbook, locale: Locale): Promise<void> {
  let progress: string | number | undefined;
  try {
    const path = await chooseSavePath(exportFileName(book.name, format), [{ name: FILTERS[format], extensions: [format] }]);
    if (path === null) return;
    progress = toast.loading(t("exchange:workbook.exporting", { percent: 0 }));
    const shown = progress;
    await book.flush();
    const sheets = await exportSheets(api, book.sheets);
    const active = Math.max(0, sheets.findIndex((s) => s.id === book.activeSheetId));
    const left = Object.entries(notCarried(format, sheets, active));
    if (left.length > 0) toast.info(t("exchange:workbook.dropped", { list: left.map(([kind, n]) => t(`exchange:workbook.kinds.${kind}`, { count: n })).join(", ") }));
    const bytes =
      format === "csv"
        ? new TextEncoder().encode(sheetCsv(sheets, active, locale))
        : await packageFile(format, sheets, (done) => toast.loading(t("exchange:workbook.exporting", { percent: Math.floor(done * 100) }), { id: shown }));
    await writeBinaryFile(path, bytes);
    toast.success(t("exchange:workbook.exported"), { id: progress });
  } catch (error) {
    toast.error(t("exchange:workbook.exportFailed", { detail: errorMessage(error) }), { id: progress });
  }
}
