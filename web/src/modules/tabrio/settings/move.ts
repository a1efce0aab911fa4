// Moving a sheet's settings documents by a structural change, so that merges, styles,
// comments, frozen panes, filters and charts stay on the cells they were set on. A document
// whose moved form is empty is answered as null (its key is removed).
import { columnIndex, columnLetters } from "../../../formula/address";
import { type StructuralChange, mapIndex, mapInterval } from "../references/mapping";

type Json = unknown;
type Doc = Record<string, Json>;

export interface Rect {
  readonly r1: number;
  readonly r2: number;
  readonly c1: number;
  readonly c2: number;
}

const isObject = (v: Json): v is Doc => typeof v === "object" && v !== null && !Array.isArray(v);
const isRect = (v: Json): v is Rect =>
  isObject(v) && ["r1", "r2", "c1", "c2"].every((k) => Number.isInteger(v[k]) && (v[k] as number) >= 0);

/** The rectangle moved on the change's axis, or null when the change swallowed it. */
export function moveRect(change: StructuralChange, r: Rect): Rect | null {
  if (change.axis === "row") {
    const span = mapInterval(change, Math.min(r.r1, r.r2), Math.max(r.r1, r.r2));
    return span && { ...r, r1: span.lo, r2: span.hi };
  }
  const span = mapInterval(change, Math.min(r.c1, r.c2), Math.max(r.c1, r.c2));
  return span && { ...r, c1: span.lo, c2: span.hi };
}

const nullIfEmpty = <T extends object>(d: T): T | null => (Object.keys(d).length === 0 ? null : d);

/** A map keyed "row,col", its keys moved; a key in a deleted band goes. */
function moveCellKeyed(change: StructuralChange, doc: Json): Doc | null {
  if (!isObject(doc)) return null;
  const out: Doc = {};
  for (const [key, value] of Object.entries(doc)) {
    const m = /^(\d{1,7}),(\d{1,5})$/.exec(key);
    if (!m) continue;
    let row = Number(m[1]);
    let col = Number(m[2]);
    const moved = mapIndex(change, change.axis === "row" ? row : col);
    if (moved === null) continue;
    if (change.axis === "row") row = moved;
    else col = moved;
    out[`${row},${col}`] = value;
  }
  return nullIfEmpty(out);
}

/** A map keyed by an index, its keys moved. */
function moveIndexKeyed(change: StructuralChange, doc: Json): Doc {
  const out: Doc = {};
  if (!isObject(doc)) return out;
  for (const [key, value] of Object.entries(doc)) {
    if (!/^\d{1,7}$/.test(key)) continue;
    const moved = mapIndex(change, Number(key));
    if (moved !== null) out[String(moved)] = value;
  }
  return out;
}

function moveRangeRules(change: StructuralChange, doc: Json): Json[] | null {
  if (!Array.isArray(doc)) return null;
  const out: Json[] = [];
  for (const rule of doc) {
    if (!isObject(rule) || !isRect(rule.range)) continue;
    const range = moveRect(change, rule.range);
    if (range) out.push({ ...rule, range });
  }
  return out.length === 0 ? null : out;
}

function moveMerges(change: StructuralChange, doc: Json): Rect[] | null {
  if (!Array.isArray(doc)) return null;
  const out: Rect[] = [];
  for (const r of doc) {
    if (!isRect(r)) continue;
    const moved = moveRect(change, r);
    if (moved && !(moved.r1 === moved.r2 && moved.c1 === moved.c2)) out.push(moved);
  }
  return out.length === 0 ? null : out;
}

function moveFrozen(change: StructuralChange, doc: Json): Doc | null {
  if (!isObject(doc)) return null;
  const key = change.axis === "row" ? "rows" : "cols";
  const n = Number.isInteger(doc[key]) ? (doc[key] as number) : 0;
  let next = n;
  if (n > 0 && change.index < n) {
    if (change.mode === "insert") next = n + change.count;
    else next = Math.max(0, n - (Math.min(n, change.index + change.count) - change.index));
  }
  const moved = { ...doc, [key]: next };
  const rows = Number.isInteger(moved.rows) ? (moved.rows as number) : 0;
  const cols = Number.isInteger(moved.cols) ? (moved.cols as number) : 0;
  return rows === 0 && cols === 0 ? null : moved;
}

function moveFilter(change: StructuralChange, doc: Json): Doc | null {
  if (!isObject(doc) || !isRect(doc.range)) return null;
  const header = doc.range.r1;
  if (change.axis === "row" && change.mode === "delete" && mapIndex(change, header) === null) return null;
  const range = moveRect(change, doc.range);
  if (!range) return null;
  const columns = change.axis === "col" ? moveIndexKeyed(change, doc.columns) : doc.columns;
  return { ...doc, range, columns };
}

function moveLayout(change: StructuralChange, doc: Json): Doc | null {
  if (!isObject(doc)) return null;
  const key = change.axis === "row" ? "rowHeights" : "colWidths";
  const moved = { ...doc, [key]: moveIndexKeyed(change, doc[key]) };
  const empty = (v: Json) => !isObject(v) || Object.keys(v).length === 0;
  return empty(moved.rowHeights) && empty(moved.colWidths) ? null : moved;
}

/** "A1:D10" moved on the axis: a deleted start goes to the band, a deleted end just before it. */
function moveA1Range(change: StructuralChange, range: string): string {
  const m = /^([A-Za-z]{1,3})(\d+):([A-Za-z]{1,3})(\d+)$/.exec(range);
  if (!m) return range;
  let [c1, r1, c2, r2] = [columnIndex(m[1]!), Number(m[2]) - 1, columnIndex(m[3]!), Number(m[4]) - 1];
  const start = change.axis === "row" ? r1 : c1;
  const end = change.axis === "row" ? r2 : c2;
  const newStart = mapIndex(change, start) ?? change.index;
  const newEnd = mapIndex(change, end) ?? Math.max(newStart, change.index - 1);
  if (change.axis === "row") [r1, r2] = [newStart, newEnd];
  else [c1, c2] = [newStart, newEnd];
  return `${columnLetters(c1)}${r1 + 1}:${columnLetters(c2)}${r2 + 1}`;
}

function moveColumnLetter(change: StructuralChange, letter: Json): Json {
  if (typeof letter !== "string" || !/^[A-Za-z]{1,3}$/.test(letter)) return letter;
  const moved = mapIndex(change, columnIndex(letter));
  return moved === null ? letter : columnLetters(moved);
}

function moveCharts(change: StructuralChange, doc: Json, sheetId: string): Json[] | null {
  if (!Array.isArray(doc)) return null;
  const out = doc.map((chart) => {
    if (!isObject(chart)) return chart;
    let moved: Doc = chart;
    if (isObject(chart.anchor)) {
      const axisKey = change.axis === "row" ? "row" : "col";
      const offsetKey = change.axis === "row" ? "dy" : "dx";
      const at = chart.anchor[axisKey];
      if (Number.isInteger(at)) {
        const target = mapIndex(change, at as number);
        moved = {
          ...moved,
          anchor: target === null ? { ...chart.anchor, [axisKey]: change.index, [offsetKey]: 0 } : { ...chart.anchor, [axisKey]: target },
        };
      }
    }
    const config = chart.config;
    if (isObject(config) && isObject(config.source) && config.source.sheetId === sheetId) {
      const source = typeof config.source.range === "string" ? { ...config.source, range: moveA1Range(change, config.source.range) } : config.source;
      let nextConfig: Doc = { ...config, source };
      if (change.axis === "col") {
        nextConfig = {
          ...nextConfig,
          xAxisColumn: moveColumnLetter(change, config.xAxisColumn),
          series: Array.isArray(config.series)
            ? config.series.map((s) => (isObject(s) ? { ...s, column: moveColumnLetter(change, s.column) } : s))
            : config.series,
        };
      }
      moved = { ...moved, config: nextConfig };
    }
    return moved;
  });
  return out.length === 0 ? null : out;
}

/**
 * The sheet's documents after the change, by key; null removes the key. Keys this page
 * does not move are answered unchanged.
 */
export function moveSettings(change: StructuralChange, docs: ReadonlyMap<string, Json>, sheetId: string): Map<string, Json | null> {
  const out = new Map<string, Json | null>();
  for (const [key, doc] of docs) {
    switch (key) {
      case "merges":
        out.set(key, moveMerges(change, doc));
        break;
      case "cond_format":
      case "validation":
        out.set(key, moveRangeRules(change, doc));
        break;
      case "borders":
      case "comments":
      case "number_styles":
      case "text_styles":
      case "checkboxes":
        out.set(key, moveCellKeyed(change, doc));
        break;
      case "layout":
        out.set(key, moveLayout(change, doc));
        break;
      case "hidden_rows":
      case "hidden_cols":
        out.set(key, (key === "hidden_rows") === (change.axis === "row") ? nullIfEmpty(moveIndexKeyed(change, doc)) : doc);
        break;
      case "frozen":
        out.set(key, moveFrozen(change, doc));
        break;
      case "filter":
        out.set(key, moveFilter(change, doc));
        break;
      case "charts":
        out.set(key, moveCharts(change, doc, sheetId));
        break;
      default:
        out.set(key, doc);
    }
  }
  return out;
}
