// Exporting the open workbook: pending edits are saved first, the cells, formatting and
// settings are read back from the store, the save dialog asks where, and the file is written
// through the shell. Cancelling the dialog ends the export without a word.
import type { TFunction } from "i18next";
import { toast } from "sonner";
import { chooseSavePath, writeBinaryFile } from "../../../ipc/dialog";
import { errorMessage } from "../../../ipc/errors";
import * as api from "../api";
import type { Sheet } from "../api";
import type { SheetView, Workbook } from "../../../formula";
import { SliceBuilder, type CellSlice, sliceBuffers } from "./cellSlices";
import { readDocument } from "../settings/documents";
import type { Locale } from "./csv";
import { jobResult } from "../../../ui/workerJob";
import type { WriteRequest, WrittenPackage } from "./writeWorker";
import { type ExportCell, type ExportFormat, type ExportSheet, type Progress, sheetCsv, workbookBytes } from "./writeWorkbook";

const FILTERS: Readonly<Record<ExportFormat, string>> = { xlsx: "Excel", ods: "OpenDocument", csv: "CSV" };

export type ExportApi = Pick<typeof api, "listCells" | "getCellMetadata" | "getSheetSettings">;

/** Rows of cells read from the store at a time: each answer is read in a short turn of the page's thread. */
const ROWS_READ = 2_000;
const NO_END = Number.MAX_SAFE_INTEGER;

/** Reads of the store under way at once: the page takes one answer while the back end makes the next. */
const READS_AHEAD = 3;

/** Calls `take` with each filled cell of a sheet in the store, read a few rows at a time, then those past its last known row at once; stops where `take` answers false. */
async function readStored(a: ExportApi, sheet: Sheet, take: (row: number, col: number, text: string) => boolean): Promise<void> {
  const known = Number.isFinite(sheet.row_count) ? sheet.row_count : 0;
  const ranges: [number, number][] = [];
  let from = 0;
  for (; from < known; from += ROWS_READ) ranges.push([from, from + ROWS_READ]);
  ranges.push([from, NO_END]);
  const reads: ReturnType<ExportApi["listCells"]>[] = [];
  const ask = () => {
    const [row_from, row_to] = ranges[reads.length]!;
    const read = a.listCells(sheet.id, { row_from, row_to, col_from: 0, col_to: NO_END }, true);
    // A read left unanswered by an early stop fails unheard.
    read.catch(() => undefined);
    reads.push(read);
  };
  while (reads.length < Math.min(READS_AHEAD, ranges.length)) ask();
  for (let i = 0; i < ranges.length; i++) {
    const texts = await reads[i]!;
    if (reads.length < ranges.length) ask();
    for (const [row, col, value] of texts) if (value !== null && value !== "" && !take(row, col, value)) return;
  }
}

async function storedCells(a: ExportApi, sheet: Sheet): Promise<ExportSheet["cells"][number][]> {
  const out: ExportSheet["cells"][number][] = [];
  await readStored(a, sheet, (row, col, text) => out.push({ row, col, text }) > 0);
  return out;
}

/** A sheet's formatting and settings as the store holds them. */
async function sheetDocs(a: ExportApi, s: Sheet): Promise<Omit<ExportSheet, "cells">> {
  const [metadata, settings] = await Promise.all([a.getCellMetadata(s.id), a.getSheetSettings(s.id)]);
  const docs: Record<string, unknown> = {};
  for (const { key, value_json } of settings) {
    try {
      const doc = readDocument(key, JSON.parse(value_json));
      if (doc !== null) docs[key] = doc;
    } catch {
      // A setting that is not JSON is ignored, as the page does.
    }
  }
  return { id: s.id, name: s.name, metadata, settings: docs };
}

/** Every sheet as the store holds it. */
export async function exportSheets(a: ExportApi, sheets: readonly Sheet[]): Promise<ExportSheet[]> {
  return Promise.all(
    sheets.map(async (s) => {
      const [docs, cells] = await Promise.all([sheetDocs(a, s), storedCells(a, s)]);
      return { ...docs, cells };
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
  /** The page's engine, while it holds every cell of the workbook. */
  held?(): HeldBook | null;
}

/** The page's engine holding every cell, and whether its cells may have changed since it was handed over. */
export interface HeldBook {
  readonly engine: Workbook;
  changed(): boolean;
}

const count = (v: unknown) => (Array.isArray(v) ? v.length : v !== null && typeof v === "object" ? Object.keys(v).length : 0);

/** What the sheets hold that a file of `format` cannot carry, counted by kind, for the notice before writing. */
export function notCarried(format: ExportFormat, sheets: readonly Pick<ExportSheet, "settings">[], active: number): Record<string, number> {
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

/** How long the page's thread works on the export before the rest of the page gets a turn: a turn a row or a slice would cost more in waiting than in work. */
const TURN_MS = 25;

/** Tells when the thread has worked on the export for TURN_MS since the page's last turn, and gives it the next. */
class Pacer {
  private since = performance.now();
  due(): boolean {
    return performance.now() - this.since >= TURN_MS;
  }
  async turn(): Promise<void> {
    await nextTurn();
    this.since = performance.now();
  }
}

/** A writer's worker: what the page posts to it, and the package it ends with. */
function startWriter(onProgress: Progress) {
  const worker = new Worker(new URL("./writeWorker.ts", import.meta.url), { type: "module" });
  const written = jobResult<WrittenPackage>(worker, onProgress, (message) => new Error(message), "the writer stopped");
  // A writer given up before its end may fail unheard.
  written.catch(() => undefined);
  return {
    post: (m: WriteRequest) => worker.postMessage(m),
    send: (slice: CellSlice) => worker.postMessage({ slice } satisfies WriteRequest, sliceBuffers(slice)),
    written,
    stop: () => worker.terminate(),
  };
}

type Writer = ReturnType<typeof startWriter>;

/** One sheet's cells to the writer, in slices, the page's turns between them. */
async function sendCells(writer: Writer, sheet: number, cells: readonly ExportCell[]): Promise<void> {
  const slices = new SliceBuilder(sheet, SLICE, false);
  const pace = new Pacer();
  for (const c of cells) {
    slices.add(c.row, c.col, c.text);
    if (slices.length < SLICE) continue;
    writer.send(slices.take());
    if (pace.due()) await pace.turn();
  }
  if (slices.length > 0) writer.send(slices.take());
}

function writeInWorker(format: "xlsx" | "ods", sheets: readonly ExportSheet[], onProgress: Progress): Promise<WrittenPackage> {
  const writer = startWriter(onProgress);
  const send = async () => {
    writer.post({ begin: { format, sheets: sheets.map((s) => ({ ...s, cells: [] })) } });
    for (let i = 0; i < sheets.length; i++) await sendCells(writer, i, sheets[i]!.cells);
    writer.post({ end: {} });
  };
  return Promise.all([writer.written, send()]).then(([bytes]) => bytes);
}

/** Past this many places in its used part, a sheet is walked by its filled cells alone, their places found in one turn. */
const WALKED_AT_MOST = 8_000_000;

/**
 * One sheet's texts from the page's engine to the writer, each with the value the engine holds
 * for it (a cell it has not computed yet goes without, and the worker computes it); answers
 * how many. A sheet filled densely enough is walked by row, a few rows a turn, so that the
 * cells go in the order the writers take them; another by its filled cells, by column.
 */
async function sendHeld(writer: Writer, sheet: number, engine: Workbook, view: SheetView): Promise<number> {
  const memo = engine.context(view.id).memo.values;
  const slices = new SliceBuilder(sheet, SLICE, true);
  let total = 0;
  /** Adds a cell; answers whether that filled a slice, which then went. */
  const add = (row: number, col: number, text: string) => {
    slices.add(row, col, text, memo.get(view.id, row, col));
    if (slices.length < SLICE) return false;
    total += SLICE;
    writer.send(slices.take());
    return true;
  };
  const pace = new Pacer();
  const { rows: height, cols: width } = view.extent!();
  if (height * width > WALKED_AT_MOST) {
    const places: number[] = [];
    view.forEachText!((row, col) => places.push(row, col));
    for (let i = 0; i < places.length; i += 2) {
      // A cell emptied since its place was found goes without: the edit is seen before the end.
      const text = view.textAt(places[i]!, places[i + 1]!);
      if (text !== null && add(places[i]!, places[i + 1]!, text) && pace.due()) await pace.turn();
    }
  } else {
    for (let r = 0; r < height; r++) {
      for (let c = 0; c < width; c++) {
        const text = view.textAt(r, c);
        if (text !== null) add(r, c, text);
      }
      if (pace.due()) await pace.turn();
    }
  }
  total += slices.length;
  if (slices.length > 0) writer.send(slices.take());
  return total;
}

/**
 * The package written from the texts and values the page's engine holds, so that the worker
 * writes while the page reads the store: the store must hold exactly those texts, checked cell
 * by cell, and no edit may come meanwhile, or null is the answer (the caller then writes what
 * the store holds). Nothing per cell is kept on the page.
 */
async function writeHeld(
  a: ExportApi,
  format: "xlsx" | "ods",
  { engine, changed }: HeldBook,
  sheets: readonly Sheet[],
  described: (sheets: readonly Omit<ExportSheet, "cells">[]) => void,
  onProgress: Progress,
): Promise<WrittenPackage | null> {
  const known = new Set(engine.sheetList().map((s) => s.id));
  if (sheets.some((s) => !known.has(s.id))) return null;
  const views = sheets.map((s) => engine.context(s.id).sheet);
  if (views.some((v) => v.forEachText === undefined || v.extent === undefined)) return null;
  const writer = startWriter(onProgress);
  try {
    writer.post({ begin: { format, sheets: sheets.map((s) => ({ id: s.id, name: s.name, cells: [], metadata: [], settings: {} })) } });
    const counts: number[] = [];
    for (let i = 0; i < views.length; i++) {
      counts.push(await sendHeld(writer, i, engine, views[i]!));
      // An edit between two turns of the walk: what went may mix texts from before and after it.
      if (changed()) {
        writer.stop();
        return null;
      }
    }
    writer.post({ compute: true });
    const docs = await Promise.all(sheets.map((s) => sheetDocs(a, s)));
    described(docs);
    const same = await Promise.all(
      sheets.map(async (s, i) => {
        let seen = 0;
        let differs = false;
        await readStored(a, s, (row, col, text) => {
          // Once an edit came, the texts sent are of no use: the store is read no further.
          differs = changed() || views[i]!.textAt(row, col) !== text;
          seen++;
          return !differs;
        });
        return !differs && seen === counts[i];
      }),
    );
    // An edit meanwhile may have reached the store after the walk passed its cell.
    if (!same.every(Boolean) || changed()) {
      writer.stop();
      return null;
    }
    writer.post({ end: { sheets: docs } });
    return await writer.written;
  } catch (error) {
    writer.stop();
    throw error;
  }
}

/** The package of the book, written off the page's thread where there is a worker to write it (with its base64 then). */
const packageFile = (format: "xlsx" | "ods", sheets: readonly ExportSheet[], onProgress: Progress): Promise<Uint8Array | WrittenPackage> =>
  typeof Worker === "function" ? writeInWorker(format, sheets, onProgress) : workbookBytes(format, sheets, onProgress);

/**
 * The book's package, from the texts of the page's engine where it holds every cell, the
 * store holds the same and nothing changed meanwhile, else from the store's; `described` hears the sheets' settings before
 * the writing ends, once.
 */
export async function bookPackage(
  a: ExportApi,
  format: "xlsx" | "ods",
  sheets: readonly Sheet[],
  held: HeldBook | null,
  described: (sheets: readonly Omit<ExportSheet, "cells">[]) => void,
  onProgress: Progress,
): Promise<Uint8Array | WrittenPackage> {
  let told = false;
  const tell = (docs: readonly Omit<ExportSheet, "cells">[]) => {
    if (!told) described(docs);
    told = true;
  };
  const written = held && typeof Worker === "function" ? await writeHeld(a, format, held, sheets, tell, onProgress) : null;
  if (written) return written;
  const stored = await exportSheets(a, sheets);
  tell(stored);
  return packageFile(format, stored, onProgress);
}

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
    const tellDropped = (sheets: readonly Pick<ExportSheet, "settings" | "id">[]) => {
      const left = Object.entries(notCarried(format, sheets, Math.max(0, sheets.findIndex((s) => s.id === book.activeSheetId))));
      if (left.length > 0) toast.info(t("exchange:workbook.dropped", { list: left.map(([kind, n]) => t(`exchange:workbook.kinds.${kind}`, { count: n })).join(", ") }));
    };
    let bytes: Uint8Array | WrittenPackage;
    if (format === "csv") {
      const sheets = await exportSheets(api, book.sheets);
      tellDropped(sheets);
      bytes = new TextEncoder().encode(sheetCsv(sheets, Math.max(0, sheets.findIndex((s) => s.id === book.activeSheetId)), locale));
    } else {
      bytes = await bookPackage(api, format, book.sheets, book.held?.() ?? null, tellDropped, (done) =>
        toast.loading(t("exchange:workbook.exporting", { percent: Math.floor(done * 100) }), { id: shown }),
      );
    }
    await writeBinaryFile(path, bytes);
    toast.success(t("exchange:workbook.exported"), { id: progress });
  } catch (error) {
    toast.error(t("exchange:workbook.exportFailed", { detail: errorMessage(error) }), { id: progress });
  }
}
