// The picture of a template's first sheet, computed from its preview alone: column widths and
// row heights, computed values, fills, text colours, weights, merges, borders and check boxes.
// A fresh formula engine is used for every picture, so nothing is kept between pictures.
import { FormulaEngine, Workbook, addressOf, isArray, isError, parseAddress, type Value } from "../../../formula";
import type { TemplatePreview } from "../api";
import { type NumberStyle, readDocument } from "../settings/documents";
import { type NumberFormat, formatValue } from "../page/cellFormat";

export const DEFAULT_COL_WIDTH = 100;
export const DEFAULT_ROW_HEIGHT = 28;
const WIDTH_LIMIT = 1000;
const MIN_WIDTH = 200;
const HEIGHT_RATIO = 0.6;
const MAX_ROWS = 400;

export interface Box {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
  readonly fill: string | null;
  readonly color: string | null;
  readonly text: string;
  readonly align: "left" | "center" | "right";
  readonly bold: boolean;
  readonly italic: boolean;
  readonly size: number;
  readonly checkbox: { readonly checked: boolean } | null;
}

export interface Line {
  readonly x1: number;
  readonly y1: number;
  readonly x2: number;
  readonly y2: number;
  readonly width: number;
  readonly color: string | null;
}

export interface ThumbnailLayout {
  readonly width: number;
  readonly height: number;
  readonly colLines: number[];
  readonly rowLines: number[];
  readonly boxes: Box[];
  readonly lines: Line[];
}

type Json = Record<string, unknown>;

function settingsOf(preview: TemplatePreview): Map<string, unknown> {
  const out = new Map<string, unknown>();
  const list = (preview.sheet as { settings?: unknown }).settings;
  if (!Array.isArray(list)) return out;
  for (const s of list as { key?: unknown; value_json?: unknown }[]) {
    if (typeof s?.key !== "string" || typeof s.value_json !== "string") continue;
    try {
      out.set(s.key, JSON.parse(s.value_json));
    } catch {
      // an unreadable setting is left out of the picture
    }
  }
  return out;
}

function sizes(doc: unknown, key: "colWidths" | "rowHeights"): Map<number, number> {
  const out = new Map<number, number>();
  const map = (doc as Json | null)?.[key];
  if (typeof map !== "object" || map === null) return out;
  for (const [k, v] of Object.entries(map)) if (/^\d+$/.test(k) && typeof v === "number" && v > 0 && v < 2000) out.set(Number(k), v);
  return out;
}

const indexSet = (doc: unknown) => new Set(Object.keys((readDocument("hidden_rows", doc) as Json | null) ?? {}).map(Number));

/** A number after the first comma is read as a point, else the text. */
function literal(text: string): Value {
  const n = Number(text.replace(",", "."));
  return text.trim() !== "" && Number.isFinite(n) ? n : text;
}

function shownWithFormat(value: Value, format: string | null, style: NumberStyle | undefined, language: string): string {
  if (value === null || isError(value) || isArray(value)) return "";
  return formatValue(value, format as NumberFormat | null, style ?? null, language);
}

export function thumbnailLayout(preview: TemplatePreview, language: string): ThumbnailLayout {
  const settings = settingsOf(preview);
  const colWidths = sizes(settings.get("layout"), "colWidths");
  const rowHeights = sizes(settings.get("layout"), "rowHeights");
  const hiddenRows = indexSet(settings.get("hidden_rows"));
  const hiddenCols = indexSet(settings.get("hidden_cols"));
  const merges = (readDocument("merges", settings.get("merges")) as { r1: number; r2: number; c1: number; c2: number }[] | null) ?? [];
  const checkboxes = (readDocument("checkboxes", settings.get("checkboxes")) as Json | null) ?? {};
  const borders = (readDocument("borders", settings.get("borders")) as Record<string, Json> | null) ?? {};
  const numberStyles = (readDocument("number_styles", settings.get("number_styles")) as Record<string, NumberStyle> | null) ?? {};
  const textStyles = (readDocument("text_styles", settings.get("text_styles")) as Record<string, { size?: number; wrap?: boolean }> | null) ?? {};

  const texts = new Map<string, string>();
  for (const c of preview.sheet.cells) {
    const p = parseAddress(c.address);
    if (p) texts.set(addressOf(p.row, p.col), c.value);
  }
  const meta = new Map<string, (typeof preview.sheet.metadata)[number]>();
  for (const m of preview.sheet.metadata) {
    const p = parseAddress(m.address);
    if (p) meta.set(addressOf(p.row, p.col), m);
  }

  let lastCol = 0;
  for (const a of [...texts.keys(), ...meta.keys()]) lastCol = Math.max(lastCol, parseAddress(a)!.col);
  for (const m of merges) lastCol = Math.max(lastCol, m.c2);

  const colX: number[] = [];
  let x = 0;
  for (let c = 0; c <= lastCol && x < WIDTH_LIMIT; c++) {
    colX.push(x);
    x += hiddenCols.has(c) ? 0 : (colWidths.get(c) ?? DEFAULT_COL_WIDTH);
  }
  const width = Math.min(WIDTH_LIMIT, Math.max(MIN_WIDTH, x));
  const height = Math.round(width * HEIGHT_RATIO);
  const colW = (c: number) => (hiddenCols.has(c) ? 0 : (colWidths.get(c) ?? DEFAULT_COL_WIDTH));
  const rowH = (r: number) => (hiddenRows.has(r) ? 0 : (rowHeights.get(r) ?? DEFAULT_ROW_HEIGHT));
  const rowY: number[] = [];
  let y = 0;
  for (let r = 0; r < MAX_ROWS && y < height; r++) {
    rowY.push(y);
    y += rowH(r);
  }

  const book = new Workbook({ engine: new FormulaEngine() });
  const first = `preview-${preview.sheet.name}`;
  book.setSheets([{ id: first, name: preview.sheet.name }, ...preview.others.map((o, i) => ({ id: `preview-${i}-${o.name}`, name: o.name }))]);
  book.loadCells(first, texts);
  preview.others.forEach((o, i) => {
    const cells: [string, string][] = [];
    for (const c of o.cells) {
      const p = parseAddress(c.address);
      if (p) cells.push([addressOf(p.row, p.col), c.value]);
    }
    book.loadCells(`preview-${i}-${o.name}`, cells);
  });
  const valueOf = (address: string): Value => {
    const text = texts.get(address);
    if (text === undefined) return null;
    if (!text.startsWith("=")) return literal(text);
    try {
      const v = book.value(first, address);
      return isArray(v) ? null : v;
    } catch {
      return null;
    }
  };

  const covered = new Set<string>();
  const mergeAt = new Map<string, { r2: number; c2: number }>();
  for (const m of merges) {
    mergeAt.set(addressOf(m.r1, m.c1), m);
    for (let r = m.r1; r <= m.r2; r++) for (let c = m.c1; c <= m.c2; c++) if (r !== m.r1 || c !== m.c1) covered.add(addressOf(r, c));
  }

  const boxes: Box[] = [];
  const lines: Line[] = [];
  for (let r = 0; r < rowY.length; r++) {
    if (rowH(r) === 0) continue;
    for (let c = 0; c < colX.length; c++) {
      if (colW(c) === 0) continue;
      const address = addressOf(r, c);
      if (covered.has(address)) continue;
      const merge = mergeAt.get(address);
      let w = colW(c);
      let h = rowH(r);
      if (merge) {
        for (let cc = c + 1; cc <= merge.c2 && cc < colX.length; cc++) w += colW(cc);
        for (let rr = r + 1; rr <= merge.r2 && rr < rowY.length; rr++) h += rowH(rr);
      }
      const m = meta.get(address);
      const value = valueOf(address);
      const key = `${r},${c}`;
      const text = shownWithFormat(value, m?.number_format ?? null, numberStyles[key], language);
      const checkbox = checkboxes[key] === true ? { checked: text.toUpperCase() === "TRUE" } : null;
      const fill = m?.bg_color_hex ?? null;
      let color = m?.color_hex ?? null;
      if (color !== null && fill === null && color.toLowerCase() === "#ffffff") color = null;
      if (fill !== null || text !== "" || checkbox !== null) {
        const align = (m?.text_align as Box["align"] | null) ?? (typeof value === "number" ? "right" : "left");
        boxes.push({ x: colX[c]!, y: rowY[r]!, w, h, fill, color, text: checkbox ? "" : text, align, bold: m?.font_weight === "bold", italic: m?.font_style === "italic", size: textStyles[key]?.size ?? 12, checkbox });
      }
      const sides = borders[key];
      if (sides) {
        const x0 = colX[c]!;
        const y0 = rowY[r]!;
        const segment = (side: string, x1: number, y1: number, x2: number, y2: number) => {
          const s = sides[side];
          if (s === undefined) return;
          const style = s === true ? "thin" : ((s as Json).style as string);
          lines.push({ x1, y1, x2, y2, width: style === "thick" ? 3 : style === "medium" ? 2 : 1, color: s === true ? null : (((s as Json).color as string | undefined) ?? null) });
        };
        segment("top", x0, y0, x0 + w, y0);
        segment("bottom", x0, y0 + h, x0 + w, y0 + h);
        segment("left", x0, y0, x0, y0 + h);
        segment("right", x0 + w, y0, x0 + w, y0 + h);
      }
    }
  }
  return { width, height, colLines: colX.slice(1).filter((v) => v < width), rowLines: rowY.slice(1).filter((v) => v < height), boxes, lines };
}
