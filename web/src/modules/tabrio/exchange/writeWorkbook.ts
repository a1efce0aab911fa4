// Writing a workbook as XLSX, ODS or CSV: the cell texts with the values the engine computes
// for them, number formats, merges, sizes, hidden rows and columns, comments, the filter and
// frozen panes, and the cells' fonts, fills, alignment and borders.
import type * as XLSX from "@e965/xlsx";
import { Workbook, addressOf, classifyCell } from "../../../formula";
import type { CellMetadata } from "../api";
import { type NumberStyle, cellKey } from "./model";
import { ACTIVE_START, type Locale } from "./csv";
import { formulaBody, ooxmlFormula } from "./formulas";
import { DIGIT_PX, engineToIso, engineToSerial, isDateCode, isoToSerial, writeFormatCode } from "./numberFormats";
import type { OdsSheet } from "./odsWriter";
import type { FloatingChart } from "../settings/documents";
import type { CondRule, ValidationRule } from "./xlsxRules";
import { type Parts, packParts, partText, readParts, setPart } from "./zipParts";

export interface ExportSheet {
  readonly id: string;
  readonly name: string;
  readonly cells: readonly { readonly row: number; readonly col: number; readonly text: string }[];
  readonly metadata: readonly (Pick<CellMetadata, "row" | "col"> & Partial<CellMetadata>)[];
  /** The sheet settings documents by key, as the page reads them. */
  readonly settings: Readonly<Record<string, unknown>>;
}

export type ExportFormat = "xlsx" | "ods" | "csv";

const ERROR_CODES: Readonly<Record<string, number>> = { "#NULL!": 0x00, "#DIV/0!": 0x07, "#VALUE!": 0x0f, "#REF!": 0x17, "#NAME?": 0x1d, "#NUM!": 0x24, "#N/A": 0x2a };

/** The engine computing every sheet from its texts, as the page does. */
export function computeBook(sheets: readonly ExportSheet[]): Workbook {
  const wb = new Workbook();
  wb.setSheets(sheets.map((s) => ({ id: s.id, name: s.name })));
  for (const s of sheets) wb.loadCells(s.id, s.cells.map((c) => [addressOf(c.row, c.col), c.text] as const));
  return wb;
}

type Scalar = string | number | boolean | null;

function scalarOf(wb: Workbook, sheetId: string, address: string): { v: Scalar; error?: string } {
  let v = wb.value(sheetId, address) as unknown;
  if (v !== null && typeof v === "object" && (v as { kind?: string }).kind === "array") v = (v as { values: readonly unknown[] }).values[0] ?? null;
  if (v !== null && typeof v === "object") {
    const o = v as { kind: string; value?: number; code?: string };
    if (o.kind === "uncertain") return { v: o.value ?? 0 };
    if (o.kind === "error") return { v: null, error: o.code ?? "#VALUE!" };
    return { v: wb.shown(sheetId, address) };
  }
  return { v: v as Scalar };
}

function cellObject(text: string, computed: { v: Scalar; error?: string }, format: string | undefined): XLSX.CellObject {
  const dated = format !== undefined && isDateCode(format);
  const number = (v: number): XLSX.CellObject => ({ t: "n", v: dated ? engineToSerial(v) : v, ...(format ? { z: format } : {}) });
  const body = formulaBody(text);
  if (body !== null) {
    const f = ooxmlFormula(body);
    if (computed.error) return { t: "e", v: ERROR_CODES[computed.error] ?? 0x0f, f, w: computed.error };
    if (typeof computed.v === "number") return { ...number(computed.v), f };
    if (typeof computed.v === "boolean") return { t: "b", v: computed.v, f };
    return { t: "s", v: computed.v === null ? "" : String(computed.v), f };
  }
  const cls = classifyCell(text);
  const serial = dated ? isoToSerial(text) : null;
  if (serial !== null) return { t: "n", v: serial, z: format };
  if (cls.kind === "literal" && typeof cls.value === "number") return number(cls.value);
  if (cls.kind === "literal" && typeof cls.value === "boolean") return { t: "b", v: cls.value };
  if (cls.kind === "uncertain") return { t: "n", v: cls.value.value };
  // A string cell, which no spreadsheet computes: a marked text goes without its mark.
  return { t: "s", v: cls.kind === "literal" && typeof cls.value === "string" ? cls.value : text };
}

const list = (v: unknown): Record<string, unknown>[] => (Array.isArray(v) ? (v as Record<string, unknown>[]) : []);
const obj = (v: unknown): Record<string, unknown> => (v !== null && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {});

/** Reports the share of a book's cells written so far, every few thousand cells. */
export type Progress = (done: number) => void;

class CellCount {
  private done = 0;
  constructor(
    private readonly total: number,
    private readonly report: Progress,
  ) {}
  add(n = 1) {
    this.done += n;
    if (this.done % 8192 === 0) this.report(this.total === 0 ? 1 : this.done / this.total);
  }
}

const cellTotal = (sheets: readonly ExportSheet[]) => sheets.reduce((n, s) => n + s.cells.length, 0);

function worksheet(x: typeof XLSX, wb: Workbook, sheet: ExportSheet, count: CellCount): XLSX.WorkSheet {
  // Rows of cells rather than one key per address: a million keys on one object is most of the
  // time the library's writer would spend.
  const data: XLSX.CellObject[][] = [];
  const ws: XLSX.WorkSheet = { "!data": data };
  const formats = new Map(sheet.metadata.map((m) => [cellKey(m.row, m.col), m.number_format]));
  const styles = obj(sheet.settings.number_styles) as Record<string, NumberStyle>;
  const comments = obj(sheet.settings.comments) as Record<string, string>;
  const keyed = formats.size > 0 || Object.keys(styles).length > 0;
  const plain = writeFormatCode(undefined, undefined);
  let maxRow = 0;
  let maxCol = 0;
  const touch = (r: number, c: number) => {
    maxRow = Math.max(maxRow, r);
    maxCol = Math.max(maxCol, c);
  };
  for (const c of sheet.cells) {
    const key = keyed ? cellKey(c.row, c.col) : "";
    const format = keyed ? writeFormatCode(formats.get(key), styles[key]) : plain;
    (data[c.row] ??= [])[c.col] = cellObject(c.text, scalarOf(wb, sheet.id, addressOf(c.row, c.col)), format);
    touch(c.row, c.col);
    count.add();
  }
  for (const [key, text] of Object.entries(comments)) {
    const [r, c] = key.split(",").map(Number) as [number, number];
    const row = (data[r] ??= []);
    row[c] ??= { t: "z" };
    row[c].c = [{ a: "Varelix", t: text }] as XLSX.Comments;
    touch(r, c);
  }
  const merges = Array.isArray(sheet.settings.merges) ? (sheet.settings.merges as { r1: number; r2: number; c1: number; c2: number }[]) : [];
  if (merges.length > 0) ws["!merges"] = merges.map((m) => ({ s: { r: m.r1, c: m.c1 }, e: { r: m.r2, c: m.c2 } }));
  for (const m of merges) touch(m.r2, m.c2);
  const layout = obj(sheet.settings.layout);
  const widths = obj(layout.colWidths);
  const heights = obj(layout.rowHeights);
  const hiddenCols = obj(sheet.settings.hidden_cols);
  const hiddenRows = obj(sheet.settings.hidden_rows);
  // Every column at the page's width: the formats' narrower default would print "###".
  const colCount = Math.max(maxCol + 1, ...Object.keys(widths).map((k) => Number(k) + 1), ...Object.keys(hiddenCols).map((k) => Number(k) + 1));
  const cols: XLSX.ColInfo[] = [];
  for (let i = 0; i < colCount; i++) cols.push({ width: (typeof widths[i] === "number" ? (widths[i] as number) : 100) / DIGIT_PX, ...(hiddenCols[i] ? { hidden: true } : {}) });
  ws["!cols"] = cols;
  const rowIdx = [...new Set([...Object.keys(heights), ...Object.keys(hiddenRows)].map(Number))];
  if (rowIdx.length > 0) {
    const rows: XLSX.RowInfo[] = [];
    for (const i of rowIdx) rows[i] = { hpx: typeof heights[i] === "number" ? (heights[i] as number) : 24, ...(hiddenRows[i] ? { hidden: true } : {}) };
    ws["!rows"] = rows;
  }
  const filter = obj(obj(sheet.settings.filter).range);
  if (typeof filter.r1 === "number") {
    const f = filter as { r1: number; r2: number; c1: number; c2: number };
    ws["!autofilter"] = { ref: x.utils.encode_range({ s: { r: f.r1, c: f.c1 }, e: { r: f.r2, c: f.c2 } }) };
  }
  // The library's writer reads every row up to the last.
  for (let r = 0; r <= maxRow; r++) data[r] ??= [];
  ws["!ref"] = x.utils.encode_range({ s: { r: 0, c: 0 }, e: { r: maxRow, c: maxCol } });
  return ws;
}

/** Sheet names as the file formats take them: at most 31 characters, without []:*?/\ and unique. */
export function fileSheetNames(names: readonly string[]): string[] {
  const seen = new Set<string>();
  return names.map((raw, i) => {
    const base = raw.replace(/[[\]:*?/\\]/g, " ").trim().slice(0, 31) || `Feuille ${i + 1}`;
    let name = base;
    for (let n = 2; seen.has(name.toLowerCase()); n++) name = `${base.slice(0, 26)} (${n})`;
    seen.add(name.toLowerCase());
    return name;
  });
}

/** Puts frozen panes into the sheets of an XLSX package (the library's writer has none). */
function addFrozenPanes(parts: Parts, frozen: readonly ({ rows: number; cols: number } | null)[]): void {
  for (let i = 0; i < frozen.length; i++) {
    const f = frozen[i];
    const part = `xl/worksheets/sheet${i + 1}.xml`;
    const xml = f ? partText(parts, part) : undefined;
    if (!f || !xml) continue;
    const topLeft = addressOf(f.rows, f.cols);
    const pane = `<pane${f.cols ? ` xSplit="${f.cols}"` : ""}${f.rows ? ` ySplit="${f.rows}"` : ""} topLeftCell="${topLeft}" activePane="${f.rows && f.cols ? "bottomRight" : f.rows ? "bottomLeft" : "topRight"}" state="frozen"/>`;
    const views = `<sheetViews><sheetView workbookViewId="0">${pane}</sheetView></sheetViews>`;
    const next = /<sheetViews>[\s\S]*?<\/sheetViews>/.test(xml) ? xml.replace(/<sheetViews>[\s\S]*?<\/sheetViews>/, views) : xml.replace(/(<sheetData[\s>])/, `${views}$1`);
    setPart(parts, part, next);
  }
}

/** Whether a cell's format shows its number as a date, as the page decides it. */
const isDateCell = (format: string | null | undefined, style: NumberStyle | undefined) =>
  format === "date" || ((!format || format === "general") && style?.date !== undefined && style.currency === undefined);

/** The ISO date a date cell's value stands for: an engine date number, or a date text. */
function dateValue(v: Scalar, dated: boolean): string | undefined {
  if (!dated) return undefined;
  if (typeof v === "number" && Number.isFinite(v)) return engineToIso(v);
  return typeof v === "string" && isoToSerial(v) !== null ? v.trim().replace(" ", "T") : undefined;
}

/** Each sheet's charts with the file name of the sheet each takes its data from (null when that sheet is not exported). */
const chartsOf = (sheets: readonly ExportSheet[], names: readonly string[]) =>
  // The page's reader cleaned the documents on their way out of the store.
  sheets.map((s) => (list(s.settings.charts) as unknown as FloatingChart[]).map((chart) => ({ chart, sourceSheet: names[sheets.findIndex((x) => x.id === chart.config.source.sheetId)] ?? null })));

function odsSheets(sheets: readonly ExportSheet[], engine: Workbook, names: readonly string[], count: CellCount): OdsSheet[] {
  const charts = chartsOf(sheets, names);
  return sheets.map((s, i) => {
    const metadata = new Map(s.metadata.map((m) => [cellKey(m.row, m.col), m]));
    const styles = obj(s.settings.number_styles) as Record<string, NumberStyle>;
    const keyed = metadata.size > 0 || Object.keys(styles).length > 0;
    return {
      name: names[i]!,
      charts: charts[i]!,
      metadata,
      settings: s.settings,
      cells: s.cells.map((c) => {
        const computed = scalarOf(engine, s.id, addressOf(c.row, c.col));
        const key = keyed ? cellKey(c.row, c.col) : "";
        count.add();
        return { row: c.row, col: c.col, text: c.text, computed, date: keyed ? dateValue(computed.v, isDateCell(metadata.get(key)?.number_format, styles[key])) : undefined };
      }),
    };
  });
}

/**
 * The book as an XLSX or ODS package. `engine` is one that already computed these sheets, if
 * the caller has it; `onProgress` hears the share of the cells written.
 */
export async function workbookBytes(format: "xlsx" | "ods", sheets: readonly ExportSheet[], onProgress: Progress = () => {}, engine: Workbook = computeBook(sheets)): Promise<Uint8Array> {
  const count = new CellCount(cellTotal(sheets), onProgress);
  if (format === "ods") return (await import("./odsWriter")).odsBytes(odsSheets(sheets, engine, fileSheetNames(sheets.map((s) => s.name)), count));
  const x = await import("@e965/xlsx");
  const book = x.utils.book_new();
  const names = fileSheetNames(sheets.map((s) => s.name));
  sheets.forEach((s, i) => x.utils.book_append_sheet(book, worksheet(x, engine, s, count), names[i]));
  // Written whole, without compression: the package is deflated once, after the passes below.
  // As "buffer" the library hands its bytes over (an array without Node's Buffer); as "array"
  // it would go through a binary string of the whole package first.
  const parts = readParts(x.write(book, { bookType: "xlsx", type: "buffer", compression: false }) as Uint8Array);
  (await import("./xlsxStyles")).addCellStyles(
    parts,
    sheets.map((s) => ({
      metadata: new Map(s.metadata.map((m) => [cellKey(m.row, m.col), m])),
      borders: obj(s.settings.borders),
      // Both documents were cleaned by the page's reader on their way out of the store.
      condFormat: list(s.settings.cond_format) as unknown as CondRule[],
      validation: list(s.settings.validation) as unknown as ValidationRule[],
    })),
  );
  addFrozenPanes(
    parts,
    sheets.map((s) => {
      const f = obj(s.settings.frozen);
      return typeof f.rows === "number" || typeof f.cols === "number" ? { rows: Number(f.rows ?? 0), cols: Number(f.cols ?? 0) } : null;
    }),
  );
  const charts = chartsOf(sheets, names);
  if (charts.some((c) => c.length > 0)) await (await import("./xlsxChartsOut")).addCharts(parts, charts);
  return packParts(parts);
}

const quoteField = (text: string, sep: string) => (text.includes(sep) || /["\r\n]/.test(text) || /^\s|\s$/.test(text) ? `"${text.replace(/"/g, '""')}"` : text);

/**
 * One sheet as delimited text: what the cells show (formulas by their value), numbers in the
 * user's notation — semicolons and decimal commas for French, commas and points for English —
 * dates as ISO texts, UTF-8 with a BOM so that office programs take the encoding.
 */
export function sheetCsv(sheets: readonly ExportSheet[], index: number, locale: Locale): string {
  const sheet = sheets[index]!;
  const engine = computeBook(sheets);
  const sep = locale === "fr" ? ";" : ",";
  const formats = new Map(sheet.metadata.map((m) => [cellKey(m.row, m.col), m.number_format]));
  const styles = obj(sheet.settings.number_styles) as Record<string, NumberStyle>;
  const grid: string[][] = [];
  for (const c of sheet.cells) {
    const key = cellKey(c.row, c.col);
    const computed = scalarOf(engine, sheet.id, addressOf(c.row, c.col));
    const date = dateValue(computed.v, isDateCell(formats.get(key), styles[key]));
    let shown: string;
    if (computed.error) shown = computed.error;
    else if (date !== undefined) shown = date.replace("T", " ");
    else if (typeof computed.v === "number") shown = locale === "fr" ? String(computed.v).replace(".", ",") : String(computed.v);
    else if (typeof computed.v === "boolean") shown = computed.v ? "TRUE" : "FALSE";
    // A text that a spreadsheet would compute, or run, goes with the usual leading apostrophe.
    else shown = ACTIVE_START.test(computed.v ?? "") ? `'${computed.v}` : (computed.v ?? "");
    (grid[c.row] ??= [])[c.col] = quoteField(shown, sep);
  }
  const width = grid.reduce((n, r) => Math.max(n, r ? r.length : 0), 0);
  const lines: string[] = [];
  for (let r = 0; r < grid.length; r++) {
    const row = grid[r] ?? [];
    lines.push(Array.from({ length: width }, (_, c) => row[c] ?? "").join(sep));
  }
  return `\ufeff${lines.join("\r\n")}\r\n`;
}
