// The picture of a template's first sheet, computed from its preview alone: column widths and
// row heights, computed values formatted as the sheet formats them, fills and text colours,
// conditional colours and data bars, check boxes, merges, borders and the floating charts.
// A fresh formula engine is used for every picture, so nothing is kept between pictures.
import { FormulaEngine, Workbook, addressOf, isArray, isError, isUncertain, parseAddress, showValue, type Value } from "../../../formula";
import type { TemplatePreview } from "../api";
import { formatValue, type NumberFormat } from "../page/cellFormat";
import { readDocument, type NumberStyle, type TextStyle } from "../settings/documents";

export const DEFAULT_COL_WIDTH = 100;
export const DEFAULT_ROW_HEIGHT = 28;
export const DEFAULT_FONT_SIZE = 12;
const WIDTH_LIMIT = 1000;
const CHART_WIDTH_LIMIT = 1600;
const MIN_WIDTH = 200;
const HEIGHT_RATIO = 0.6;
const MAX_ROWS = 400;
const SCAN_ROWS = 401;
const SCAN_COLS = 61;
const CHART_ROWS = 61;
const DEFAULT_BAR = "#638ec6";
export const SERIES_PALETTE = ["#0d9488", "#6366f1", "#f59e0b", "#e11d48", "#0ea5e9", "#8b5cf6", "#22c55e", "#ec4899", "#64748b", "#a16207"];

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
  readonly wrap: boolean;
  /** Width the text may use from x: the cell's, or more when it runs on over empty neighbours. */
  readonly clipWidth: number;
  readonly bar: { readonly ratio: number; readonly color: string } | null;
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

export interface ChartPanel {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
  readonly type: string;
  readonly title: string;
  readonly labels: string[];
  readonly series: { readonly values: number[]; readonly color: string }[];
  readonly sliceColors: string[];
}

export interface ThumbnailLayout {
  readonly width: number;
  readonly height: number;
  readonly colLines: number[];
  readonly rowLines: number[];
  readonly boxes: Box[];
  readonly lines: Line[];
  readonly charts: ChartPanel[];
}

type Json = Record<string, unknown>;
interface Rect {
  r1: number;
  r2: number;
  c1: number;
  c2: number;
}
interface Rule {
  range: Rect;
  op: string;
  threshold: unknown;
  threshold2: number | null;
  bgColor: string | null;
  fgColor: string | null;
  scaleMin: string | null;
  scaleMax: string | null;
  barColor: string | null;
}
interface FloatingChart {
  config: Json;
  row: number;
  col: number;
  dx: number;
  dy: number;
  width: number;
  height: number;
}

const isObject = (v: unknown): v is Json => typeof v === "object" && v !== null && !Array.isArray(v);
const isIndex = (v: unknown): v is number => Number.isInteger(v) && (v as number) >= 0;
const HEX = /^#?[0-9a-fA-F]{6}$/;
const hex = (v: unknown): string | null => (typeof v === "string" && HEX.test(v) ? (v.startsWith("#") ? v : `#${v}`) : null);
const strictHex = (v: unknown): string | null => (typeof v === "string" && /^#[0-9a-fA-F]{6}$/.test(v) ? v.toLowerCase() : null);
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const SPILLING = /\b(FILTER|SORT|SORTBY|UNIQUE|SEQUENCE|CHOOSECOLS|CHOOSEROWS|TAKE|DROP|VSTACK|HSTACK|TRANSPOSE|TEXTSPLIT|TOCOL|TOROW)\s*\(/i;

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
  const map = isObject(doc) ? doc[key] : null;
  if (!isObject(map)) return out;
  for (const [k, v] of Object.entries(map)) if (/^\d+$/.test(k) && typeof v === "number" && v > 0 && v < 2000) out.set(Number(k), v);
  return out;
}

const indexSet = (doc: unknown) => new Set(Object.keys((readDocument("hidden_rows", doc) as Json | null) ?? {}).map(Number));

/**
 * A template's day placeholders as a workbook made today holds them ("{{day:N}}": today moved
 * by N days, written for DATE()), so the thumbnail shows what a new workbook would.
 */
export function withDays(text: string, today = new Date()): string {
  return text.replace(/\{\{day:\+?(-?\d+)\}\}/g, (whole, n: string) => {
    if (whole.includes("+-")) return whole;
    const day = new Date(today.getFullYear(), today.getMonth(), today.getDate() + Number(n));
    return `${day.getFullYear()},${day.getMonth() + 1},${day.getDate()}`;
  });
}

/** Merged areas ordered corner to corner; single cells and areas overlapping an earlier one are dropped. */
function mergesOf(doc: unknown): Rect[] {
  const out: Rect[] = [];
  if (!Array.isArray(doc)) return out;
  for (const m of doc) {
    if (!isObject(m) || ![m.r1, m.r2, m.c1, m.c2].every(isIndex)) continue;
    const [r1, r2, c1, c2] = [m.r1, m.r2, m.c1, m.c2] as number[];
    const rect = { r1: Math.min(r1!, r2!), r2: Math.max(r1!, r2!), c1: Math.min(c1!, c2!), c2: Math.max(c1!, c2!) };
    if (rect.r1 === rect.r2 && rect.c1 === rect.c2) continue;
    if (out.some((o) => o.r1 <= rect.r2 && rect.r1 <= o.r2 && o.c1 <= rect.c2 && rect.c1 <= o.c2)) continue;
    out.push(rect);
  }
  return out;
}

function rulesOf(doc: unknown): Rule[] {
  if (!Array.isArray(doc)) return [];
  const out: Rule[] = [];
  for (const r of doc) {
    if (!isObject(r) || typeof r.op !== "string" || !isObject(r.range)) continue;
    const g = r.range;
    if (![g.r1, g.r2, g.c1, g.c2].every((v) => typeof v === "number" && Number.isFinite(v))) continue;
    const [r1, r2, c1, c2] = [g.r1, g.r2, g.c1, g.c2] as number[];
    out.push({
      range: { r1: Math.min(r1!, r2!), r2: Math.max(r1!, r2!), c1: Math.min(c1!, c2!), c2: Math.max(c1!, c2!) },
      op: r.op,
      threshold: typeof r.threshold === "number" || typeof r.threshold === "string" ? r.threshold : null,
      threshold2: typeof r.threshold2 === "number" ? r.threshold2 : null,
      bgColor: hex(r.bgColor),
      fgColor: hex(r.fgColor),
      scaleMin: hex(r.scaleMin),
      scaleMax: hex(r.scaleMax),
      barColor: hex(r.barColor),
    });
  }
  return out;
}

function cellKeyedTrue(doc: unknown): Set<string> {
  const out = new Set<string>();
  if (!isObject(doc)) return out;
  for (const [k, v] of Object.entries(doc)) if (/^\d+,\d+$/.test(k) && v === true) out.add(k);
  return out;
}

/** The floating charts as the page reads them: valid entries only, sizes kept in their bounds. */
function chartsOf(doc: unknown): FloatingChart[] {
  if (!Array.isArray(doc)) return [];
  const out: FloatingChart[] = [];
  const ids = new Set<string>();
  for (const c of doc) {
    if (out.length === 50) break;
    if (!isObject(c) || typeof c.id !== "string" || c.id.length < 1 || c.id.length > 64 || ids.has(c.id)) continue;
    const config = c.config;
    if (!isObject(config) || !["bar", "line", "pie", "donut", "area", "scatter"].includes(config.type as string)) continue;
    if (!isObject(config.source) || typeof config.source.sheetId !== "string" || typeof config.source.range !== "string") continue;
    const anchor = c.anchor;
    if (!isObject(anchor) || typeof anchor.row !== "number" || typeof anchor.col !== "number" || anchor.row < 0 || anchor.col < 0) continue;
    if (typeof c.width !== "number" || typeof c.height !== "number") continue;
    const offset = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? clamp(Math.round(v), 0, 4000) : 0);
    ids.add(c.id);
    out.push({
      config,
      row: Math.round(anchor.row),
      col: Math.round(anchor.col),
      dx: offset(anchor.dx),
      dy: offset(anchor.dy),
      width: clamp(Math.round(c.width), 160, 4000),
      height: clamp(Math.round(c.height), 110, 4000),
    });
  }
  return out;
}

/** The sheet's text or number styles as the page reads them. */
const cellStyles = <T>(key: "text_styles" | "number_styles", doc: unknown) => (readDocument(key, doc) as Record<string, T> | null) ?? {};

/** A number after the first comma is read as a point, else the text. */
function literal(text: string): Value {
  const n = Number(text.replace(",", "."));
  return text.trim() !== "" && Number.isFinite(n) ? n : text;
}

const FORMATS: readonly string[] = ["general", "number", "currency", "percent", "date"] satisfies NumberFormat[];

/** A picture shows nothing for no value, an error or an array; anything else as the grid shows it. */
function shownText(value: Value, format: string | null, style: NumberStyle | null, language: string): string {
  if (value === null || isError(value) || isArray(value)) return "";
  return formatValue(value, format !== null && FORMATS.includes(format) ? (format as NumberFormat) : null, style, language);
}

function mix(a: string, b: string, t: number): string {
  const channel = (s: string, i: number) => parseInt(s.slice(1 + 2 * i, 3 + 2 * i), 16);
  const out = [0, 1, 2].map((i) => clamp(Math.round(channel(a, i) + (channel(b, i) - channel(a, i)) * t), 0, 255));
  return `#${out.map((v) => v.toString(16).padStart(2, "0")).join("")}`;
}

const numeric = (v: Value): number | null => (typeof v === "number" && Number.isFinite(v) ? v : isUncertain(v) ? v.value : null);

export function thumbnailLayout(preview: TemplatePreview, language: string, widthLimit = WIDTH_LIMIT, heightRatio = HEIGHT_RATIO): ThumbnailLayout {
  const settings = settingsOf(preview);
  const colWidths = sizes(settings.get("layout"), "colWidths");
  const rowHeights = sizes(settings.get("layout"), "rowHeights");
  const hiddenRows = indexSet(settings.get("hidden_rows"));
  const hiddenCols = indexSet(settings.get("hidden_cols"));
  const merges = mergesOf(settings.get("merges"));
  const rules = rulesOf(settings.get("cond_format"));
  const checkboxes = cellKeyedTrue(settings.get("checkboxes"));
  const borders = (readDocument("borders", settings.get("borders")) as Record<string, Json> | null) ?? {};
  const textStyles = cellStyles<TextStyle>("text_styles", settings.get("text_styles"));
  const numberStyles = cellStyles<NumberStyle>("number_styles", settings.get("number_styles"));
  const floating = chartsOf(settings.get("charts"));

  const texts = new Map<string, string>();
  for (const c of preview.sheet.cells) {
    const p = parseAddress(c.address);
    if (p) texts.set(addressOf(p.row, p.col), withDays(c.value));
  }
  const meta = new Map<string, (typeof preview.sheet.metadata)[number]>();
  for (const m of preview.sheet.metadata) {
    const p = parseAddress(m.address);
    if (p) meta.set(addressOf(p.row, p.col), m);
  }

  const colW = (c: number) => (hiddenCols.has(c) ? 0 : (colWidths.get(c) ?? DEFAULT_COL_WIDTH));
  const rowH = (r: number) => (hiddenRows.has(r) ? 0 : (rowHeights.get(r) ?? DEFAULT_ROW_HEIGHT));

  let lastCol = 0;
  for (const a of [...texts.keys(), ...meta.keys()]) lastCol = Math.max(lastCol, parseAddress(a)!.col);
  for (const m of merges) lastCol = Math.max(lastCol, m.c2);
  let limit = widthLimit;
  for (const chart of floating) {
    let left = chart.dx;
    for (let c = 0; c < chart.col; c++) left += colW(c);
    if (left < widthLimit + 200) {
      limit = Math.min(CHART_WIDTH_LIMIT, Math.max(limit, left + chart.width + 12));
      lastCol = Math.max(lastCol, chart.col + Math.ceil(chart.width / DEFAULT_COL_WIDTH) + 1);
    }
  }

  const colX: number[] = [];
  let x = 0;
  for (let c = 0; c <= lastCol && x < limit; c++) {
    colX.push(x);
    x += colW(c);
  }
  const width = Math.min(limit, Math.max(MIN_WIDTH, x));
  const height = Math.round(width * heightRatio);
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
      if (p) cells.push([addressOf(p.row, p.col), withDays(c.value)]);
    }
    book.loadCells(`preview-${i}-${o.name}`, cells);
  });
  const spills = [...texts.values()].some((t) => t.startsWith("=") && SPILLING.test(t));
  const values = new Map<string, Value>();
  const valueOf = (address: string): Value => {
    const known = values.get(address);
    if (known !== undefined) return known;
    const text = texts.get(address);
    let v: Value = null;
    if (text === undefined ? spills : text.startsWith("=")) {
      try {
        const got = book.value(first, address);
        v = isArray(got) ? (got.values[0] ?? null) : got;
      } catch {
        v = null;
      }
    } else if (text !== undefined) v = literal(text);
    values.set(address, v);
    return v;
  };
  const shown = (r: number, c: number) => {
    const address = addressOf(r, c);
    const m = meta.get(address);
    return shownText(valueOf(address), m?.number_format ?? null, numberStyles[`${r},${c}`] ?? null, language);
  };

  // The smallest and largest numbers of a rule's range, scanned once per rule within the caps.
  const extremes = new Map<Rule, { lo: number; hi: number } | null>();
  const extremesOf = (rule: Rule) => {
    if (extremes.has(rule)) return extremes.get(rule)!;
    let lo = Infinity;
    let hi = -Infinity;
    const { r1, c1 } = rule.range;
    const r2 = Math.min(rule.range.r2, r1 + SCAN_ROWS - 1);
    const c2 = Math.min(rule.range.c2, c1 + SCAN_COLS - 1);
    for (let r = r1; r <= r2; r++)
      for (let c = c1; c <= c2; c++) {
        const n = numeric(valueOf(addressOf(r, c)));
        if (n === null) continue;
        lo = Math.min(lo, n);
        hi = Math.max(hi, n);
      }
    const found = lo <= hi ? { lo, hi } : null;
    extremes.set(rule, found);
    return found;
  };
  const inRange = (rule: Rule, r: number, c: number) => r >= rule.range.r1 && r <= rule.range.r2 && c >= rule.range.c1 && c <= rule.range.c2;

  const conditional = (r: number, c: number, value: Value) => {
    let bar: Box["bar"] = null;
    let fill: string | null = null;
    let color: string | null = null;
    const n = numeric(value);
    const barRule = rules.find((rule) => rule.op === "data_bar" && inRange(rule, r, c));
    if (barRule && n !== null) {
      const found = extremesOf(barRule);
      if (found) {
        const lo = Math.min(0, found.lo);
        const hi = Math.max(0, found.hi);
        if (hi !== lo) bar = { ratio: clamp((n - lo) / (hi - lo), 0, 1), color: barRule.barColor ?? DEFAULT_BAR };
      }
    }
    for (const rule of rules) {
      if (rule.op === "data_bar" || !inRange(rule, r, c)) continue;
      if (rule.op === "color_scale") {
        if (n === null) continue;
        const found = extremesOf(rule);
        if (!found || !Number.isFinite(found.lo) || !Number.isFinite(found.hi) || found.lo === found.hi) continue;
        return { bar, fill: mix(rule.scaleMin ?? "#fee2e2", rule.scaleMax ?? "#bbf7d0", (n - found.lo) / (found.hi - found.lo)), color: null };
      }
      const t = rule.threshold;
      const tn = typeof t === "number" ? t : typeof t === "string" && t.trim() !== "" ? Number(t) : NaN;
      let hit = false;
      switch (rule.op) {
        case "gt":
          hit = n !== null && n > tn;
          break;
        case "gte":
          hit = n !== null && n >= tn;
          break;
        case "lt":
          hit = n !== null && n < tn;
          break;
        case "lte":
          hit = n !== null && n <= tn;
          break;
        case "between":
          hit = n !== null && rule.threshold2 !== null && n >= Math.min(tn, rule.threshold2) && n <= Math.max(tn, rule.threshold2);
          break;
        case "eq":
          hit = showValue(value) === String(t ?? "");
          break;
        case "neq":
          hit = showValue(value) !== String(t ?? "");
          break;
        case "contains":
          hit = typeof t === "string" && showValue(value).toLowerCase().includes(t.toLowerCase());
          break;
      }
      if (hit) {
        fill = rule.bgColor;
        color = rule.fgColor;
        break;
      }
    }
    return { bar, fill, color };
  };

  const covered = new Set<string>();
  const mergeAt = new Map<string, Rect>();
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
      const text = shown(r, c);
      const key = `${r},${c}`;
      const checkbox = checkboxes.has(key) ? { checked: showValue(value).toUpperCase() === "TRUE" } : null;
      const rule = conditional(r, c, value);
      const fill = rule.fill ?? m?.bg_color_hex ?? null;
      let color = rule.color ?? m?.color_hex ?? null;
      if (rule.fill !== null && rule.color === null) color = m?.color_hex ?? "#0f172a";
      if (color !== null && fill === null && color.toLowerCase() === "#ffffff") color = null;
      const style = textStyles[key];
      const wrap = style?.wrap === true || text.includes("\n");
      if (fill !== null || text !== "" || checkbox !== null || rule.bar !== null) {
        const numberLike = typeof value === "number" || isUncertain(value);
        const align = (m?.text_align as Box["align"] | null) ?? (numberLike ? "right" : "left");
        let clipWidth = w;
        if (align === "left" && !wrap && text !== "" && !merge && !checkbox) {
          for (let cc = c + 1; cc < colX.length; cc++) {
            const next = addressOf(r, cc);
            if (covered.has(next) || mergeAt.has(next) || checkboxes.has(`${r},${cc}`) || shown(r, cc) !== "") break;
            clipWidth += colW(cc);
          }
        }
        boxes.push({
          x: colX[c]!,
          y: rowY[r]!,
          w,
          h,
          fill,
          color,
          text: checkbox ? "" : text,
          align,
          bold: m?.font_weight === "bold",
          italic: m?.font_style === "italic",
          size: style?.size ?? DEFAULT_FONT_SIZE,
          wrap,
          clipWidth,
          bar: rule.bar,
          checkbox,
        });
      }
      const sides = borders[key];
      if (sides) {
        const x0 = colX[c]!;
        const y0 = rowY[r]!;
        const segment = (side: string, x1: number, y1: number, x2: number, y2: number) => {
          const s = sides[side];
          if (s === undefined) return;
          const style = s === true ? "thin" : ((s as Json).style as string);
          lines.push({ x1, y1, x2, y2, width: style === "thick" ? 3 : style === "medium" ? 2 : 1, color: s === true ? null : strictHex((s as Json).color) });
        };
        segment("top", x0, y0, x0 + w, y0);
        segment("bottom", x0, y0 + h, x0 + w, y0 + h);
        segment("left", x0, y0, x0, y0 + h);
        segment("right", x0 + w, y0, x0 + w, y0 + h);
      }
    }
  }

  const charts: ChartPanel[] = [];
  for (const chart of floating) {
    let cx = chart.dx;
    for (let c = 0; c < chart.col; c++) cx += colW(c);
    let cy = chart.dy;
    for (let r = 0; r < chart.row; r++) cy += rowH(r);
    if (cx >= width || cy >= height) continue;
    const config = chart.config;
    const source = config.source as Json;
    const type = config.type as string;
    const title = typeof config.title === "string" ? config.title : "";
    const seriesDefs = Array.isArray(config.series) ? (config.series as unknown[]).filter(isObject) : [];
    const labels: string[] = [];
    const series = seriesDefs.map((s, i) => ({ values: [] as number[], color: strictHex(s.color) ?? SERIES_PALETTE[i % SERIES_PALETTE.length]! }));
    const range = /^([A-Za-z]+)(\d+):([A-Za-z]+)(\d+)$/.exec(source.range as string);
    const xCol = typeof config.xAxisColumn === "string" ? parseAddress(`${config.xAxisColumn}1`)?.col : undefined;
    if (range && source.sheetId === "{{sheet:0}}" && xCol !== undefined) {
      const r1 = Number(range[2]) - 1 + (source.hasHeaderRow === true ? 1 : 0);
      const r2 = Math.min(Number(range[4]) - 1, r1 + CHART_ROWS - 1);
      const seriesCols = seriesDefs.map((s) => (typeof s.column === "string" ? parseAddress(`${s.column}1`)?.col : undefined));
      for (let r = r1; r <= r2; r++) {
        labels.push(showValue(valueOf(addressOf(r, xCol))));
        seriesCols.forEach((col, i) => series[i]!.values.push(col === undefined ? 0 : (numeric(valueOf(addressOf(r, col))) ?? 0)));
      }
    } else series.length = 0;
    const sliceSource = isObject(config.sliceColors) ? config.sliceColors : {};
    const sliceColors = labels.map((label, i) => strictHex(sliceSource[label]) ?? SERIES_PALETTE[i % SERIES_PALETTE.length]!);
    charts.push({ x: cx, y: cy, w: chart.width, h: chart.height, type, title, labels, series, sliceColors });
  }

  return { width, height, colLines: colX.slice(1).filter((v) => v < width), rowLines: rowY.slice(1).filter((v) => v < height), boxes, lines, charts };
}

/** The lines of a wrapped text: broken at spaces to fit the width, and at every line break. */
export function wrapLines(text: string, width: number, size: number): string[] {
  const perLine = Math.max(4, Math.floor((width - 10) / (0.52 * size)));
  const out: string[] = [];
  for (const paragraph of text.split("\n")) {
    let line = "";
    for (const word of paragraph.split(" ")) {
      if (line === "") line = word;
      else if (line.length + 1 + word.length <= perLine) line += ` ${word}`;
      else {
        out.push(line);
        line = word;
      }
    }
    out.push(line);
  }
  return out;
}

