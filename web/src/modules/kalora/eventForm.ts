// The event dialog's fields and their reading: what the form starts from (a free slot or an
// occurrence) and the values it gives back, checked before anything is sent.
import type { EventOccurrence } from "./api";
import { addDays, dateField, fromFields, timeField } from "./calendarDates";
import { exclusionsOf } from "./eventEdits";
import { buildRule, defaultChoice, NO_RECURRENCE, parseRule, type RecurrenceChoice } from "./recurrence";

const DAY = 86_400_000;

export interface EventForm {
  readonly title: string;
  readonly description: string;
  readonly location: string;
  readonly allDay: boolean;
  readonly startDate: string;
  readonly startTime: string;
  readonly endDate: string;
  readonly endTime: string;
  readonly colorId: number | null;
  /** Minutes before the start, as typed; empty for no reminder. */
  readonly reminder: string;
  /** The dialog's recurrence; null while a rule it cannot show is kept as it is. */
  readonly recurrence: RecurrenceChoice | null;
  readonly keptRule: string | null;
  readonly exclusions: readonly number[];
}

export interface EventValues {
  readonly title: string;
  readonly description: string | null;
  readonly location: string | null;
  readonly allDay: boolean;
  readonly start: number;
  readonly end: number;
  readonly colorId: number | null;
  readonly reminder: number | null;
  /** The RRULE value for a series whose occurrence is [start, end); null for none. */
  readonly rule: string | null;
  readonly exclusions: readonly number[];
}

/** The date an all-day instant (UTC midnight) names, as a date field. */
const utcDate = (ms: number) => new Date(ms).toISOString().slice(0, 10);

/**
 * A new event on a free slot: an hour from `start`, or the whole local day holding `start`.
 * The fields name the day the user pressed; only reading the form turns it into UTC midnight.
 */
export function newForm(start: number, allDay: boolean): EventForm {
  return {
    title: "",
    description: "",
    location: "",
    allDay,
    startDate: dateField(start),
    startTime: timeField(start),
    endDate: dateField(start + (allDay ? 0 : 3_600_000)),
    endTime: timeField(start + 3_600_000),
    colorId: null,
    reminder: "",
    recurrence: NO_RECURRENCE,
    keptRule: null,
    exclusions: [],
  };
}

/** The form of an occurrence; its times are the occurrence's own, not the series'. */
export function occurrenceForm(occurrence: EventOccurrence): EventForm {
  const { event, occurrence_starts_at: start, occurrence_ends_at: end } = occurrence;
  const recurrence = parseRule(event.recurrence_rule, start, event.all_day);
  return {
    title: event.title,
    description: event.description ?? "",
    location: event.location ?? "",
    allDay: event.all_day,
    startDate: event.all_day ? utcDate(start) : dateField(start),
    startTime: timeField(start),
    endDate: event.all_day ? utcDate(end > start ? end - 1 : start) : dateField(end),
    endTime: timeField(end),
    colorId: event.color_id,
    reminder: event.reminder_minutes === null ? "" : String(event.reminder_minutes),
    recurrence,
    keptRule: recurrence === null ? event.recurrence_rule : null,
    exclusions: exclusionsOf(event.recurrence_exceptions),
  };
}

/** The recurrence a frequency picker starts from when switched on. */
export function withFrequency(form: EventForm, frequency: RecurrenceChoice["frequency"]): EventForm {
  if (frequency === "none") return { ...form, recurrence: NO_RECURRENCE, keptRule: null };
  const start = fromFields(form.startDate, form.allDay ? "00:00" : form.startTime) ?? Date.now();
  const base = form.recurrence && form.recurrence.frequency !== "none" ? form.recurrence : defaultChoice(frequency, start);
  return { ...form, recurrence: { ...base, frequency }, keptRule: null };
}

export type FormProblem = "titleEmpty" | "badDate" | "endBeforeStart" | "badReminder" | "badInterval" | "badCount" | "badUntil";

/** The values of a filled form, or what is wrong with it. */
export function readForm(form: EventForm): { values: EventValues } | { problem: FormProblem } {
  if (form.title.trim() === "") return { problem: "titleEmpty" };
  let start: number | null;
  let end: number | null;
  if (form.allDay) {
    start = utcMidnight(form.startDate);
    const last = utcMidnight(form.endDate);
    end = last === null ? null : last + DAY;
  } else {
    start = fromFields(form.startDate, form.startTime);
    end = fromFields(form.endDate, form.endTime);
  }
  if (start === null || end === null) return { problem: "badDate" };
  if (end < start) return { problem: "endBeforeStart" };
  let reminder: number | null = null;
  if (form.reminder.trim() !== "") {
    reminder = Number(form.reminder);
    if (!Number.isInteger(reminder) || reminder < 0) return { problem: "badReminder" };
  }
  const choice = form.recurrence;
  if (choice && choice.frequency !== "none") {
    if (!Number.isInteger(choice.interval) || choice.interval < 1) return { problem: "badInterval" };
    if (choice.end === "count" && (!Number.isInteger(choice.count) || choice.count < 1)) return { problem: "badCount" };
    if (choice.end === "until" && (fromFields(choice.until) === null || (fromFields(choice.until) as number) < addDays(start, -1))) return { problem: "badUntil" };
  }
  return {
    values: {
      title: form.title.trim(),
      description: form.description === "" ? null : form.description,
      location: form.location === "" ? null : form.location,
      allDay: form.allDay,
      start,
      end,
      colorId: form.colorId,
      reminder,
      rule: choice === null ? form.keptRule : buildRule(choice, start, form.allDay),
      exclusions: form.exclusions,
    },
  };
}

function utcMidnight(field: string): number | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(field);
  return m ? Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])) : null;
}
