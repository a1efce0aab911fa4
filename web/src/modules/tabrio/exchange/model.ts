// A workbook read from a file, before anything is written: the readers of each format produce
// it, the import writes it through the workbook commands.
import type { CellMetadata } from "../api";
import { readDocument } from "../settings/documents";

export interface NumberStyle {
  decimals?: number;
  thousands?: false;
  currency?: string;
  date?: string;
}

/** How a cell looks: its number format and the formatting the workbook keeps. */
export interface CellLook {
  format?: NonNullable<CellMetadata["number_format"]>;
  numberStyle?: NumberStyle;
  bold?: boolean;
  italic?: boolean;
  align?: "left" | "center" | "right";
  color?: string;
  background?: string;
}

/** One cell as the readers build it before the sheet's cells are packed. */
export interface ImportedCell extends CellLook {
  readonly row: number;
  readonly col: number;
  /** The text the engine receives: a number in its plain form, an ISO date, a formula or a text. */
  value: string;
}

/**
 * A sheet's cells packed to cross from the reader's worker to the page whole, in a few arrays
 * moved without a copy instead of an object per cell: cell i is at `rows[i]`, `cols[i]`, its
 * value is `text` from `ends[i - 1]` (0 for the first) to `ends[i]`, and it looks as
 * `looks[i]` of the sheet's looks. Cells go in row order, then column order.
 */
export interface CellBlock {
  readonly rows: Uint32Array;
  readonly cols: Uint32Array;
  readonly text: string;
  readonly ends: Uint32Array;
  readonly looks: Uint32Array;
}

export interface ImportedSheet {
  name: string;
  rowCount: number;
  colCount: number;
  cells: CellBlock;
  /** The sheet's distinct looks; the first is the plain one. */
  looks: CellLook[];
  /** Sheet settings documents by key, in the form the page reads them. */
  settings: Record<string, unknown>;
}

/** What the file held that the workbook cannot keep, counted by kind. */
export type DroppedKind = "charts" | "images" | "pivots" | "styles" | "conditionalFormats" | "validation" | "namedRanges" | "macros";

export interface ImportedWorkbook {
  sheets: ImportedSheet[];
  /** Functions the engine lacks, upper case, each once. */
  unknownFunctions: string[];
  /** Cells ("Sheet!A1") whose formula reached outside the workbook (another file, a program), kept as text. */
  externalFormulas: string[];
  /** Cells ("Sheet!A1") whose text was cut to `TEXT_LIMIT` characters. */
  cutTexts: string[];
  dropped: Partial<Record<DroppedKind, number>>;
}

export type PackagedFormat = "xlsx" | "xls" | "ods" | "fods";
export type WorkbookFormat = PackagedFormat | "csv" | "tsv";

export const WORKBOOK_EXTENSIONS: readonly WorkbookFormat[] = ["xlsx", "xls", "ods", "fods", "csv", "tsv"];

export function formatOfName(name: string): WorkbookFormat | null {
  const ext = /\.([A-Za-z]+)$/.exec(name)?.[1]?.toLowerCase();
  return (WORKBOOK_EXTENSIONS as readonly string[]).includes(ext ?? "") ? (ext as WorkbookFormat) : null;
}

/** The workbook's name from the file's, without folders and the extension. */
export const workbookNameOfFile = (name: string) => (name.split(/[\\/]/).pop() ?? name).replace(/\.(xlsx|xls|ods|fods|csv|tsv)$/i, "") || name;

/** The most cells a workbook may bring: more than the page can keep on screen and in memory. */
export const IMPORT_CELL_LIMIT = 2_000_000;

/** The most characters a cell's text keeps, the limit of the packaged formats themselves. */
export const TEXT_LIMIT = 32_767;

/** A text longer than `TEXT_LIMIT` cut to it, not between the two halves of a character outside the basic plane. */
export const cutText = (text: string): string => text.slice(0, /[\ud800-\udbff]/.test(text[TEXT_LIMIT - 1]!) ? TEXT_LIMIT - 1 : TEXT_LIMIT);

/** Cuts the texts longer than `TEXT_LIMIT` and answers the cells it cut. */
export function cutLongTexts(cells: ImportedCell[]): ImportedCell[] {
  const cut: ImportedCell[] = [];
  for (const c of cells) {
    if (c.value.length <= TEXT_LIMIT) continue;
    c.value = cutText(c.value);
    cut.push(c);
  }
  return cut;
}

/** A file the import cannot read; the message says why. */
export class UnreadableWorkbook extends Error {}

export const cellKey = (row: number, col: number) => `${row},${col}`;

const HEX = /^#[0-9a-f]{6}$/i;

export function metadataOf(cell: CellLook): Omit<CellMetadata, "sheet_id" | "row" | "col" | "color_id" | "bg_color_id"> | null {
  const md = {
    color_hex: cell.color && HEX.test(cell.color) && cell.color.toLowerCase() !== "#000000" ? cell.color.toLowerCase() : null,
    bg_color_hex: cell.background && HEX.test(cell.background) && cell.background.toLowerCase() !== "#ffffff" ? cell.background.toLowerCase() : null,
    font_weight: cell.bold ? ("bold" as const) : null,
    font_style: cell.italic ? ("italic" as const) : null,
    text_align: cell.align ?? null,
    number_format: cell.format && cell.format !== "general" ? cell.format : null,
  };
  return Object.values(md).some((v) => v !== null) ? md : null;
}

/** The store refuses a settings document above 2 MiB. */
export const SETTING_LIMIT = 2 * 1024 * 1024;

/**
 * A style that says no more than its cell's number format: euros with two decimals, a number
 * with two (grouped), a short date.
 */
function isPlainStyle(c: CellLook): boolean {
  const st = c.numberStyle ?? {};
  const keys = Object.keys(st);
  if (c.format === "number") return st.decimals === 2 && keys.length === 1;
  if (c.format === "currency") return st.currency === "EUR" && st.decimals === 2 && keys.length === 2;
  if (c.format === "date") return st.date === "short" && keys.length === 1;
  return false;
}

export interface SheetWrites {
  /** The sheet's cells, as read. */
  readonly block: CellBlock;
  /** The cells that hold a value, by their place in `block`: those written. */
  readonly filled: Uint32Array;
  readonly metadata: { row: number; col: number; md: NonNullable<ReturnType<typeof metadataOf>> }[];
  /** Settings key and JSON text, each document cleaned by the page's own reader. */
  readonly settings: [string, string][];
  /** Documents left out because the store would refuse their size. */
  readonly tooLarge: number;
}

export const cellCount = (block: CellBlock) => block.rows.length;

/** The value of the block's cell `i`. */
export const cellValue = (block: CellBlock, i: number) => block.text.slice(i === 0 ? 0 : block.ends[i - 1]!, block.ends[i]!);

/**
 * Cells `from` to `to` of a list of the block's cells (`at`, places in the block) in the form
 * the cell batch takes them, column by column: no object per cell.
 */
export function cellColumns(block: CellBlock, at: ArrayLike<number>, from = 0, to = at.length): { rows: number[]; cols: number[]; values: string[] } {
  const n = Math.max(0, Math.min(to, at.length) - from);
  const rows = new Array<number>(n);
  const cols = new Array<number>(n);
  const values = new Array<string>(n);
  for (let k = 0; k < n; k++) {
    const i = at[from + k]!;
    rows[k] = block.rows[i]!;
    cols[k] = block.cols[i]!;
    values[k] = cellValue(block, i);
  }
  return { rows, cols, values };
}

/** How many cells of the sheet hold a value. */
export function filledCells(block: CellBlock): number {
  let n = 0;
  for (let i = 0, from = 0; i < block.ends.length; from = block.ends[i]!, i++) if (block.ends[i]! > from) n++;
  return n;
}

const lookKey = (look: CellLook) => JSON.stringify([look.format, look.numberStyle, look.bold, look.italic, look.align, look.color, look.background]);

/** Gathers cells, in any order, into a sheet's packed cells and looks. */
export class CellPacker {
  private rows = new Uint32Array(1024);
  private cols = new Uint32Array(1024);
  private lookOf = new Uint32Array(1024);
  private lengths = new Uint32Array(1024);
  /** The cells' values in order, several cells' in one piece where they came joined. */
  private pieces: string[] = [];
  private n = 0;
  private readonly looks: CellLook[] = [{}];
  private readonly lookIds = new Map<string, number>([[lookKey({}), 0]]);
  private ordered = true;

  /** The index of a look among the sheet's, added when new. */
  look(look: CellLook): number {
    const key = lookKey(look);
    let id = this.lookIds.get(key);
    if (id === undefined) {
      id = this.looks.length;
      this.looks.push(look);
      this.lookIds.set(key, id);
    }
    return id;
  }

  add(row: number, col: number, value: string, look = 0): void {
    this.place(row, col, value.length, look);
    this.pieces.push(value);
  }

  /**
   * `count` cells of one row at once, their values given joined: cell k is at `cols[k]`, looks
   * as `looks[k]` and its value is the next `lengths[k]` characters of `joined`.
   */
  addJoined(row: number, cols: ArrayLike<number>, lengths: ArrayLike<number>, looks: ArrayLike<number>, count: number, joined: string): void {
    for (let k = 0; k < count; k++) this.place(row, cols[k]!, lengths[k]!, looks[k]!);
    this.pieces.push(joined);
  }

  private place(row: number, col: number, length: number, look: number): void {
    const n = this.n;
    if (n === this.rows.length) {
      const grow = (a: Uint32Array) => {
        const b = new Uint32Array(a.length * 2);
        b.set(a);
        return b;
      };
      this.rows = grow(this.rows);
      this.cols = grow(this.cols);
      this.lookOf = grow(this.lookOf);
      this.lengths = grow(this.lengths);
    }
    if (n > 0 && (row < this.rows[n - 1]! || (row === this.rows[n - 1]! && col <= this.cols[n - 1]!))) this.ordered = false;
    this.rows[n] = row;
    this.cols[n] = col;
    this.lookOf[n] = look;
    this.lengths[n] = length;
    this.n = n + 1;
  }

  get size(): number {
    return this.n;
  }

  pack(): { cells: CellBlock; looks: CellLook[] } {
    const n = this.n;
    let rows = this.rows.slice(0, n);
    let cols = this.cols.slice(0, n);
    let looks = this.lookOf.slice(0, n);
    let text = this.pieces.join("");
    const ends = new Uint32Array(n);
    let end = 0;
    for (let k = 0; k < n; k++) {
      end += this.lengths[k]!;
      ends[k] = end;
    }
    if (!this.ordered) {
      const order = Array.from({ length: n }, (_, i) => i);
      order.sort((a, b) => rows[a]! - rows[b]! || cols[a]! - cols[b]!);
      const [r, c, l, e] = [rows, cols, looks, ends];
      rows = Uint32Array.from(order, (i) => r[i]!);
      cols = Uint32Array.from(order, (i) => c[i]!);
      looks = Uint32Array.from(order, (i) => l[i]!);
      const values = order.map((i) => text.slice(i === 0 ? 0 : e[i - 1]!, e[i]!));
      text = values.join("");
      end = 0;
      for (let k = 0; k < n; k++) ends[k] = end += values[k]!.length;
    }
    this.pieces = [];
    this.n = 0;
    return { cells: { rows, cols, text, ends, looks }, looks: this.looks };
  }
}

/** The cells packed, in row then column order. */
export function packCells(cells: readonly ImportedCell[]): { cells: CellBlock; looks: CellLook[] } {
  const packer = new CellPacker();
  for (const { row, col, value, ...look } of cells) packer.add(row, col, value, packer.look(look));
  return packer.pack();
}

/** The sheet's cells one object each: for small sheets and for tests. */
export function unpackCells(sheet: Pick<ImportedSheet, "cells" | "looks">): ImportedCell[] {
  const b = sheet.cells;
  return Array.from({ length: cellCount(b) }, (_, i) => ({ row: b.rows[i]!, col: b.cols[i]!, value: cellValue(b, i), ...sheet.looks[b.looks[i]!] }));
}

/** The buffers of a workbook's cells, to move to another thread without a copy. */
export const cellBuffers = (book: ImportedWorkbook): ArrayBuffer[] =>
  book.sheets.flatMap((s) => [s.cells.rows, s.cells.cols, s.cells.ends, s.cells.looks].map((a) => a.buffer as ArrayBuffer));

/**
 * The number styles document of the cells `at` of a block as JSON, each cell styled as its
 * look says (null for a look with no style), without a cell's key made for each: a large
 * import's document has an entry for most of its cells. The entries that only repeat their
 * number format (`plain`) are left out of a document that would be large with them.
 */
function numberStylesJson(block: CellBlock, at: readonly number[], styles: readonly (string | null)[], plain: readonly boolean[]): string {
  const keyLength = (i: number) => `${block.rows[i]!},${block.cols[i]!}`.length + 4;
  let whole = 1;
  for (const i of at) whole += keyLength(i) + styles[block.looks[i]!]!.length;
  const dropPlain = whole > SETTING_LIMIT / 4;
  const parts: string[] = [];
  for (const i of at) {
    const look = block.looks[i]!;
    if (!(dropPlain && plain[look])) parts.push(`"${block.rows[i]!},${block.cols[i]!}":${styles[look]!}`);
  }
  return `{${parts.join(",")}}`;
}

/** What the import sends for one sheet. */
export function sheetWrites(sheet: ImportedSheet): SheetWrites {
  const filled = new Uint32Array(filledCells(sheet.cells));
  let written = 0;
  const metadata: SheetWrites["metadata"] = [];
  const given = (sheet.settings.number_styles as Record<string, NumberStyle> | undefined) ?? {};
  // Styles the sheet's settings already give cells are merged with the looks' one key at a time.
  const merged = Object.keys(given).length > 0;
  const numberStyles: Record<string, NumberStyle> = { ...given };
  const mds = sheet.looks.map(metadataOf);
  // Each look's style as the settings reader keeps it, once per look.
  const styles = sheet.looks.map((l) => {
    if (!l.numberStyle || Object.keys(l.numberStyle).length === 0) return null;
    const read = (readDocument("number_styles", { "0,0": l.numberStyle }) as Record<string, unknown> | null)?.["0,0"];
    return read === undefined ? null : JSON.stringify(read);
  });
  const styled = sheet.looks.map((l) => Boolean(l.numberStyle && Object.keys(l.numberStyle).length > 0));
  const plain = sheet.looks.map(isPlainStyle);
  const styledCells: number[] = [];
  const b = sheet.cells;
  const n = cellCount(b);
  for (let i = 0; i < n; i++) {
    const row = b.rows[i]!;
    const col = b.cols[i]!;
    const look = b.looks[i]!;
    if (b.ends[i]! > (i === 0 ? 0 : b.ends[i - 1]!)) filled[written++] = i;
    const md = mds[look];
    if (md) metadata.push({ row, col, md });
    if (!styled[look]) continue;
    if (merged) numberStyles[cellKey(row, col)] = sheet.looks[look]!.numberStyle!;
    else if (styles[look] !== null) styledCells.push(i);
  }
  // Charts name their source sheet by its id, known once every sheet exists: written last.
  const { charts: _charts, ...rest } = sheet.settings;
  const docs: Record<string, unknown> = { ...rest, number_styles: numberStyles };
  const settings: [string, string][] = [];
  let tooLarge = 0;
  for (const [key, doc] of Object.entries(docs)) {
    let json: string;
    if (key === "number_styles" && !merged) {
      if (styledCells.length === 0) continue;
      json = numberStylesJson(b, styledCells, styles, plain);
    } else {
      const clean = readDocument(key, doc);
      if (clean === null || clean === undefined) continue;
      json = JSON.stringify(clean);
      // A large import's styles: those that only repeat the number format go first.
      if (key === "number_styles" && json.length > SETTING_LIMIT / 4) {
        for (let i = 0; i < n; i++) if (plain[b.looks[i]!]) delete (clean as Record<string, unknown>)[cellKey(b.rows[i]!, b.cols[i]!)];
        json = JSON.stringify(clean);
      }
    }
    if (new TextEncoder().encode(json).length > SETTING_LIMIT) tooLarge++;
    else if (json !== "{}") settings.push([key, json]);
  }
  return { block: b, filled, metadata, settings, tooLarge };
}
