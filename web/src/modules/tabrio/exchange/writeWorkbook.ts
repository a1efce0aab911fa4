// Writing a workbook as XLSX, ODS or CSV: the cell texts with the values the engine computes
// for them, number formats, merges, sizes, hidden rows and columns, comments, the filter and
// frozen panes, and the cells' fonts, fills, alignment and borders.
import type * as XLSX from "@e965/xlsx";
import { type Value, Workbook, addressOf, classifyCell, showValue } from "../../../formula";
import type { CellMetadata } from "../api";
import { type NumberStyle, cellKey } from "./model";
import { ACTIVE_START, type Locale } from "./csv";
import { formulaBody, ooxmlFormula } from "./formulas";
import { DIGIT_PX, engineToIso, engineToSerial, isDateCode, isoToSerial, writeFormatCode } from "./numberFormats";
import type { OdsSheet } from "./odsWriter";
import type { FloatingChart } from "../settings/documents";
import type { CondRule, ValidationRule } from "./xlsxRules";
import { PartStream, type Parts, type PieceDeflater, packParts, partText, readParts, setPart } from "./zipParts";

/** What a cell's value comes to in a file: a scalar, or the code of an error. */
export interface Computed {
  readonly v: Scalar;
  readonly error?: string;
}

export interface ExportCell {
  readonly row: number;
  readonly col: number;
  readonly text: string;
  /** The value an engine already computed for the cell, where it came with the cell. */
  readonly computed?: Computed;
}

export interface ExportSheet {
  readonly id: string;
  readonly name: string;
  readonly cells: readonly ExportCell[];
  readonly metadata: readonly (Pick<CellMetadata, "row" | "col"> & Partial<CellMetadata>)[];
  /** The sheet settings documents by key, as the page reads them. */
  readonly settings: Readonly<Record<string, unknown>>;
}

export type ExportFormat = "xlsx" | "ods" | "csv";

const ERROR_CODES: Readonly<Record<string, number>> = { "#NULL!": 0x00, "#DIV/0!": 0x07, "#VALUE!": 0x0f, "#REF!": 0x17, "#NAME?": 0x1d, "#NUM!": 0x24, "#N/A": 0x2a };

/**
 * The engine computing every sheet from its texts, as the page does. Every value is wanted:
 * the engine's pass over a whole sheet computes them faster than a question per cell would.
 */
export function computeBook(sheets: readonly ExportSheet[]): Workbook {
  const wb = new Workbook();
  wb.setSheets(sheets.map((s) => ({ id: s.id, name: s.name })));
  for (const s of sheets) wb.loadCells(s.id, s.cells.map((c) => [addressOf(c.row, c.col), c.text] as const));
  for (const s of sheets) wb.evaluateSheet(s.id);
  return wb;
}

type Scalar = string | number | boolean | null;

/** What an engine's value of a cell comes to in a file: an array by its first value, a measured number by its value. */
export function computedOf(value: Value): Computed {
  let v = value as unknown;
  if (v !== null && typeof v === "object" && (v as { kind?: string }).kind === "array") v = (v as { values: readonly unknown[] }).values[0] ?? null;
  if (v !== null && typeof v === "object") {
    const o = v as { kind: string; value?: number; code?: string };
    if (o.kind === "uncertain") return { v: o.value ?? 0 };
    if (o.kind === "error") return { v: null, error: o.code ?? "#VALUE!" };
    return { v: showValue(value) };
  }
  return { v: v as Scalar };
}

const scalarOf = (wb: Workbook, sheetId: string, address: string): Computed => computedOf(wb.value(sheetId, address));

/** A written cell's value: the one it came with, else the engine's. */
type ValueOf = (sheetId: string, cell: ExportCell, address: string) => Computed;

/** Values from the cells where they came with them; the engine computes the book at the first cell that came without. */
function valuesOf(sheets: readonly ExportSheet[], engine: Workbook | undefined): ValueOf {
  let wb = engine;
  return (sheetId, cell, address) => cell.computed ?? scalarOf((wb ??= computeBook(sheets)), sheetId, address);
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

const XML_ENTITIES: Readonly<Record<string, string>> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&apos;" };
const NEEDS_ESCAPE = /[&<>'"\u0000-\u0008\u000b-\u001f\ufffe\uffff]/;
const PRESERVE = /(^\s|\s$|\n)/;

/** A text in XML as the spreadsheet library escapes it: entities, and "_xHHHH_" for the control characters XML cannot hold. */
function escapeXml(text: string): string {
  if (!NEEDS_ESCAPE.test(text)) return text;
  return text.replace(/[&<>'"]/g, (c) => XML_ENTITIES[c]!).replace(/[\u0000-\u0008\u000b-\u001f\ufffe\uffff]/g, (c) => `_x${c.charCodeAt(0).toString(16).padStart(4, "0")}_`);
}

const textTag = (name: string, body: string) => `<${name}${PRESERVE.test(body) ? ' xml:space="preserve"' : ""}>${body}</${name}>`;

/** The style index of each number format, numbered as the library numbers them: in the order the cells first carry them. */
class FormatStyles {
  private readonly ids = new Map<string, number>();
  /** The first cell of each format, where the library is shown that format so that its style table lists the same. */
  firsts: { row: number; col: number; format: string }[] = [];
  id(format: string, row: number, col: number): number {
    let id = this.ids.get(format);
    if (id === undefined) {
      id = this.ids.size + 1;
      this.ids.set(format, id);
      this.firsts.push({ row, col, format });
    }
    return id;
  }
}

const ERROR_TAGS: Readonly<Record<number, string>> = Object.fromEntries(Object.entries(ERROR_CODES).map(([code, n]) => [n, code]));
const errorTag = (code: string) => `<v>${Object.hasOwn(ERROR_CODES, code) ? code : "#VALUE!"}</v>`;

/** A number's `<v>` as the library writes it: NaN and the infinities as the errors they stand for (then of type "e"). */
const numberTag = (v: number) => (Number.isFinite(v) ? `<v>${v}</v>` : `<v>${ERROR_TAGS[Number.isNaN(v) ? 0x24 : 0x07]}</v>`);
const numberType = (v: number) => (Number.isFinite(v) ? "" : "e");

function stringTag(v: string): string {
  if (v.length > 32767) throw new Error("Text length must not exceed 32767 characters");
  return textTag("v", escapeXml(v));
}

/**
 * One cell of the sheet's XML, the very bytes the spreadsheet library writes for it: its
 * value, formula and number format, the value the engine computed for a formula.
 */
function cellXml(ref: string, cell: ExportCell, valueOf: ValueOf, sheetId: string, format: string | undefined, styles: FormatStyles): string {
  const { row, col, text } = cell;
  const dated = format !== undefined && isDateCode(format);
  // The type written, the number format the cell carries, and what the cell holds.
  let type: string;
  let carried: string | undefined;
  let inner: string;
  const body = formulaBody(text);
  if (body !== null) {
    const f = textTag("f", escapeXml(ooxmlFormula(body)));
    const computed = valueOf(sheetId, cell, ref);
    if (computed.error) {
      type = "e";
      inner = f + errorTag(computed.error);
    } else if (typeof computed.v === "number") {
      const n = dated ? engineToSerial(computed.v) : computed.v;
      type = numberType(n);
      carried = format || undefined;
      inner = f + numberTag(n);
    } else if (typeof computed.v === "boolean") {
      type = "b";
      inner = `${f}<v>${computed.v ? 1 : 0}</v>`;
    } else {
      type = "str";
      inner = f + stringTag(computed.v === null ? "" : String(computed.v));
    }
  } else {
    const cls = classifyCell(text);
    const serial = dated ? isoToSerial(text) : null;
    const literal = cls.kind === "literal" ? cls.value : undefined;
    if (serial !== null || typeof literal === "number") {
      const n = serial ?? (dated ? engineToSerial(literal as number) : (literal as number));
      type = numberType(n);
      carried = format || undefined;
      inner = numberTag(n);
    } else if (typeof literal === "boolean") {
      type = "b";
      inner = `<v>${literal ? 1 : 0}</v>`;
    } else if (cls.kind === "uncertain") {
      type = numberType(cls.value.value);
      inner = numberTag(cls.value.value);
    } else {
      // A string cell, which no spreadsheet computes: a marked text goes without its mark.
      type = "str";
      inner = stringTag(typeof literal === "string" ? literal : text);
    }
  }
  const s = carried === undefined ? 0 : styles.id(carried, row, col);
  return `<c r="${ref}"${s ? ` s="${s}"` : ""}${type ? ` t="${type}"` : ""}${inner.includes("\n") ? ' xml:space="preserve"' : ""}>${inner}</c>`;
}

/**
 * Positions in row order, then column order; of two cells at one position the later is kept.
 * The cells are placed by row in one counting pass, then each row by column: cells that come
 * by column (as the page's engine keeps them) need no comparison sort of the whole sheet.
 */
function rowOrder(cells: ExportSheet["cells"]): ArrayLike<number> & Iterable<number> {
  const n = cells.length;
  let sorted = true;
  let maxRow = 0;
  for (let i = 0; i < n; i++) {
    const b = cells[i]!;
    if (b.row > maxRow) maxRow = b.row;
    if (sorted && i > 0) {
      const a = cells[i - 1]!;
      sorted = a.row < b.row || (a.row === b.row && a.col < b.col);
    }
  }
  if (sorted) return Array.from({ length: n }, (_, i) => i);
  const at = new Int32Array(maxRow + 2);
  for (let i = 0; i < n; i++) at[cells[i]!.row + 1]!++;
  for (let r = 1; r < at.length; r++) at[r]! += at[r - 1]!;
  const starts = at.slice();
  const order = new Int32Array(n);
  for (let i = 0; i < n; i++) order[at[cells[i]!.row]!++] = i;
  const byCol = (i: number, j: number) => cells[i]!.col - cells[j]!.col || i - j;
  for (let r = 0; r <= maxRow; r++) {
    const from = starts[r]!;
    const to = starts[r + 1]!;
    // Rows are short and mostly in order already: an insertion sort, unless the row is long.
    if (to - from > 32) {
      order.subarray(from, to).sort(byCol);
      continue;
    }
    for (let k = from + 1; k < to; k++) {
      const v = order[k]!;
      let m = k - 1;
      for (; m >= from && byCol(order[m]!, v) > 0; m--) order[m + 1] = order[m]!;
      order[m + 1] = v;
    }
  }
  // Of the cells at one position, the last given.
  let kept = 0;
  for (let k = 0; k < n; k++) {
    const next = k + 1 < n ? cells[order[k + 1]!]! : undefined;
    const c = cells[order[k]!]!;
    if (next === undefined || next.row !== c.row || next.col !== c.col) order[kept++] = order[k]!;
  }
  return order.subarray(0, kept);
}

interface SheetOut {
  /** What the library writes of the sheet: everything but its cells. */
  readonly ws: XLSX.WorkSheet;
  /** Writes the sheet's `<sheetData>` element through `put`, and shows the library each number format at its first cell. */
  readonly sheetData: (put: (xml: string) => void) => void;
}

function worksheet(x: typeof XLSX, valueOf: ValueOf, sheet: ExportSheet, styles: FormatStyles, count: CellCount): SheetOut {
  const formats = new Map(sheet.metadata.map((m) => [cellKey(m.row, m.col), m.number_format]));
  const numberStyles = obj(sheet.settings.number_styles) as Record<string, NumberStyle>;
  const comments = obj(sheet.settings.comments) as Record<string, string>;
  const keyed = formats.size > 0 || Object.keys(numberStyles).length > 0;
  const layout = obj(sheet.settings.layout);
  const widths = obj(layout.colWidths);
  const heights = obj(layout.rowHeights);
  const hiddenCols = obj(sheet.settings.hidden_cols);
  const hiddenRows = obj(sheet.settings.hidden_rows);
  const merges = Array.isArray(sheet.settings.merges) ? (sheet.settings.merges as { r1: number; r2: number; c1: number; c2: number }[]) : [];
  const noted = Object.keys(comments)
    .map((key) => key.split(",").map(Number) as [number, number])
    .sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  const order = rowOrder(sheet.cells);
  let maxRow = 0;
  let maxCol = 0;
  const touch = (r: number, c: number) => {
    if (r > maxRow) maxRow = r;
    if (c > maxCol) maxCol = c;
  };
  for (const i of order) touch(sheet.cells[i]!.row, sheet.cells[i]!.col);
  for (const [r, c] of noted) touch(r, c);
  for (const m of merges) touch(m.r2, m.c2);

  // The library's sheet: everything but the cells, which it is only shown to learn each number
  // format in the order of first use and each comment.
  const data: XLSX.CellObject[][] = [];
  const ws: XLSX.WorkSheet = { "!data": data };
  // The library's writer reads every row up to the last.
  const none: XLSX.CellObject[] = [];
  for (let r = 0; r <= maxRow; r++) data[r] = none;
  const place = (r: number, c: number) => ((data[r] = data[r] === none ? [] : data[r]!)[c] ??= { t: "z" });
  for (const [r, c] of noted) place(r, c).c = [{ a: "Varelix", t: comments[`${r},${c}`]! }] as XLSX.Comments;
  if (merges.length > 0) ws["!merges"] = merges.map((m) => ({ s: { r: m.r1, c: m.c1 }, e: { r: m.r2, c: m.c2 } }));
  // Every column at the page's width: the formats' narrower default would print "###".
  const colCount = Math.max(maxCol + 1, ...Object.keys(widths).map((k) => Number(k) + 1), ...Object.keys(hiddenCols).map((k) => Number(k) + 1));
  const cols: XLSX.ColInfo[] = [];
  for (let i = 0; i < colCount; i++) cols.push({ width: (typeof widths[i] === "number" ? (widths[i] as number) : 100) / DIGIT_PX, ...(hiddenCols[i] ? { hidden: true } : {}) });
  ws["!cols"] = cols;
  const filter = obj(obj(sheet.settings.filter).range);
  if (typeof filter.r1 === "number") {
    const f = filter as { r1: number; r2: number; c1: number; c2: number };
    ws["!autofilter"] = { ref: x.utils.encode_range({ s: { r: f.r1, c: f.c1 }, e: { r: f.r2, c: f.c2 } }) };
  }
  ws["!ref"] = x.utils.encode_range({ s: { r: 0, c: 0 }, e: { r: maxRow, c: maxCol } });

  const sheetData = (put: (xml: string) => void) => {
    const letters = Array.from({ length: maxCol + 1 }, (_, c) => addressOf(0, c).slice(0, -1));
    const rowInfo = new Map<number, string>();
    for (const i of new Set([...Object.keys(heights), ...Object.keys(hiddenRows)].map(Number))) {
      const hpx = typeof heights[i] === "number" ? (heights[i] as number) : 24;
      // The library's points from pixels, at its 96 pixels an inch.
      rowInfo.set(i, `${hiddenRows[i] ? ' hidden="1"' : ""}${hpx ? ` ht="${(hpx * 96) / 96}" customHeight="1"` : ""}`);
    }
    const plain = writeFormatCode(undefined, undefined);
    let rows = 0;
    const emit = (r: number, inner: string) => {
      if (rows++ === 0) put("<sheetData>");
      put(`<row r="${r + 1}"${rowInfo.get(r) ?? ""}${inner.includes("\n") ? ' xml:space="preserve"' : ""}>${inner}</row>`);
    };
    const infoRows = [...rowInfo.keys()].sort((a, b) => a - b);
    let k = 0;
    let n = 0;
    let info = 0;
    while (k < order.length || n < noted.length) {
      const cell = k < order.length ? sheet.cells[order[k]!]! : undefined;
      const r = Math.min(cell?.row ?? Infinity, n < noted.length ? noted[n]![0] : Infinity);
      for (; info < infoRows.length && infoRows[info]! < r; info++) emit(infoRows[info]!, "");
      if (infoRows[info] === r) info++;
      let inner = "";
      const rowText = String(r + 1);
      for (;;) {
        const c = k < order.length && sheet.cells[order[k]!]!.row === r ? sheet.cells[order[k]!]! : undefined;
        const noteCol = n < noted.length && noted[n]![0] === r ? noted[n]![1] : undefined;
        if (c === undefined && noteCol === undefined) break;
        if (c !== undefined && (noteCol === undefined || c.col <= noteCol)) {
          const key = keyed ? cellKey(c.row, c.col) : "";
          const format = keyed ? writeFormatCode(formats.get(key), numberStyles[key]) : plain;
          inner += cellXml(letters[c.col]! + rowText, c, valueOf, sheet.id, format, styles);
          if (noteCol === c.col) n++;
          k++;
          count.add();
        } else n++; // a comment on an empty cell: the library writes nothing of the cell
      }
      emit(r, inner);
    }
    for (; info < infoRows.length; info++) emit(infoRows[info]!, "");
    put(rows > 0 ? "</sheetData>" : "<sheetData/>");
    for (const f of styles.firsts.splice(0)) Object.assign(place(f.row, f.col), { t: "n", v: 0, z: f.format });
  };
  return { ws, sheetData };
}

/** The library's part of a sheet around its empty `<sheetData/>`, where the sheet's own goes. */
function aroundSheetData(parts: Parts, index: number): [name: string, before: string, after: string] {
  const name = `xl/worksheets/sheet${index + 1}.xml`;
  const xml = partText(parts, name)!;
  const at = /<sheetData\/>|<sheetData>[\s\S]*?<\/sheetData>/.exec(xml)!;
  return [name, xml.slice(0, at.index), xml.slice(at.index + at[0].length)];
}

/** Whether the sheets' parts need nothing more once written, and so can be deflated as they are written. */
const writtenOnce = (sheets: readonly ExportSheet[]) =>
  sheets.every(
    (s) =>
      s.metadata.length === 0 &&
      Object.keys(obj(s.settings.number_styles)).length === 0 &&
      Object.keys(obj(s.settings.borders)).length === 0 &&
      list(s.settings.cond_format).length === 0 &&
      list(s.settings.validation).length === 0 &&
      list(s.settings.charts).length === 0,
  );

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

function odsSheets(sheets: readonly ExportSheet[], valueOf: ValueOf, names: readonly string[], count: CellCount): OdsSheet[] {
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
      cells: s.cells,
      written: (c) => {
        const computed = valueOf(s.id, c, addressOf(c.row, c.col));
        const key = keyed ? cellKey(c.row, c.col) : "";
        count.add();
        return { row: c.row, col: c.col, text: c.text, computed, date: keyed ? dateValue(computed.v, isDateCell(metadata.get(key)?.number_format, styles[key])) : undefined };
      },
    };
  });
}

/**
 * The book as an XLSX or ODS package. `engine` is one that already computed these sheets, if
 * the caller has it, for the cells that came without their values (without it, the book is
 * computed here if one did); `onProgress` hears the share of the cells written; `deflate` deflates the
 * pieces of the big parts on other threads, where the caller has them.
 */
export async function workbookBytes(
  format: "xlsx" | "ods",
  sheets: readonly ExportSheet[],
  onProgress: Progress = () => {},
  engine?: Workbook,
  deflate?: PieceDeflater,
): Promise<Uint8Array> {
  const count = new CellCount(cellTotal(sheets), onProgress);
  const valueOf = valuesOf(sheets, engine);
  if (format === "ods") return (await import("./odsWriter")).odsBytes(odsSheets(sheets, valueOf, fileSheetNames(sheets.map((s) => s.name)), count), deflate);
  const x = await import("@e965/xlsx");
  const book = x.utils.book_new();
  const names = fileSheetNames(sheets.map((s) => s.name));
  const styles = new FormatStyles();
  const written = sheets.map((s) => worksheet(x, valueOf, s, styles, count));
  // A plain book's sheets go straight into their deflate as they are written; the others are
  // written whole first, their number formats shown to the library, their styles put in after.
  const streamed = writtenOnce(sheets);
  const texts = streamed
    ? []
    : written.map((s) => {
        const out: string[] = [];
        s.sheetData((xml) => out.push(xml));
        return out.join("");
      });
  written.forEach((s, i) => x.utils.book_append_sheet(book, s.ws, names[i]));
  // Written whole, without compression: the package is deflated once, after the passes below.
  // As "buffer" the library hands its bytes over (an array without Node's Buffer); as "array"
  // it would go through a binary string of the whole package first.
  const parts = readParts(x.write(book, { bookType: "xlsx", type: "buffer", compression: false }) as Uint8Array);
  // Panes go in while the sheets' parts are still small.
  addFrozenPanes(
    parts,
    sheets.map((s) => {
      const f = obj(s.settings.frozen);
      return typeof f.rows === "number" || typeof f.cols === "number" ? { rows: Number(f.rows ?? 0), cols: Number(f.cols ?? 0) } : null;
    }),
  );
  written.forEach((s, i) => {
    const [name, before, after] = aroundSheetData(parts, i);
    if (!streamed) return setPart(parts, name, before + texts[i]! + after);
    const part = new PartStream(deflate);
    part.write(before);
    s.sheetData((xml) => part.write(xml));
    part.write(after);
    parts[name] = part;
  });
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
  const charts = chartsOf(sheets, names);
  if (charts.some((c) => c.length > 0)) await (await import("./xlsxChartsOut")).addCharts(parts, charts);
  return packParts(parts, [], deflate);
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
