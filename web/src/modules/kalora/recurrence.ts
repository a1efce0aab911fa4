// The recurrence choices of the event dialog and the RRULE value the back end stores.
//
// The back end expands a rule in UTC from the event's start, while the user picks weekdays
// and dates on the computer's clock. A timed event whose local day differs from its UTC day
// (an evening in America, an early morning in Asia) therefore has its weekdays shifted by
// that difference when written, and back when read, so "Monday" stays the user's Monday.
// All-day events are stored from UTC midnight, so their local day is their UTC day.
import { dateField, fromFields } from "./calendarDates";

export type Frequency = "none" | "daily" | "weekly" | "monthly" | "yearly";
export type MonthlyMode = "date" | "weekday";
export type EndKind = "never" | "until" | "count";

export interface RecurrenceChoice {
  readonly frequency: Frequency;
  /** Every N days, weeks, months or years; 1 or more. */
  readonly interval: number;
  /** Weekly: the local weekdays, 0 Monday … 6 Sunday. */
  readonly weekdays: readonly number[];
  readonly monthly: MonthlyMode;
  readonly end: EndKind;
  /** The last local day of the series, as a date field ("2027-03-31"). */
  readonly until: string;
  /** How many occurrences in all. */
  readonly count: number;
}

export const WEEKDAY_CODES = ["MO", "TU", "WE", "TH", "FR", "SA", "SU"] as const;

export const NO_RECURRENCE: RecurrenceChoice = { frequency: "none", interval: 1, weekdays: [], monthly: "date", end: "never", until: "", count: 10 };

/** The choice a new series starts from: weekly on the start's own weekday. */
export function defaultChoice(frequency: Frequency, startsAt: number): RecurrenceChoice {
  return { ...NO_RECURRENCE, frequency, weekdays: [localWeekday(startsAt)], until: dateField(startsAt) };
}

/** Monday 0 … Sunday 6 on the computer's clock. */
export function localWeekday(ms: number): number {
  return (new Date(ms).getDay() + 6) % 7;
}

/** The day the expander sees minus the day the user sees: -1, 0 or 1. */
function dayShift(startsAt: number, allDay: boolean): number {
  if (allDay) return 0;
  const d = new Date(startsAt);
  const local = Date.UTC(d.getFullYear(), d.getMonth(), d.getDate());
  const utc = Date.UTC(d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate());
  return Math.round((utc - local) / 86_400_000);
}

/** "20270331T225959Z": the form of UNTIL and of the back end's own date-times. */
export function utcStamp(ms: number): string {
  return new Date(Math.floor(ms / 1000) * 1000).toISOString().replace(/[-:]/g, "").replace(/\.\d{3}/, "");
}

function readStamp(text: string): number | null {
  const m = /^(\d{4})(\d{2})(\d{2})(?:T(\d{2})(\d{2})(\d{2})Z?)?$/.exec(text);
  if (!m) return null;
  return Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]), Number(m[4] ?? 0), Number(m[5] ?? 0), Number(m[6] ?? 0));
}

/**
 * The RRULE value (without "RRULE:") of a choice for a series starting at `startsAt`, or null
 * for no recurrence.
 */
export function buildRule(choice: RecurrenceChoice, startsAt: number, allDay: boolean): string | null {
  if (choice.frequency === "none") return null;
  const shift = dayShift(startsAt, allDay);
  const start = new Date(startsAt);
  const utcDay = (start.getUTCDay() + 6) % 7;
  const parts = [`FREQ=${choice.frequency.toUpperCase()}`];
  if (choice.interval > 1) parts.push(`INTERVAL=${Math.floor(choice.interval)}`);
  if (choice.frequency === "weekly") {
    const days = choice.weekdays.length > 0 ? choice.weekdays : [localWeekday(startsAt)];
    const shifted = [...new Set(days.map((day) => (((day + shift) % 7) + 7) % 7))].sort((a, b) => a - b);
    parts.push(`BYDAY=${shifted.map((day) => WEEKDAY_CODES[day]).join(",")}`);
  }
  if (choice.frequency === "monthly") {
    const date = start.getUTCDate();
    if (choice.monthly === "date") parts.push(`BYMONTHDAY=${date}`);
    else parts.push(`BYDAY=${ordinalOf(date)}${WEEKDAY_CODES[utcDay]}`);
  }
  if (choice.end === "count") parts.push(`COUNT=${Math.max(1, Math.floor(choice.count))}`);
  if (choice.end === "until") {
    const last = allDay ? untilAllDay(choice.until) : fromFields(choice.until, "23:59");
    if (last !== null) parts.push(`UNTIL=${utcStamp(last + 59_000)}`);
  }
  return parts.join(";");
}

function untilAllDay(field: string): number | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(field);
  return m ? Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]), 23, 59) : null;
}

/** The week of the month of a date: 1 … 4, or -1 for a fifth week (the last one). */
function ordinalOf(date: number): number {
  const week = Math.ceil(date / 7);
  return week === 5 ? -1 : week;
}

function ruleParts(rule: string): Map<string, string> | null {
  const parts = new Map<string, string>();
  for (const piece of rule.trim().replace(/^RRULE:/i, "").split(";")) {
    if (piece === "") continue;
    const at = piece.indexOf("=");
    if (at <= 0) return null;
    parts.set(piece.slice(0, at).toUpperCase(), piece.slice(at + 1).toUpperCase());
  }
  return parts;
}

/**
 * The dialog's choice for a stored rule, or null when the rule says more than the dialog can
 * show (hours, months, several monthly days…): the dialog then keeps it as it is.
 */
export function parseRule(rule: string | null, startsAt: number, allDay: boolean): RecurrenceChoice | null {
  if (rule === null) return NO_RECURRENCE;
  const parts = ruleParts(rule);
  if (!parts) return null;
  const frequency = ({ DAILY: "daily", WEEKLY: "weekly", MONTHLY: "monthly", YEARLY: "yearly" } as const)[parts.get("FREQ") ?? ""];
  if (!frequency) return null;
  const known = new Set(["FREQ", "INTERVAL", "COUNT", "UNTIL", "WKST", frequency === "weekly" ? "BYDAY" : "", frequency === "monthly" ? "BYDAY" : "", frequency === "monthly" ? "BYMONTHDAY" : ""]);
  if ([...parts.keys()].some((key) => !known.has(key))) return null;
  if (parts.has("COUNT") && parts.has("UNTIL")) return null;
  const interval = parts.has("INTERVAL") ? Number(parts.get("INTERVAL")) : 1;
  if (!Number.isInteger(interval) || interval < 1) return null;
  const shift = dayShift(startsAt, allDay);
  const start = new Date(startsAt);
  let weekdays = [localWeekday(startsAt)];
  let monthly: MonthlyMode = "date";
  if (frequency === "weekly" && parts.has("BYDAY")) {
    const codes = parts.get("BYDAY")!.split(",");
    const days = codes.map((code) => WEEKDAY_CODES.indexOf(code as (typeof WEEKDAY_CODES)[number]));
    if (days.some((day) => day < 0)) return null;
    weekdays = [...new Set(days.map((day) => (((day - shift) % 7) + 7) % 7))].sort((a, b) => a - b);
  }
  if (frequency === "monthly") {
    const utcDay = (start.getUTCDay() + 6) % 7;
    if (parts.has("BYMONTHDAY") && parts.has("BYDAY")) return null;
    if (parts.has("BYMONTHDAY") && Number(parts.get("BYMONTHDAY")) !== start.getUTCDate()) return null;
    if (parts.has("BYDAY")) {
      if (parts.get("BYDAY") !== `${ordinalOf(start.getUTCDate())}${WEEKDAY_CODES[utcDay]}`) return null;
      monthly = "weekday";
    }
  }
  let end: EndKind = "never";
  let until = dateField(startsAt);
  let count = NO_RECURRENCE.count;
  if (parts.has("COUNT")) {
    count = Number(parts.get("COUNT"));
    if (!Number.isInteger(count) || count < 1) return null;
    end = "count";
  }
  if (parts.has("UNTIL")) {
    const last = readStamp(parts.get("UNTIL")!);
    if (last === null) return null;
    end = "until";
    // An all-day series ends on a UTC day; a timed one on the user's day holding UNTIL.
    until = allDay ? new Date(last).toISOString().slice(0, 10) : dateField(last);
  }
  return { frequency, interval, weekdays, monthly, end, until, count };
}

/**
 * The rule of a series moved from `oldStart` to `newStart`: chosen weekdays move by the
 * same number of days, monthly and yearly dates follow the new start. A rule the dialog
 * cannot read is kept as it is.
 */
export function movedRule(rule: string, oldStart: number, newStart: number, allDay: boolean, dayDelta: number): string {
  const choice = parseRule(rule, oldStart, allDay);
  if (!choice || choice.frequency === "none") return rule;
  const weekdays = choice.weekdays.map((day) => (((day + dayDelta) % 7) + 7) % 7);
  return buildRule({ ...choice, weekdays }, newStart, allDay) ?? rule;
}

/**
 * The rule of a series cut so that its last occurrence is the one before `occurrenceStart`:
 * any COUNT or UNTIL gives way to an UNTIL one second before it.
 */
export function ruleEndingBefore(rule: string, occurrenceStart: number): string {
  const kept = rule
    .trim()
    .split(";")
    .filter((piece) => piece !== "" && !/^(COUNT|UNTIL)=/i.test(piece));
  return [...kept, `UNTIL=${utcStamp(occurrenceStart - 1000)}`].join(";");
}
