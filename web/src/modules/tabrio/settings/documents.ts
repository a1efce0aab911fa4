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

/** Rows and columns, 0-based and inclusive. */
export interface Rect {
  r1: number;
  r2: number;
  c1: number;
  c2: number;
}

export type BorderSide = true | { readonly style: "thin" | "medium" | "thick"; readonly color?: string };
export type CellBorders = Partial<Record<"top" | "bottom" | "left" | "right", BorderSide>>;
export interface NumberStyle {
  readonly decimals?: number;
  readonly thousands?: false;
  readonly currency?: string;
  readonly date?: string;
}
export interface TextStyle {
  readonly wrap?: true;
  readonly size?: number;
}
export interface Layout {
  readonly colWidths: Record<string, number>;
  readonly rowHeights: Record<string, number>;
}
export interface Frozen {
  readonly rows: number;
  readonly cols: number;
}
export type FilterOp = (typeof FILTER_OPS)[number];
export interface FilterColumn {
  readonly excluded?: readonly string[];
  readonly condition?: { readonly op: FilterOp; readonly value?: string; readonly value2?: string };
}
export interface SheetFilter {
  readonly range: Rect;
  readonly columns: Readonly<Record<string, FilterColumn>>;
}
export type CondOp = "gt" | "gte" | "lt" | "lte" | "eq" | "neq" | "between" | "contains" | "color_scale" | "data_bar";
export interface CondRule {
  readonly id: string;
  readonly range: Rect;
  readonly op: CondOp;
  readonly threshold?: string | number;
  readonly threshold2?: number;
  readonly bgColor?: string;
  readonly fgColor?: string;
  readonly scaleMin?: string;
  readonly scaleMax?: string;
  readonly barColor?: string;
}
export interface ValidationRule {
  readonly id: string;
  readonly range: Rect;
  readonly type: "list" | "number" | "date" | "textLength";
  readonly mode: "warn" | "reject";
  readonly values?: readonly string[];
  readonly min?: number;
  readonly max?: number;
}
export type ChartType = "bar" | "line" | "pie" | "donut" | "area" | "scatter";
export interface ChartConfig {
  readonly type: ChartType;
  readonly source: { readonly sheetId: string; readonly range: string; readonly hasHeaderRow: boolean };
  readonly xAxisColumn: string;
  readonly series: readonly { readonly column: string; readonly label: string; readonly color?: string }[];
  readonly title?: string;
  readonly showLegend: boolean;
  readonly showGrid: boolean;
  readonly colorScheme: "default" | "pastel" | "monochrome";
  readonly sliceColors?: Readonly<Record<string, string>>;
}
export interface FloatingChart {
  readonly id: string;
  readonly config: ChartConfig;
  readonly anchor: { readonly row: number; readonly col: number; readonly dx: number; readonly dy: number };
  readonly width: number;
  readonly height: number;
}

function rect(v: Json): Rect | null {
  if (!isObject(v) || ![v.r1, v.r2, v.c1, v.c2].every(isIndex)) return null;
  const [r1, r2, c1, c2] = [v.r1, v.r2, v.c1, v.c2] as number[];
  return { r1: Math.min(r1!, r2!), r2: Math.max(r1!, r2!), c1: Math.min(c1!, c2!), c2: Math.max(c1!, c2!) };
}

/** A rectangle whose corners already come in order; a reversed one is not a rectangle here. */
function orderedRect(v: Json): Rect | null {
  const r = rect(v);
  return r && isObject(v) && r.r1 === v.r1 && r.c1 === v.c1 ? r : null;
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

const CHART_TYPES = ["bar", "line", "pie", "donut", "area", "scatter"];
const COLOR_SCHEMES = ["default", "pastel", "monochrome"];
const COLUMN = /^[A-Z]{1,3}$/;
const A1_RANGE = /^\$?[A-Z]{1,3}\$?[1-9]\d{0,6}:\$?[A-Z]{1,3}\$?[1-9]\d{0,6}$/;

function chartConfig(v: Json): Doc | null {
  if (!isObject(v) || !CHART_TYPES.includes(v.type as string)) return null;
  const source = v.source;
  if (!isObject(source) || typeof source.sheetId !== "string" || source.sheetId === "" || typeof source.range !== "string" || !A1_RANGE.test(source.range)) return null;
  const series: Doc[] = [];
  for (const s of Array.isArray(v.series) ? v.series : []) {
    if (!isObject(s) || typeof s.column !== "string" || !COLUMN.test(s.column)) continue;
    const one: Doc = { column: s.column, label: typeof s.label === "string" ? s.label : s.column };
    if (typeof s.color === "string" && HEX6.test(s.color)) one.color = s.color.toLowerCase();
    series.push(one);
  }
  const out: Doc = {
    type: v.type,
    source: { sheetId: source.sheetId, range: source.range, hasHeaderRow: source.hasHeaderRow !== false },
    xAxisColumn: typeof v.xAxisColumn === "string" && COLUMN.test(v.xAxisColumn) ? v.xAxisColumn : source.range.replace(/\$/g, "").match(/^[A-Z]+/)![0],
    series,
    showLegend: v.showLegend !== false,
    showGrid: v.showGrid !== false,
    colorScheme: COLOR_SCHEMES.includes(v.colorScheme as string) ? v.colorScheme : "default",
  };
  if (typeof v.title === "string" && v.title.trim() !== "") out.title = v.title;
  if (isObject(v.sliceColors)) {
    const slices: Doc = {};
    for (const [k, c] of Object.entries(v.sliceColors)) if (typeof c === "string" && HEX6.test(c)) slices[k] = c.toLowerCase();
    if (Object.keys(slices).length > 0) out.sliceColors = slices;
  }
  return out;
}

function charts(doc: Json): Json[] | null {
  if (!Array.isArray(doc)) return null;
  const seen = new Set<string>();
  const out: Json[] = [];
  for (const c of doc) {
    if (out.length === 50) break;
    if (!isObject(c) || typeof c.id !== "string" || c.id === "" || c.id.length > 64 || seen.has(c.id)) continue;
    if (!isObject(c.anchor) || !isIndex(c.anchor.row) || !isIndex(c.anchor.col)) continue;
    const config = chartConfig(c.config);
    if (!config) continue;
    seen.add(c.id);
    out.push({
      id: c.id,
      config,
      anchor: { row: c.anchor.row, col: c.anchor.col, dx: clamp(c.anchor.dx, 0, 4000, 0), dy: clamp(c.anchor.dy, 0, 4000, 0) },
      width: clamp(c.width, 160, 4000, 480),
      height: clamp(c.height, 110, 4000, 300),
    });
  }
  return out.length === 0 ? null : out;
}

const COND_OPS = ["gt", "gte", "lt", "lte", "eq", "neq", "between", "contains", "color_scale", "data_bar"];
const VALIDATION_TYPES = ["list", "number", "date", "textLength"];
const COND_COLORS = ["bgColor", "fgColor", "scaleMin", "scaleMax", "barColor"];
const isFiniteNumber = (v: Json): v is number => typeof v === "number" && Number.isFinite(v);

/** Rule colours are six hexadecimal digits; the templates' "#rrggbb" form is taken without its sign. */
function ruleColor(v: Json): string | null {
  if (typeof v !== "string") return null;
  const m = /^#?([0-9a-fA-F]{6})$/.exec(v);
  return m ? m[1]! : null;
}

function condRule(r: Doc, range: Rect): Doc {
  const out: Doc = { id: r.id, range, op: r.op };
  if (typeof r.threshold === "string" || isFiniteNumber(r.threshold)) out.threshold = r.threshold;
  if (isFiniteNumber(r.threshold2)) out.threshold2 = r.threshold2;
  for (const key of COND_COLORS) {
    const color = ruleColor(r[key]);
    if (color !== null) out[key] = color;
  }
  return out;
}

function validationRule(r: Doc, range: Rect): Doc {
  const out: Doc = { id: r.id, range, type: r.type, mode: r.mode === "warn" ? "warn" : "reject" };
  if (Array.isArray(r.values)) out.values = r.values.filter((v): v is string => typeof v === "string");
  if (isFiniteNumber(r.min)) out.min = r.min;
  if (isFiniteNumber(r.max)) out.max = r.max;
  return out;
}

function rangeRules(doc: Json, field: "op" | "type"): Json[] | null {
  if (!Array.isArray(doc)) return null;
  const allowed = field === "op" ? COND_OPS : VALIDATION_TYPES;
  const out: Json[] = [];
  for (const r of doc) {
    if (!isObject(r) || typeof r.id !== "string" || !allowed.includes(r[field] as string)) continue;
    const range = rect(r.range);
    if (range) out.push(field === "op" ? condRule(r, range) : validationRule(r, range));
  }
  return out.length === 0 ? null : out;
}

export const FILTER_OPS = ["contains", "notContains", "equals", "notEquals", "startsWith", "endsWith", "gt", "gte", "lt", "lte", "between", "empty", "notEmpty"] as const;

function filterColumn(v: Json): Doc | null {
  if (!isObject(v)) return null;
  const out: Doc = {};
  if (Array.isArray(v.excluded)) {
    const excluded = v.excluded.filter((t): t is string => typeof t === "string");
    if (excluded.length > 0) out.excluded = excluded;
  }
  const c = v.condition;
  if (isObject(c) && (FILTER_OPS as readonly string[]).includes(c.op as string)) {
    const condition: Doc = { op: c.op };
    if (typeof c.value === "string") condition.value = c.value;
    if (typeof c.value2 === "string") condition.value2 = c.value2;
    out.condition = condition;
  }
  return nonEmpty(out);
}

function filter(doc: Json): Doc | null {
  if (!isObject(doc)) return null;
  const range = orderedRect(doc.range);
  if (!range) return null;
  const columns: Doc = {};
  if (isObject(doc.columns))
    for (const [k, v] of Object.entries(doc.columns)) {
      const read = INDEX_KEY.test(k) ? filterColumn(v) : null;
      if (read !== null) columns[k] = read;
    }
  return { range, columns };
}

/** "B3", "$b$3" and the like as "B3"; null for anything else. */
export function plainAddress(v: Json): string | null {
  if (typeof v !== "string") return null;
  const a = v.replace(/\$/g, "").toUpperCase();
  return /^[A-Z]{1,3}[1-9]\d{0,6}$/.test(a) ? a : null;
}

function addressList(v: Json): string[] {
  const out: string[] = [];
  for (const a of Array.isArray(v) ? v : []) {
    const read = plainAddress(a);
    if (read !== null && !out.includes(read) && out.length < 12) out.push(read);
  }
  return out;
}

function scenarios(doc: Json): Doc | null {
  if (!isObject(doc)) return null;
  const inputs = addressList(doc.inputs);
  const outputs = addressList(doc.outputs);
  const list: Doc[] = [];
  for (const s of Array.isArray(doc.scenarios) ? doc.scenarios : []) {
    if (list.length === 6) break;
    if (!isObject(s) || typeof s.id !== "string" || s.id === "" || list.some((o) => o.id === s.id)) continue;
    const values: Doc = {};
    if (isObject(s.values))
      for (const [k, v] of Object.entries(s.values)) {
        const address = plainAddress(k);
        if (address !== null && isFiniteNumber(v)) values[address] = v;
      }
    list.push({ id: s.id, name: typeof s.name === "string" ? [...s.name].slice(0, 40).join("") : "", values });
  }
  return inputs.length + outputs.length + list.length === 0 ? null : { inputs, outputs, scenarios: list };
}

function pivot(doc: Json): Doc | null {
  if (!isObject(doc) || doc.version !== 1 || !isObject(doc.layout)) return null;
  const l = doc.layout;
  if (!Array.isArray(l.rows) || !Array.isArray(l.cols) || !Array.isArray(l.values)) return null;
  const calcs: Doc[] = [];
  for (const c of Array.isArray(l.calcs) ? l.calcs : [])
    if (isObject(c) && typeof c.name === "string" && typeof c.formula === "string") calcs.push({ name: c.name, formula: c.formula, percent: c.percent === true });
  return {
    version: 1,
    sourceSheetId: typeof doc.sourceSheetId === "string" ? doc.sourceSheetId : null,
    range: typeof doc.range === "string" ? doc.range : null,
    layout: {
      rows: l.rows,
      cols: l.cols,
      values: l.values,
      filters: Array.isArray(l.filters) ? l.filters : [],
      excluded: isObject(l.excluded) ? l.excluded : {},
      sort: isObject(l.sort) ? l.sort : {},
      grandTotalRow: l.grandTotalRow !== false,
      grandTotalCol: l.grandTotalCol !== false,
      subtotals: l.subtotals !== false,
      calcs,
    },
  };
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
      return rangeRules(doc, "op");
    case "validation":
      return rangeRules(doc, "type");
    case "filter":
      return filter(doc);
    case "scenarios":
      return scenarios(doc);
    case "pivot":
      return pivot(doc);
    default:
      return doc;
  }
}
