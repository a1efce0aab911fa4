// Calendar arithmetic in the computer's time zone: the days the views draw, the window each
// view asks the back end for, and the slots a click or a drag lands on. The back end keeps
// UTC milliseconds; everything here works on local days and turns them into instants.

export type View = "month" | "week" | "day" | "agenda";
export const VIEWS: readonly View[] = ["month", "week", "day", "agenda"];

export const MINUTE = 60_000;
export const HOUR = 60 * MINUTE;
/** The agenda lists this many days from the day shown. */
export const AGENDA_DAYS = 30;
/** Drags and clicks in the time grid land on quarters of an hour. */
export const SNAP_MINUTES = 15;

/** Local midnight of the day holding `ms`. */
export function startOfDay(ms: number): number {
  const date = new Date(ms);
  return new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();
}

/** Local midnight `days` days after the day of `ms` (a day across a clock change keeps its midnight). */
export function addDays(ms: number, days: number): number {
  const date = new Date(ms);
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + days, date.getHours(), date.getMinutes(), date.getSeconds(), date.getMilliseconds()).getTime();
}

/** The first day of the month holding `ms`, moved by `months`; the day of the month is not kept. */
export function startOfMonth(ms: number, months = 0): number {
  const date = new Date(ms);
  return new Date(date.getFullYear(), date.getMonth() + months, 1).getTime();
}

/** Monday of the week holding `ms`, at local midnight. */
export function startOfWeek(ms: number): number {
  const day = startOfDay(ms);
  const weekday = (new Date(day).getDay() + 6) % 7; // Monday 0 … Sunday 6
  return addDays(day, -weekday);
}

/** The days a view draws, each as its local midnight. A month shows whole weeks from Monday. */
export function visibleDays(view: View, cursor: number): number[] {
  switch (view) {
    case "day":
      return [startOfDay(cursor)];
    case "week":
      return range(startOfWeek(cursor), 7);
    case "agenda":
      return range(startOfDay(cursor), AGENDA_DAYS);
    case "month": {
      const first = startOfWeek(startOfMonth(cursor));
      const last = startOfMonth(cursor, 1); // exclusive
      const weeks = Math.ceil((dayIndex(last) - dayIndex(first)) / 7);
      return range(first, weeks * 7);
    }
  }
}

/** The window [from, to) of a view: its first day's midnight to the midnight after its last day. */
export function viewWindow(view: View, cursor: number): { from: number; to: number } {
  const days = visibleDays(view, cursor);
  return { from: days[0], to: addDays(days[days.length - 1], 1) };
}

/** The cursor one period before (-1) or after (+1) `cursor` for the view. */
export function step(view: View, cursor: number, direction: 1 | -1): number {
  switch (view) {
    case "day":
      return addDays(startOfDay(cursor), direction);
    case "week":
      return addDays(startOfWeek(cursor), 7 * direction);
    case "agenda":
      return addDays(startOfDay(cursor), AGENDA_DAYS * direction);
    case "month":
      return startOfMonth(cursor, direction);
  }
}

function range(first: number, count: number): number[] {
  return Array.from({ length: count }, (_, i) => addDays(first, i));
}

/** A day count that ignores clock changes, to compare local days. */
function dayIndex(ms: number): number {
  const date = new Date(ms);
  return Math.round(Date.UTC(date.getFullYear(), date.getMonth(), date.getDate()) / 86_400_000);
}

/** Whole local days from the day of `a` to the day of `b`. */
export function daysBetween(a: number, b: number): number {
  return dayIndex(b) - dayIndex(a);
}

export function sameDay(a: number, b: number): boolean {
  return daysBetween(a, b) === 0;
}

/** Minutes since local midnight. */
export function minuteOfDay(ms: number): number {
  return Math.round((ms - startOfDay(ms)) / MINUTE);
}

/** `minutes` after the local midnight `day`, counted on the wall clock. */
export function atMinute(day: number, minutes: number): number {
  const date = new Date(day);
  return new Date(date.getFullYear(), date.getMonth(), date.getDate(), 0, minutes).getTime();
}

export function snapMinutes(minutes: number): number {
  return Math.round(minutes / SNAP_MINUTES) * SNAP_MINUTES;
}

/** The part of [start, end) that falls on the local day `day`, or null when none does. */
export function partOnDay(start: number, end: number, day: number): { start: number; end: number } | null {
  const next = addDays(day, 1);
  const from = Math.max(start, day);
  const to = Math.min(end, next);
  if (start === end) return start >= day && start < next ? { start, end } : null;
  return from < to ? { start: from, end: to } : null;
}

/** "2026-12-18" for a date field, in local time. */
export function dateField(ms: number): string {
  const date = new Date(ms);
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** "09:30" for a time field, in local time. */
export function timeField(ms: number): string {
  const date = new Date(ms);
  return `${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

/** The local instant of a date field and an optional time field; null when unreadable. */
export function fromFields(date: string, time = "00:00"): number | null {
  const d = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  const t = /^(\d{2}):(\d{2})$/.exec(time);
  if (!d || !t) return null;
  const value = new Date(Number(d[1]), Number(d[2]) - 1, Number(d[3]), Number(t[1]), Number(t[2]));
  return Number.isNaN(value.getTime()) || value.getDate() !== Number(d[3]) ? null : value.getTime();
}

const pad = (n: number) => String(n).padStart(2, "0");
