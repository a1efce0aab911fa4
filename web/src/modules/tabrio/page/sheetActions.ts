// What the page's commands make of a sheet settings document: each takes the document as
// read (or null) and the selected rectangle, and answers the next document. The page hands
// the answer to the settings store, which cleans and writes it.
import { columnLetters } from "../../../formula";
import type { Axis } from "./axis";
import type { BorderSide, CellBorders, ChartType, FloatingChart, Frozen, Layout, NumberStyle, Rect, SheetFilter, TextStyle } from "../settings/documents";

type CellMap<T> = Readonly<Record<string, T>>;

/** The page refuses to touch more cells than this at once in a cell-keyed document. */
export const CELL_DOCUMENT_LIMIT = 10_000;
export const COMMENT_LIMIT = 1_000;

export const cellCount = (r: Rect) => (r.r2 - r.r1 + 1) * (r.c2 - r.c1 + 1);

function eachCell(r: Rect, visit: (key: string, row: number, col: number) => void): void {
  for (let row = r.r1; row <= r.r2; row++) for (let col = r.c1; col <= r.c2; col++) visit(`${row},${col}`, row, col);
}

export type BorderMode = "none" | "all" | "outline" | "top" | "bottom" | "left" | "right";

/** Borders drawn on (or taken off) a rectangle: every side inside it, its outline, or one side. */
export function withBorders(doc: CellMap<CellBorders> | null, r: Rect, mode: BorderMode, side: BorderSide = true): Record<string, CellBorders> {
  const out: Record<string, CellBorders> = { ...(doc ?? {}) };
  eachCell(r, (key, row, col) => {
    if (mode === "none") {
      delete out[key];
      return;
    }
    const next: Record<string, BorderSide> = { ...(out[key] ?? {}) };
    const on = (s: keyof CellBorders, yes: boolean) => yes && (next[s] = side);
    on("top", mode === "all" || ((mode === "outline" || mode === "top") && row === r.r1));
    on("bottom", mode === "all" || ((mode === "outline" || mode === "bottom") && row === r.r2));
    on("left", mode === "all" || ((mode === "outline" || mode === "left") && col === r.c1));
    on("right", mode === "all" || ((mode === "outline" || mode === "right") && col === r.c2));
    out[key] = next;
  });
  return out;
}

const overlaps = (a: Rect, b: Rect) => a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2;

/** Merging a rectangle, or unmerging what it touches when it touches a merge. */
export function toggleMerge(merges: readonly Rect[] | null, r: Rect): Rect[] {
  const list = merges ?? [];
  if (list.some((m) => overlaps(m, r))) return list.filter((m) => !overlaps(m, r));
  return cellCount(r) > 1 ? [...list, r] : [...list];
}

export function withIndexes(doc: CellMap<true> | null, from: number, to: number, hidden: boolean): Record<string, true> {
  const out: Record<string, true> = { ...(doc ?? {}) };
  for (let i = from; i <= to; i++) {
    if (hidden) out[String(i)] = true;
    else delete out[String(i)];
  }
  return out;
}

export type FreezeMode = "none" | "row" | "col" | "selection";

export function frozenFor(mode: FreezeMode, at: { row: number; col: number }): Frozen {
  if (mode === "row") return { rows: 1, cols: 0 };
  if (mode === "col") return { rows: 0, cols: 1 };
  if (mode === "selection") return { rows: at.row, cols: at.col };
  return { rows: 0, cols: 0 };
}

export function withSize(doc: Layout | null, axis: "row" | "col", index: number, size: number): Layout {
  const layout = doc ?? { colWidths: {}, rowHeights: {} };
  return axis === "col" ? { ...layout, colWidths: { ...layout.colWidths, [index]: size } } : { ...layout, rowHeights: { ...layout.rowHeights, [index]: size } };
}

/** A style merged into every cell of a rectangle; an undefined member is taken off. */
export function withCellStyle<T extends NumberStyle | TextStyle>(doc: CellMap<T> | null, r: Rect, patch: Partial<Record<keyof T, unknown>>): Record<string, T> {
  const out: Record<string, T> = { ...(doc ?? {}) };
  eachCell(r, (key) => {
    const next: Record<string, unknown> = { ...(out[key] ?? {}) };
    for (const [k, v] of Object.entries(patch)) {
      if (v === undefined) delete next[k];
      else next[k] = v;
    }
    out[key] = next as T;
  });
  return out;
}

/** A comment set on a cell, trimmed and cut to its limit; an empty one takes it off. */
export function withComment(doc: CellMap<string> | null, key: string, text: string): Record<string, string> {
  const out: Record<string, string> = { ...(doc ?? {}) };
  const kept = [...text.trim()].slice(0, COMMENT_LIMIT).join("");
  if (kept === "") delete out[key];
  else out[key] = kept;
  return out;
}

/** Check boxes put on a rectangle, or taken off when every cell has one. */
export function toggleCheckboxes(doc: CellMap<true> | null, r: Rect): Record<string, true> {
  const out: Record<string, true> = { ...(doc ?? {}) };
  let all = true;
  eachCell(r, (key) => (all &&= out[key] === true));
  eachCell(r, (key) => {
    if (all) delete out[key];
    else out[key] = true;
  });
  return out;
}

export function filterFor(current: SheetFilter | null, r: Rect): SheetFilter | null {
  return current ? null : { range: r, columns: {} };
}

export const newId = (prefix: string) => `${prefix}-${Date.now().toString(36)}${Math.random().toString(36).slice(2, 6)}`;

/** A floating chart of a rectangle: its first column gives the categories, the others the series. */
export function chartFor(sheetId: string, r: Rect, type: ChartType, title: string, headers: readonly string[]): FloatingChart {
  const series = [];
  for (let c = r.c1 + 1; c <= r.c2; c++) series.push({ column: columnLetters(c), label: headers[c - r.c1] || columnLetters(c) });
  return {
    id: newId("graphique"),
    config: {
      type,
      source: { sheetId, range: `${columnLetters(r.c1)}${r.r1 + 1}:${columnLetters(r.c2)}${r.r2 + 1}`, hasHeaderRow: true },
      xAxisColumn: columnLetters(r.c1),
      series,
      ...(title.trim() ? { title: title.trim() } : {}),
      showLegend: true,
      showGrid: true,
      colorScheme: "default",
    },
    anchor: { row: r.r1, col: r.c2 + 2, dx: 0, dy: 0 },
    width: 480,
    height: 300,
  };
}

/** A box of the sheet in pixels from its first cell's top-left corner. */
export interface PixelBox {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}

const meets = (a: PixelBox, b: PixelBox) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

/** Where a floating chart lies in the sheet's pixels. */
export const chartBox = (chart: FloatingChart, rows: Axis, cols: Axis): PixelBox => ({
  x: cols.offset(chart.anchor.col) + chart.anchor.dx,
  y: rows.offset(chart.anchor.row) + chart.anchor.dy,
  w: chart.width,
  h: chart.height,
});

/**
 * The cell a new chart of `size` is anchored to: the free place nearest to `preferred` among
 * those that lie wholly in `shown` (the part of the sheet in view) and cover no filled cell and
 * no other chart; `preferred` itself when the view holds no such place.
 */
export function placeNewChart(
  size: { readonly w: number; readonly h: number },
  preferred: { readonly row: number; readonly col: number },
  shown: PixelBox,
  sheet: { readonly rows: Axis; readonly cols: Axis; filled(row: number, col: number): boolean; readonly charts: readonly PixelBox[] },
): { row: number; col: number } {
  const { rows, cols } = sheet;
  const covers = (box: PixelBox) => {
    if (sheet.charts.some((other) => meets(other, box))) return true;
    for (let row = rows.indexAt(box.y); row < rows.count && rows.offset(row) < box.y + box.h; row++) {
      if (rows.size(row) === 0) continue;
      for (let col = cols.indexAt(box.x); col < cols.count && cols.offset(col) < box.x + box.w; col++) if (cols.size(col) > 0 && sheet.filled(row, col)) return true;
    }
    return false;
  };
  const px = cols.offset(preferred.col);
  const py = rows.offset(preferred.row);
  const places: { row: number; col: number; distance: number }[] = [];
  for (let row = rows.indexAt(shown.y); row < rows.count && rows.offset(row) + size.h <= shown.y + shown.h; row++) {
    const y = rows.offset(row);
    if (y < shown.y || rows.size(row) === 0) continue;
    for (let col = cols.indexAt(shown.x); col < cols.count && cols.offset(col) + size.w <= shown.x + shown.w; col++) {
      const x = cols.offset(col);
      if (x >= shown.x && cols.size(col) > 0) places.push({ row, col, distance: (x - px) ** 2 + (y - py) ** 2 });
    }
  }
  places.sort((a, b) => a.distance - b.distance);
  const free = places.find(({ row, col }) => !covers({ x: cols.offset(col), y: rows.offset(row), w: size.w, h: size.h }));
  return free ? { row: free.row, col: free.col } : { row: preferred.row, col: preferred.col };
}
