// The sheet's rules applied to values: the look a conditional format gives a cell (fill and
// text colours, a colour scale, a data bar), the rows a filter hides, and what a validation
// rule says of a typed text. Pure, over functions that read the sheet's values.
import { type Value, isArray, isError, showValue } from "../../../formula";
import { readDateTime } from "../../../formula/text-forms";
import type { CondRule, FilterColumn, Rect, SheetFilter, ValidationRule } from "../settings/documents";

export type ValueAt = (row: number, col: number) => Value;

export interface Extent {
  readonly rows: number;
  readonly cols: number;
}

const within = (r: Rect, row: number, col: number) => row >= r.r1 && row <= r.r2 && col >= r.c1 && col <= r.c2;

const numberOf = (v: Value): number | null => {
  if (typeof v === "number") return Number.isFinite(v) ? v : null;
  if (typeof v === "object" && v !== null && !isError(v) && !isArray(v) && v.kind === "uncertain") return v.value;
  return null;
};

const textOf = (v: Value) => (isError(v) ? "" : showValue(v));

/** A conditional rule with the smallest and largest number of its range (for scales and bars). */
export interface PreparedRule {
  readonly rule: CondRule;
  readonly min: number;
  readonly max: number;
}

/** Reads each rule's numbers once; the range is cut to the used part of the sheet. */
export function prepareRules(rules: readonly CondRule[], valueAt: ValueAt, extent: Extent): PreparedRule[] {
  return rules.map((rule) => {
    let min = Infinity;
    let max = -Infinity;
    if (rule.op === "color_scale" || rule.op === "data_bar") {
      const r2 = Math.min(rule.range.r2, extent.rows - 1);
      const c2 = Math.min(rule.range.c2, extent.cols - 1);
      for (let r = rule.range.r1; r <= r2; r++)
        for (let c = rule.range.c1; c <= c2; c++) {
          const n = numberOf(valueAt(r, c));
          if (n === null) continue;
          if (n < min) min = n;
          if (n > max) max = n;
        }
    }
    return { rule, min, max };
  });
}

function compare(rule: CondRule, v: Value): boolean {
  const n = numberOf(v);
  const t = rule.threshold;
  const tn = typeof t === "number" ? t : t !== undefined && t.trim() !== "" && Number.isFinite(Number(t)) ? Number(t) : null;
  switch (rule.op) {
    case "contains":
      return t !== undefined && textOf(v).toLowerCase().includes(String(t).toLowerCase());
    case "eq":
    case "neq": {
      const same = n !== null && tn !== null ? n === tn : textOf(v).toLowerCase() === String(t ?? "").toLowerCase();
      return rule.op === "eq" ? same && v !== null : !same;
    }
    case "between":
      return n !== null && tn !== null && rule.threshold2 !== undefined && n >= Math.min(tn, rule.threshold2) && n <= Math.max(tn, rule.threshold2);
    default:
      if (n === null || tn === null) return false;
      return rule.op === "gt" ? n > tn : rule.op === "gte" ? n >= tn : rule.op === "lt" ? n < tn : n <= tn;
  }
}

function mix(a: string, b: string, f: number): string {
  const channel = (hex: string, i: number) => parseInt(hex.slice(i, i + 2), 16);
  const out = [0, 2, 4].map((i) => Math.round(channel(a, i) + (channel(b, i) - channel(a, i)) * f));
  return `#${out.map((x) => x.toString(16).padStart(2, "0")).join("")}`;
}

export interface CondLook {
  background?: string;
  color?: string;
  /** A data bar: the share of the cell's width and its colour. */
  bar?: { readonly fraction: number; readonly color: string };
}

/** The look the rules give a cell; later rules win over earlier ones. */
export function condLook(prepared: readonly PreparedRule[], row: number, col: number, value: Value): CondLook | null {
  let look: CondLook | null = null;
  for (const { rule, min, max } of prepared) {
    if (!within(rule.range, row, col)) continue;
    if (rule.op === "color_scale" || rule.op === "data_bar") {
      const n = numberOf(value);
      if (n === null || min > max) continue;
      const f = max === min ? 1 : (n - min) / (max - min);
      look ??= {};
      if (rule.op === "color_scale") look.background = mix(rule.scaleMin ?? "F8696B", rule.scaleMax ?? "63BE7B", f);
      else look.bar = { fraction: Math.max(0.02, min >= 0 ? (max === 0 ? 0 : n / max) : f), color: `#${rule.barColor ?? "638EC6"}` };
      continue;
    }
    if (!compare(rule, value)) continue;
    look ??= {};
    if (rule.bgColor) look.background = `#${rule.bgColor}`;
    if (rule.fgColor) look.color = `#${rule.fgColor}`;
  }
  return look;
}

/** Whether a shown text passes one column's filter. */
export function passesFilter(column: FilterColumn, text: string): boolean {
  if (column.excluded?.includes(text)) return false;
  const c = column.condition;
  if (!c) return true;
  const lower = text.toLowerCase();
  const want = (c.value ?? "").toLowerCase();
  const n = text.trim() === "" ? NaN : Number(text.replace(",", "."));
  const a = Number((c.value ?? "").replace(",", "."));
  const b = Number((c.value2 ?? "").replace(",", "."));
  switch (c.op) {
    case "contains":
      return lower.includes(want);
    case "notContains":
      return !lower.includes(want);
    case "equals":
      return lower === want;
    case "notEquals":
      return lower !== want;
    case "startsWith":
      return lower.startsWith(want);
    case "endsWith":
      return lower.endsWith(want);
    case "empty":
      return text.trim() === "";
    case "notEmpty":
      return text.trim() !== "";
    case "gt":
      return n > a;
    case "gte":
      return n >= a;
    case "lt":
      return n < a;
    case "lte":
      return n <= a;
    case "between":
      return n >= Math.min(a, b) && n <= Math.max(a, b);
  }
}

/** The rows of the filter's range (below its header row) that its conditions hide. */
export function filteredRows(filter: SheetFilter, valueAt: ValueAt, extent: Extent): Set<number> {
  const hidden = new Set<number>();
  const columns = Object.entries(filter.columns).map(([k, v]) => [Number(k), v] as const);
  if (columns.length === 0) return hidden;
  const last = Math.min(filter.range.r2, Math.max(extent.rows - 1, filter.range.r1));
  for (let r = filter.range.r1 + 1; r <= last; r++)
    if (columns.some(([col, column]) => !passesFilter(column, textOf(valueAt(r, col))))) hidden.add(r);
  return hidden;
}

/** The distinct shown texts of one column of the filter's range, for its list of values. */
export function columnValues(filter: SheetFilter, col: number, valueAt: ValueAt, extent: Extent): string[] {
  const seen = new Set<string>();
  const last = Math.min(filter.range.r2, extent.rows - 1);
  for (let r = filter.range.r1 + 1; r <= last; r++) seen.add(textOf(valueAt(r, col)));
  return [...seen].sort((a, b) => a.localeCompare(b));
}

/** The first rule over the cell that the typed text breaks, or null. An empty text passes. */
export function brokenRule(rules: readonly ValidationRule[], row: number, col: number, text: string): ValidationRule | null {
  const t = text.trim();
  if (t === "" || t.startsWith("=")) return null;
  for (const rule of rules) {
    if (!within(rule.range, row, col)) continue;
    const inBounds = (n: number) => (rule.min === undefined || n >= rule.min) && (rule.max === undefined || n <= rule.max);
    let ok: boolean;
    switch (rule.type) {
      case "list":
        ok = (rule.values ?? []).some((v) => v.toLowerCase() === t.toLowerCase());
        break;
      case "number": {
        const n = Number(t.replace(",", "."));
        ok = Number.isFinite(n) && inBounds(n);
        break;
      }
      case "date": {
        const d = readDateTime(t);
        ok = d !== null && inBounds(d);
        break;
      }
      case "textLength":
        ok = inBounds([...t].length);
        break;
    }
    if (!ok) return rule;
  }
  return null;
}

/** The list rule over a cell, whose values the cell offers in a menu. */
export const listRuleAt = (rules: readonly ValidationRule[], row: number, col: number) =>
  rules.find((r) => r.type === "list" && within(r.range, row, col)) ?? null;
