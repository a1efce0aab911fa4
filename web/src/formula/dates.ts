// Calendar arithmetic on day numbers (days since 1970-01-01, UTC).
import { textAsNumber } from "./coerce";
import { fail, raise } from "./errors";
import { type Value, isArray, isError, isUncertain } from "./values";

const DAY_MS = 86_400_000;

export interface Ymd {
  readonly y: number;
  readonly m: number;
  readonly d: number;
}

export function fromDay(day: number): Ymd {
  const t = new Date(Math.floor(day) * DAY_MS);
  return { y: t.getUTCFullYear(), m: t.getUTCMonth() + 1, d: t.getUTCDate() };
}

/** The day number of a year, month and day, with calendar overflow in month and day. */
export function toDay(y: number, m: number, d: number): number {
  const t = new Date(0);
  t.setUTCFullYear(y, m - 1, d);
  t.setUTCHours(0, 0, 0, 0);
  return Math.round(t.getTime() / DAY_MS);
}

/** 0 for Sunday … 6 for Saturday. */
export function dayOfWeek(day: number): number {
  return (((Math.floor(day) + 4) % 7) + 7) % 7;
}

export function isoWeek(day: number): number {
  const d = Math.floor(day);
  const monday0 = (dayOfWeek(d) + 6) % 7;
  const thursday = d - monday0 + 3;
  const { y } = fromDay(thursday);
  return Math.floor((thursday - toDay(y, 1, 1)) / 7) + 1;
}

export function daysInMonth(y: number, m: number): number {
  return toDay(y, m + 1, 1) - toDay(y, m, 1);
}

// Day numbers the calendar (and the Date object behind it) can represent.
const LAST_DAY = 100_000_000;

/** A day number inside the calendar's range, else "#NUM!" naming the function. */
export function checkedDay(name: string, day: number): number {
  if (!(Math.abs(day) <= LAST_DAY)) fail("#NUM!", `${name}: date out of range`);
  return day;
}

/** A date argument: a day number or a text that reads as a date. */
export function dateArg(v: Value | undefined, name: string): number {
  if (v === undefined) return fail("#VALUE!", `${name}: missing date`);
  let x: Value = v;
  if (isArray(x) && x.values.length === 1) x = x.values[0]!;
  if (isError(x)) raise(x);
  if (x === null) return 0;
  if (typeof x === "number") return x;
  if (typeof x === "boolean") return x ? 1 : 0;
  if (isUncertain(x)) return x.value;
  if (typeof x === "string") {
    const n = textAsNumber(x);
    if (n === null) fail("#VALUE!", `${name}: "${x}" is not a date`);
    return n;
  }
  return fail("#VALUE!", `${name}: expected a date, got range`);
}

/** The months added with overflow: January 31 plus one month is March 3 in a common year. */
export function addMonths(day: number, months: number): number {
  const { y, m, d } = fromDay(day);
  return toDay(y, m + months, d);
}
