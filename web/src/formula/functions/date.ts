// Date and time functions; every date counts in UTC from 1970-01-01.
import { addMonths, checkedDay, dateArg, dayOfWeek, daysInMonth, fromDay, isoWeek, toDay } from "../dates";
import { fail } from "../errors";
import { readDateTime } from "../text-forms";
import type { Value } from "../values";
import { flatten, int, num, str } from "./args";
import { type LibraryFunction, eager } from "./define";

const DAY_MS = 86_400_000;

/** A date argument within the calendar's range (a day far outside it has no year or weekday). */
function dayArg(v: Value | undefined, name: string): number {
  return checkedDay(name, dateArg(v, name));
}

function fraction(x: number): number {
  return x - Math.floor(x);
}

function clock(x: number): { h: number; m: number; s: number } {
  const seconds = Math.round(fraction(x) * 86_400) % 86_400;
  return { h: Math.floor(seconds / 3600), m: Math.floor((seconds % 3600) / 60), s: seconds % 60 };
}

function weekday(args: Value[]): number {
  const dow = dayOfWeek(dayArg(args[0], "WEEKDAY"));
  const type = args[1] === undefined ? 1 : int(args[1]);
  if (type === 1 || type === 17) return dow + 1;
  if (type === 2 || type === 11) return ((dow + 6) % 7) + 1;
  if (type === 3) return (dow + 6) % 7;
  if (type >= 12 && type <= 16) {
    const first = type - 10; // 12 → Tuesday (2) … 16 → Saturday (6)
    return ((dow - first + 7) % 7) + 1;
  }
  return fail("#NUM!", "WEEKDAY return_type must be 1, 2, 3 or 11-17");
}

function datedif(args: Value[]): number {
  const start = Math.floor(dayArg(args[0], "DATEDIF"));
  const end = Math.floor(dayArg(args[1], "DATEDIF"));
  const unit = str(args[2]).toUpperCase();
  if (unit !== "D" && unit !== "M" && unit !== "Y") fail("#NUM!", "DATEDIF unit must be D/M/Y");
  if (start > end) fail("#NUM!", "DATEDIF start date is after end date");
  const a = fromDay(start);
  const b = fromDay(end);
  if (unit === "D") return end - start;
  if (unit === "M") return (b.y - a.y) * 12 + (b.m - a.m);
  let years = b.y - a.y;
  if (b.m < a.m || (b.m === a.m && b.d < a.d)) years--;
  return years;
}

/** Weekend days as a 7-flag mask from Monday, from a code or a "0000011" text. */
function weekendMask(v: Value | undefined, name: string): boolean[] {
  if (v === undefined || v === null) return [false, false, false, false, false, true, true];
  if (typeof v === "string") {
    if (!/^[01]{7}$/.test(v) || v === "1111111") fail("#VALUE!", `${name}: invalid weekend text`);
    return [...v].map((c) => c === "1");
  }
  const code = int(v);
  const mask = [false, false, false, false, false, false, false];
  if (code >= 1 && code <= 7) {
    // 1: Saturday+Sunday, 2: Sunday+Monday … 7: Friday+Saturday.
    mask[(code + 4) % 7] = true;
    mask[(code + 5) % 7] = true;
    return mask;
  }
  if (code >= 11 && code <= 17) {
    mask[(code - 11 + 6) % 7] = true;
    return mask;
  }
  return fail("#NUM!", `${name}: invalid weekend code`);
}

function holidaySet(v: Value | undefined, name: string): Set<number> {
  const out = new Set<number>();
  if (v === undefined) return out;
  for (const h of flatten([v])) if (h !== null && h !== "") out.add(Math.floor(dayArg(h, name)));
  return out;
}

function isWorkday(day: number, weekend: boolean[], holidays: Set<number>): boolean {
  return !weekend[(dayOfWeek(day) + 6) % 7] && !holidays.has(day);
}

// Whole weeks are counted at once, so far-apart dates and large day counts stay cheap.
function networkdays(start: number, end: number, weekend: boolean[], holidays: Set<number>): number {
  const [a, b, sign] = start <= end ? [start, end, 1] : [end, start, -1];
  const perWeek = weekend.filter((w) => !w).length;
  const weeks = Math.floor((b - a + 1) / 7);
  let n = weeks * perWeek;
  for (let d = a + weeks * 7; d <= b; d++) if (!weekend[(dayOfWeek(d) + 6) % 7]) n++;
  for (const h of holidays) if (h >= a && h <= b && !weekend[(dayOfWeek(h) + 6) % 7]) n--;
  return sign * n;
}

function workday(name: string, start: number, days: number, weekend: boolean[], holidays: Set<number>): number {
  const perWeek = weekend.filter((w) => !w).length;
  if (perWeek === 0) fail("#VALUE!", "WORKDAY: no working day in the week");
  let d = start;
  const step = days >= 0 ? 1 : -1;
  let left = Math.abs(days);
  // Jump whole weeks while they cannot reach the target; holidays passed on the way are owed back.
  while (left > perWeek) {
    const weeks = Math.floor((left - 1) / perWeek);
    const next = checkedDay(name, d + step * 7 * weeks);
    left -= weeks * perWeek;
    for (const h of holidays) if ((step > 0 ? h > d && h <= next : h < d && h >= next) && !weekend[(dayOfWeek(h) + 6) % 7]) left++;
    d = next;
  }
  while (left > 0) {
    d += step;
    if (isWorkday(d, weekend, holidays)) left--;
  }
  return checkedDay(name, d);
}

function days360(start: number, end: number, european: boolean): number {
  const a = fromDay(start);
  const b = fromDay(end);
  let d1 = a.d;
  let d2 = b.d;
  if (european) {
    if (d1 === 31) d1 = 30;
    if (d2 === 31) d2 = 30;
  } else {
    const lastFebA = a.m === 2 && d1 === daysInMonth(a.y, 2);
    const lastFebB = b.m === 2 && d2 === daysInMonth(b.y, 2);
    if (lastFebA && lastFebB) d2 = 30;
    if (lastFebA) d1 = 30;
    if (d2 === 31 && d1 >= 30) d2 = 30;
    if (d1 === 31) d1 = 30;
  }
  return (b.y - a.y) * 360 + (b.m - a.m) * 30 + (d2 - d1);
}

function isLeap(y: number): boolean {
  return daysInMonth(y, 2) === 29;
}

function yearfrac(args: Value[]): number {
  let start = Math.floor(dayArg(args[0], "YEARFRAC"));
  let end = Math.floor(dayArg(args[1], "YEARFRAC"));
  const basis = int(args[2], 0);
  if (start > end) [start, end] = [end, start];
  switch (basis) {
    case 0:
      return days360(start, end, false) / 360;
    case 1: {
      const a = fromDay(start);
      const b = fromDay(end);
      if (a.y === b.y) return (end - start) / (isLeap(a.y) ? 366 : 365);
      const oneYearLater = toDay(a.y + 1, a.m, a.d);
      if (end <= oneYearLater) {
        const leap = (isLeap(a.y) && toDay(a.y, 2, 29) >= start) || (isLeap(b.y) && toDay(b.y, 2, 29) <= end && toDay(b.y, 2, 29) >= start);
        return (end - start) / (leap ? 366 : 365);
      }
      let total = 0;
      for (let y = a.y; y <= b.y; y++) total += isLeap(y) ? 366 : 365;
      return (end - start) / (total / (b.y - a.y + 1));
    }
    case 2:
      return (end - start) / 360;
    case 3:
      return (end - start) / 365;
    case 4:
      return days360(start, end, true) / 360;
  }
  return fail("#NUM!", "YEARFRAC basis must lie in 0..4");
}

export const DATE_FUNCTIONS: readonly LibraryFunction[] = [
  eager("DATE", (a) => checkedDay("DATE", toDay(Math.round(num(a[0])), Math.round(num(a[1])), Math.round(num(a[2])))), { core: true }),
  eager("DATEDIF", datedif, { core: true }),
  eager("DATEVALUE", (a) => {
    const t = readDateTime(str(a[0]));
    if (t === null) fail("#VALUE!", "DATEVALUE cannot parse");
    return Math.floor(t);
  }),
  eager("DAY", (a) => fromDay(dayArg(a[0], "DAY")).d, { core: true }),
  eager("DAYS", (a) => Math.floor(dayArg(a[0], "DAYS")) - Math.floor(dayArg(a[1], "DAYS"))),
  eager("DAYS360", (a) => days360(Math.floor(dayArg(a[0], "DAYS360")), Math.floor(dayArg(a[1], "DAYS360")), a[2] !== undefined && Boolean(num(a[2])))),
  eager("EDATE", (a) => checkedDay("EDATE", addMonths(dayArg(a[0], "EDATE"), Math.trunc(num(a[1])))), { core: true }),
  eager("EOMONTH", (a) => {
    const { y, m } = fromDay(dayArg(a[0], "EOMONTH"));
    return checkedDay("EOMONTH", toDay(y, m + Math.trunc(num(a[1])) + 1, 1) - 1);
  }, { core: true }),
  eager("HOUR", (a) => clock(dayArg(a[0], "HOUR")).h),
  eager("ISOWEEKNUM", (a) => isoWeek(dayArg(a[0], "ISOWEEKNUM"))),
  eager("MINUTE", (a) => clock(dayArg(a[0], "MINUTE")).m),
  eager("MONTH", (a) => fromDay(dayArg(a[0], "MONTH")).m, { core: true }),
  eager(
    "NETWORKDAYS",
    (a) => networkdays(Math.floor(dayArg(a[0], "NETWORKDAYS")), Math.floor(dayArg(a[1], "NETWORKDAYS")), weekendMask(undefined, "NETWORKDAYS"), holidaySet(a[2], "NETWORKDAYS")),
    { core: true },
  ),
  eager("NETWORKDAYS.INTL", (a) =>
    networkdays(Math.floor(dayArg(a[0], "NETWORKDAYS.INTL")), Math.floor(dayArg(a[1], "NETWORKDAYS.INTL")), weekendMask(a[2], "NETWORKDAYS.INTL"), holidaySet(a[3], "NETWORKDAYS.INTL")),
  ),
  eager("NOW", (_a, cx) => cx.now() / DAY_MS, { core: true }),
  eager("SECOND", (a) => clock(dayArg(a[0], "SECOND")).s),
  eager("TIME", (a) => {
    const seconds = Math.trunc(num(a[0])) * 3600 + Math.trunc(num(a[1])) * 60 + Math.trunc(num(a[2]));
    if (seconds < 0) fail("#NUM!", "TIME is negative");
    return (seconds % 86_400) / 86_400;
  }),
  eager("TIMEVALUE", (a) => {
    const t = readDateTime(str(a[0]));
    if (t === null) fail("#VALUE!", "TIMEVALUE cannot parse");
    return fraction(t);
  }),
  eager("TODAY", (_a, cx) => Math.floor(cx.now() / DAY_MS), { core: true }),
  eager("WEEKDAY", weekday, { core: true }),
  eager("WEEKNUM", (a) => isoWeek(dayArg(a[0], "WEEKNUM"))),
  eager(
    "WORKDAY",
    (a) => workday("WORKDAY", Math.floor(dayArg(a[0], "WORKDAY")), Math.trunc(num(a[1])), weekendMask(undefined, "WORKDAY"), holidaySet(a[2], "WORKDAY")),
    { core: true },
  ),
  eager("WORKDAY.INTL", (a) =>
    workday("WORKDAY.INTL", Math.floor(dayArg(a[0], "WORKDAY.INTL")), Math.trunc(num(a[1])), weekendMask(a[2], "WORKDAY.INTL"), holidaySet(a[3], "WORKDAY.INTL")),
  ),
  eager("YEAR", (a) => fromDay(dayArg(a[0], "YEAR")).y, { core: true }),
  eager("YEARFRAC", yearfrac),
];

