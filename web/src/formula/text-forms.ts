// Texts that read as numbers, dates, times or uncertain numbers, and the shown form of values.
import { type Value, type UncertainValue, assertNever, uncertain } from "./values";

const NUMBER = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?$/;
const UNSIGNED_NUMBER = /^(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?$/;

/** A trimmed text that reads as a decimal number (optional sign), or null. */
export function readNumber(text: string): number | null {
  const t = text.trim();
  if (!NUMBER.test(t)) return null;
  return Number(t);
}

/** The literal-cell rule: digits, an optional fraction and exponent, nothing else. */
export function readLiteralNumber(trimmed: string): number | null {
  return UNSIGNED_NUMBER.test(trimmed) ? Number(trimmed) : null;
}

const UNCERTAIN_PART = "([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?)";
const UNCERTAIN = new RegExp(`^\\s*${UNCERTAIN_PART}\\s*(?:±|\\+/-|\\+-)\\s*${UNCERTAIN_PART}\\s*$`);

export function readUncertain(text: string): UncertainValue | null {
  const m = UNCERTAIN.exec(text);
  if (!m) return null;
  const value = Number(m[1]);
  const u = Number(m[2]);
  if (!Number.isFinite(value) || !Number.isFinite(u)) return null;
  return uncertain(value, u);
}

const DAY_MS = 86_400_000;
const DATE_TIME = /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{1,2}):(\d{2})(?::(\d{2}))?)?$/;
const TIME_ONLY = /^(\d{1,2}):(\d{2})(?::(\d{2}))?$/;

function timeFraction(h: string, m: string, s: string | undefined): number | null {
  const hh = Number(h);
  const mm = Number(m);
  const ss = s === undefined ? 0 : Number(s);
  if (hh > 23 || mm > 59 || ss > 59) return null;
  return (hh * 3600 + mm * 60 + ss) / 86_400;
}

/** Day number of a real calendar date, or null for an impossible one such as 2023-02-30. */
export function dayNumber(year: number, month: number, day: number): number | null {
  // Date.UTC reads years 0 to 99 as 1900 to 1999; setUTCFullYear takes the year as written.
  const d = new Date(0);
  d.setUTCFullYear(year, month - 1, day);
  const ms = d.getTime();
  if (d.getUTCFullYear() !== year || d.getUTCMonth() !== month - 1 || d.getUTCDate() !== day) return null;
  return Math.round(ms / DAY_MS);
}

/** "YYYY-MM-DD[ H:MM[:SS]]" as a date serial, or "H:MM[:SS]" as a fraction of a day. */
export function readDateTime(text: string): number | null {
  const t = text.trim();
  const m = DATE_TIME.exec(t);
  if (m) {
    const day = dayNumber(Number(m[1]), Number(m[2]), Number(m[3]));
    if (day === null) return null;
    if (m[4] === undefined) return day;
    const frac = timeFraction(m[4], m[5]!, m[6]);
    return frac === null ? null : day + frac;
  }
  const tm = TIME_ONLY.exec(t);
  if (tm) return timeFraction(tm[1]!, tm[2]!, tm[3]);
  return null;
}

/** Integers in full, others to 12 significant digits in their shortest form. */
export function showNumber(n: number): string {
  if (n === Infinity) return "Infinity";
  if (n === -Infinity) return "-Infinity";
  if (Number.isNaN(n)) return "NaN";
  if (Number.isInteger(n)) {
    if (Object.is(n, -0)) return "0";
    return Math.abs(n) < 1e21 ? String(n) : BigInt(n).toString();
  }
  return String(Number(n.toPrecision(12)));
}

function roundDecimals(x: number, decimals: number): number {
  if (decimals >= 0) return Number(x.toFixed(Math.min(decimals, 100)));
  const f = 10 ** -decimals;
  return Math.round(x / f) * f;
}

export function showUncertain(v: UncertainValue): string {
  const u = v.uncertainty;
  if (u === 0) return `${showNumber(v.value)} ± 0`;
  if (!Number.isFinite(u)) return `${showNumber(v.value)} ± ∞`;
  let decimals = 1 - Math.floor(Math.log10(u));
  let ru = roundDecimals(u, decimals);
  const again = 1 - Math.floor(Math.log10(ru));
  if (again !== decimals) {
    decimals = again;
    ru = roundDecimals(u, decimals);
  }
  const rv = roundDecimals(v.value, decimals);
  const places = Math.max(0, Math.min(decimals, 100));
  return `${rv.toFixed(places)} ± ${ru.toFixed(places)}`;
}

/** What a cell shows for a computed value. An array shows its first element. */
export function showValue(v: Value): string {
  if (v === null) return "";
  switch (typeof v) {
    case "number":
      return showNumber(v);
    case "string":
      return v;
    case "boolean":
      return v ? "TRUE" : "FALSE";
    case "object":
      switch (v.kind) {
        case "error":
          return v.code;
        case "uncertain":
          return showUncertain(v);
        case "array":
          return v.values.length === 0 ? "" : showValue(v.values[0]!);
        default:
          return assertNever(v);
      }
  }
}
