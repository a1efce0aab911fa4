// The readers of the sheet settings documents: each keeps what fits its document's form and
// drops the rest, so a damaged document degrades to what is still valid. A document that
// reads as empty is answered as null.
type Json = unknown;
type Doc = Record<string, Json>;

const isObject = (v: Json): v is Doc => typeof v === "object" && v !== null && !Array.isArray(v);
const isIndex = (v: Json): v is number => Number.isInteger(v) && (v as number) >= 0;
const CELL_KEY = /^\d{1,7},\d{1,5}$/;
const INDEX_KEY = /^\d{1,7}$/;
const HEX6 = /^#[0-9a-fA-F]{6}$/;

const nonEmpty = <T extends object>(d: T): T | null => (Object.keys(d).length === 0 ? null : d);

function cellKeyed(doc: Json, readEntry: (v: Json) => Json | null): Doc | null {
  if (!isObject(doc)) return null;
  const out: Doc = {};
  for (const [k, v] of Object.entries(doc)) {
    if (!CELL_KEY.test(k)) continue;
    const read = readEntry(v);
    if (read !== null) out[k] = read;
  }
  return nonEmpty(out);
}

function borderSide(v: Json): Json | null {
  if (v === true) return true;
  if (!isObject(v) || !["thin", "medium", "thick"].includes(v.style as string)) return null;
  const color = typeof v.color === "string" && HEX6.test(v.color) ? v.color.toLowerCase() : undefined;
  if (v.style === "thin" && color === undefined) return true;
  return color === undefined ? { style: v.style } : { style: v.style, color };
}

function borders(v: Json): Json | null {
  if (!isObject(v)) return null;
  const out: Doc = {};
  for (const side of ["top", "bottom", "left", "right"]) {
    const read = borderSide(v[side]);
    if (read !== null) out[side] = read;
  }
  return nonEmpty(out);
}

const CURRENCIES = ["EUR", "USD", "GBP", "CHF", "CAD", "JPY"];
const DATE_FORMS = ["short", "medium", "long", "iso", "datetime", "time"];

function numberStyle(v: Json): Json | null {
  if (!isObject(v)) return null;
  const out: Doc = {};
  if (Number.isInteger(v.decimals) && (v.decimals as number) >= 0 && (v.decimals as number) <= 10) out.decimals = v.decimals;
  if (v.thousands === false) out.thousands = false;
  if (CURRENCIES.includes(v.currency as string)) out.currency = v.currency;
  if (DATE_FORMS.includes(v.date as string)) out.date = v.date;
  return nonEmpty(out);
}

function textStyle(v: Json): Json | null {
  if (!isObject(v)) return null;
  const out: Doc = {};
  if (v.wrap === true) out.wrap = true;
  if (Number.isInteger(v.size) && (v.size as number) >= 6 && (v.size as number) <= 36 && v.size !== 12) out.size = v.size;
  return nonEmpty(out);
}

function indexKeyedTrue(doc: Json): Doc | null {
  if (!isObject(doc)) return null;
  const out: Doc = {};
  for (const [k, v] of Object.entries(doc)) if (INDEX_KEY.test(k) && v === true) out[k] = true;
  return nonEmpty(out);
}

function sizes(doc: Json): Doc {
  const out: Doc = {};
  if (!isObject(doc)) return out;
  for (const [k, v] of Object.entries(doc)) if (/^\d+$/.test(k) && typeof v === "number" && Number.isFinite(v)) out[k] = v;
  return out;
}

function layout(doc: Json): Doc | null {
  if (!isObject(doc)) return null;
  const colWidths = sizes(doc.colWidths);
  const rowHeights = sizes(doc.rowHeights);
  return Object.keys(colWidths).length + Object.keys(rowHeights).length === 0 ? null : { colWidths, rowHeights };
}

function frozen(doc: Json): Doc | null {
  if (!isObject(doc)) return null;
  const count = (v: Json, cap: number) => (Number.isInteger(v) && (v as number) > 0 ? Math.min(v as number, cap) : 0);
  const rows = count(doc.rows, 20);
  const cols = count(doc.cols, 10);
  return rows === 0 && cols === 0 ? null : { rows, cols };
}

interface Rect {
  r1: number;
  r2: number;
  c1: number;
  c2: number;
}

function rect(v: Json): Rect | null {
  if (!isObject(v) || ![v.r1, v.r2, v.c1, v.c2].every(isIndex)) return null;
  const [r1, r2, c1, c2] = [v.r1, v.r2, v.c1, v.c2] as number[];
  return { r1: Math.min(r1!, r2!), r2: Math.max(r1!, r2!), c1: Math.min(c1!, c2!), c2: Math.max(c1!, c2!) };
}

const overlaps = (a: Rect, b: Rect) => a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2;

function merges(doc: Json): Rect[] | null {
  if (!Array.isArray(doc)) return null;
  const out: Rect[] = [];
  for (const v of doc) {
    const r = rect(v);
    if (!r || (r.r1 === r.r2 && r.c1 === r.c2) || out.some((o) => overlaps(o, r))) continue;
    out.push(r);
  }
  return out.length === 0 ? null : out;
}

const clamp = (v: Json, lo: number, hi: number, fallback: number) =>
  typeof v === "number" && Number.isFinite(v) ? Math.min(hi, Math.max(lo, Math.round(v))) : fallback;

function charts(doc: Json): Json[] | null {
  if (!Array.isArray(doc)) return null;
  const seen = new Set<string>();
  const out: Json[] = [];
  for (const c of doc) {
    if (out.length === 50) break;
    if (!isObject(c) || typeof c.id !== "string" || c.id === "" || c.id.length > 64 || seen.has(c.id)) continue;
    if (!isObject(c.anchor) || !isIndex(c.anchor.row) || !isIndex(c.anchor.col) || !isObject(c.config)) continue;
    seen.add(c.id);
    out.push({
      ...c,
      anchor: { row: c.anchor.row, col: c.anchor.col, dx: clamp(c.anchor.dx, 0, 4000, 0), dy: clamp(c.anchor.dy, 0, 4000, 0) },
      width: clamp(c.width, 160, 4000, 480),
      height: clamp(c.height, 110, 4000, 300),
    });
  }
  return out.length === 0 ? null : out;
}

function rangeRules(doc: Json, ops: readonly string[], field: "op" | "type"): Json[] | null {
  if (!Array.isArray(doc)) return null;
  const out: Json[] = [];
  for (const r of doc) {
    if (!isObject(r) || typeof r.id !== "string" || !ops.includes(r[field] as string)) continue;
    const range = rect(r.range);
    if (range) out.push({ ...r, range, ...(field === "type" ? { mode: r.mode === "warn" ? "warn" : "reject" } : {}) });
  }
  return out.length === 0 ? null : out;
}

const COND_OPS = ["gt", "gte", "lt", "lte", "eq", "neq", "between", "contains", "color_scale", "data_bar"];
const VALIDATION_TYPES = ["list", "number", "date", "textLength"];

function filter(doc: Json): Doc | null {
  if (!isObject(doc)) return null;
  const range = rect(doc.range);
  if (!range) return null;
  return { range, columns: isObject(doc.columns) ? doc.columns : {} };
}

/** The document of a sheet settings key as the page reads it; null when nothing of it is valid. */
export function readDocument(key: string, doc: Json): Json | null {
  switch (key) {
    case "borders":
      return cellKeyed(doc, borders);
    case "number_styles":
      return cellKeyed(doc, numberStyle);
    case "text_styles":
      return cellKeyed(doc, textStyle);
    case "comments":
      return cellKeyed(doc, (v) => (typeof v === "string" && v.trim() !== "" ? v : null));
    case "checkboxes":
      return cellKeyed(doc, (v) => (v === true ? true : null));
    case "hidden_rows":
    case "hidden_cols":
      return indexKeyedTrue(doc);
    case "layout":
      return layout(doc);
    case "frozen":
      return frozen(doc);
    case "merges":
      return merges(doc);
    case "charts":
      return charts(doc);
    case "cond_format":
      return rangeRules(doc, COND_OPS, "op");
    case "validation":
      return rangeRules(doc, VALIDATION_TYPES, "type");
    case "filter":
      return filter(doc);
    default:
      return doc;
  }
}
