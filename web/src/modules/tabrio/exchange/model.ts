// A workbook read from a file, before anything is written: the readers of each format produce
// it, the import writes it through the workbook commands.
import type { CellInput, CellMetadata } from "../api";
import { readDocument } from "../settings/documents";

export interface NumberStyle {
  decimals?: number;
  thousands?: false;
  currency?: string;
  date?: string;
}

export interface ImportedCell {
  readonly row: number;
  readonly col: number;
  /** The text the engine receives: a number in its plain form, an ISO date, a formula or a text. */
  value: string;
  format?: NonNullable<CellMetadata["number_format"]>;
  numberStyle?: NumberStyle;
  bold?: boolean;
  italic?: boolean;
  align?: "left" | "center" | "right";
  color?: string;
  background?: string;
}

export interface ImportedSheet {
  name: string;
  rowCount: number;
  colCount: number;
  cells: ImportedCell[];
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

/** The most characters a cell's text keeps, the limit of the packaged formats themselves. */
export const TEXT_LIMIT = 32_767;

/** Cuts the texts longer than `TEXT_LIMIT` and answers the cells it cut. */
export function cutLongTexts(cells: ImportedCell[]): ImportedCell[] {
  const cut: ImportedCell[] = [];
  for (const c of cells) {
    if (c.value.length <= TEXT_LIMIT) continue;
    // Not between the two halves of a character outside the basic plane.
    const end = /[\ud800-\udbff]/.test(c.value[TEXT_LIMIT - 1]!) ? TEXT_LIMIT - 1 : TEXT_LIMIT;
    c.value = c.value.slice(0, end);
    cut.push(c);
  }
  return cut;
}

/** A file the import cannot read; the message says why. */
export class UnreadableWorkbook extends Error {}

export const cellKey = (row: number, col: number) => `${row},${col}`;

const HEX = /^#[0-9a-f]{6}$/i;

export function metadataOf(cell: ImportedCell): Omit<CellMetadata, "sheet_id" | "row" | "col" | "color_id" | "bg_color_id"> | null {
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

/** A style that says no more than its cell's number format: euros with two decimals, a short date. */
function isPlainStyle(c: ImportedCell): boolean {
  const st = c.numberStyle ?? {};
  const keys = Object.keys(st);
  if (c.format === "currency") return st.currency === "EUR" && st.decimals === 2 && keys.length === 2;
  if (c.format === "date") return st.date === "short" && keys.length === 1;
  return false;
}

export interface SheetWrites {
  readonly cells: CellInput[];
  readonly metadata: { row: number; col: number; md: NonNullable<ReturnType<typeof metadataOf>> }[];
  /** Settings key and JSON text, each document cleaned by the page's own reader. */
  readonly settings: [string, string][];
  /** Documents left out because the store would refuse their size. */
  readonly tooLarge: number;
}

/** What the import sends for one sheet. */
export function sheetWrites(sheet: ImportedSheet): SheetWrites {
  const cells: CellInput[] = [];
  const metadata: SheetWrites["metadata"] = [];
  const numberStyles: Record<string, NumberStyle> = { ...((sheet.settings.number_styles as Record<string, NumberStyle> | undefined) ?? {}) };
  for (const c of sheet.cells) {
    if (c.value !== "") cells.push({ row: c.row, col: c.col, value: c.value, data_type: "text" });
    const md = metadataOf(c);
    if (md) metadata.push({ row: c.row, col: c.col, md });
    if (c.numberStyle && Object.keys(c.numberStyle).length > 0) numberStyles[cellKey(c.row, c.col)] = c.numberStyle;
  }
  // Charts name their source sheet by its id, known once every sheet exists: written last.
  const { charts: _charts, ...rest } = sheet.settings;
  const docs: Record<string, unknown> = { ...rest, number_styles: numberStyles };
  const settings: [string, string][] = [];
  let tooLarge = 0;
  for (const [key, doc] of Object.entries(docs)) {
    const clean = readDocument(key, doc);
    if (clean === null || clean === undefined) continue;
    let json = JSON.stringify(clean);
    // A large import's styles: those that only repeat the number format go first.
    if (key === "number_styles" && json.length > SETTING_LIMIT / 4) {
      for (const c of sheet.cells) if (isPlainStyle(c)) delete (clean as Record<string, unknown>)[cellKey(c.row, c.col)];
      json = JSON.stringify(clean);
    }
    if (new TextEncoder().encode(json).length > SETTING_LIMIT) tooLarge++;
    else if (json !== "{}") settings.push([key, json]);
  }
  return { cells, metadata, settings, tooLarge };
}
