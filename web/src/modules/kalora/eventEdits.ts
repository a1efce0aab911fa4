// What the page sends for each change a user makes: the back end's update replaces the whole
// event, so every write starts from the stored event and changes only what the user changed
// (its free colour and metadata travel along untouched).
import type { TFunction } from "i18next";
import { isWireError } from "../../ipc/errors";
import type { Event, EventInput, EventOccurrence } from "./api";
import { daysBetween } from "./calendarDates";
import { movedRule, ruleEndingBefore } from "./recurrence";

/** The whole stored content of `event`, as creation and update take it. */
export function inputOf(event: Event): EventInput {
  return {
    title: event.title,
    description: event.description,
    location: event.location,
    starts_at: event.starts_at,
    ends_at: event.ends_at,
    all_day: event.all_day,
    color_id: event.color_id,
    color_hex: event.color_hex,
    recurrence_rule: event.recurrence_rule,
    recurrence_exceptions: event.recurrence_exceptions,
    reminder_minutes: event.reminder_minutes,
    metadata: event.metadata,
  };
}

/** The excluded occurrence starts of a series, ascending; an unreadable list reads as none. */
export function exclusionsOf(text: string | null): number[] {
  if (text === null || text.trim() === "") return [];
  try {
    const parsed: unknown = JSON.parse(text);
    return Array.isArray(parsed) && parsed.every(Number.isInteger) ? [...(parsed as number[])].sort((a, b) => a - b) : [];
  } catch {
    return [];
  }
}

/** The JSON text of an exclusion list, in the back end's own form ([100,250]); null for none. */
export function exclusionsText(starts: readonly number[]): string | null {
  return starts.length === 0 ? null : `[${[...starts].sort((a, b) => a - b).join(",")}]`;
}

/**
 * A series whose occurrence `occurrence` now runs from `start` to `end`: the whole series
 * moves by the same amount (its exclusions with it, so they keep naming the same
 * occurrences) and takes the new length.
 */
export function seriesMoved(occurrence: EventOccurrence, start: number, end: number): EventInput {
  const { event } = occurrence;
  const delta = start - occurrence.occurrence_starts_at;
  const startsAt = event.starts_at + delta;
  const rule = event.recurrence_rule === null ? null : movedRule(event.recurrence_rule, event.starts_at, startsAt, event.all_day, daysBetween(occurrence.occurrence_starts_at, start));
  const excluded = exclusionsOf(event.recurrence_exceptions);
  return {
    ...inputOf(event),
    starts_at: startsAt,
    ends_at: startsAt + (end - start),
    recurrence_rule: rule,
    recurrence_exceptions: event.recurrence_exceptions === null ? null : exclusionsText(excluded.map((at) => at + delta)) ?? "[]",
  };
}

/** A stand-alone copy of one occurrence, for "only this occurrence" (the series excludes it). */
export function detachedOccurrence(event: Event, start: number, end: number, changes: Partial<EventInput> = {}): EventInput {
  return { ...inputOf(event), recurrence_rule: null, recurrence_exceptions: null, ...changes, starts_at: start, ends_at: end };
}

/**
 * "This occurrence and the following ones": the series ends just before it. Null when it is
 * the series' first occurrence: then nothing is left and the whole series goes.
 */
export function endedBefore(event: Event, occurrenceStart: number): EventInput | null {
  if (event.recurrence_rule === null || occurrenceStart <= event.starts_at) return null;
  return { ...inputOf(event), recurrence_rule: ruleEndingBefore(event.recurrence_rule, occurrenceStart) };
}

/** What the page was asked to open: an event, maybe one of its occurrences ("<id>@<start>"). */
export interface EventTarget {
  readonly eventId: string;
  readonly occurrenceStart: number | null;
}

export function occurrenceTarget(eventId: string, occurrenceStart: number): string {
  return `${eventId}@${occurrenceStart}`;
}

export function parseEventTarget(target: string): EventTarget | null {
  const m = /^([0-9a-fA-F-]{32,36})(?:@(-?\d+))?$/.exec(target);
  return m ? { eventId: m[1], occurrenceStart: m[2] === undefined ? null : Number(m[2]) } : null;
}

/** The occurrence to show for a target: the one named, else the event's next from `now`, else its first. */
export function pickOccurrence(occurrences: readonly EventOccurrence[], target: EventTarget, now: number): EventOccurrence | null {
  const mine = occurrences.filter((o) => o.event.id === target.eventId);
  if (target.occurrenceStart !== null) return mine.find((o) => o.occurrence_starts_at === target.occurrenceStart) ?? null;
  return mine.find((o) => o.occurrence_ends_at > now) ?? mine[0] ?? null;
}

/** Back-end refusals the user can act on, by the start of their text. */
const KNOWN_REFUSALS: readonly [string, string][] = [
  ["title must not be empty", "errors.titleEmpty"],
  ["title too long", "errors.titleTooLong"],
  ["ends_at must be >= starts_at", "errors.endBeforeStart"],
  ["reminder_minutes must be >= 0", "errors.reminderNegative"],
  ["color_id must be", "errors.color"],
  ["non-UTF8 input", "errors.notUtf8"],
  ["invalid iCalendar", "errors.notIcal"],
  ["read ", "errors.unreadable"],
  ["write ", "errors.unwritable"],
  ["output_path inside the program's own folder", "errors.protectedFolder"],
];

/**
 * The user's words for a failed calendar call: a known refusal by itself, else what failed
 * (`operationKey`) followed by the back end's detail.
 */
export function failureText(t: TFunction, error: unknown, operationKey: string): string {
  if (isWireError(error)) {
    if (error.kind === "SessionRequired") return t("errors.session");
    if (error.kind === "NotFound") return t("errors.notFound");
    const message = typeof error.message === "string" ? error.message : "";
    if (message.includes("already excluded")) return t("errors.alreadyExcluded");
    const known = KNOWN_REFUSALS.find(([start]) => message.startsWith(start));
    if (known) return t(known[1], { detail: message });
    return t(operationKey, { detail: message || error.kind });
  }
  return t(operationKey, { detail: error instanceof Error ? error.message : String(error) });
}
