import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { TFunction } from "i18next";
import type { Event, EventOccurrence } from "./api";
import { detachedOccurrence, endedBefore, exclusionsText, failureText, inputOf, parseEventTarget, pickOccurrence, seriesMoved } from "./eventEdits";

const savedZone = process.env.TZ;
beforeAll(() => void (process.env.TZ = "Europe/Paris"));
afterAll(() => void (process.env.TZ = savedZone));

const HOUR = 3_600_000;
const DAY = 24 * HOUR;
const ID = "0190aa00bb00cc00dd00ee00ff001122";

function makeEvent(change: Partial<Event> = {}): Event {
  const start = Date.UTC(2027, 0, 4, 9); // Monday, 10:00 in Paris
  return {
    id: ID,
    title: "Standup",
    description: null,
    location: "Salle 2",
    starts_at: start,
    ends_at: start + HOUR,
    all_day: false,
    color_id: 4,
    color_hex: "#123456",
    recurrence_rule: "FREQ=WEEKLY;BYDAY=MO,TH",
    recurrence_exceptions: "[" + String(start + 7 * DAY) + "]",
    reminder_minutes: 10,
    metadata: '{"habit":true}',
    linkado_action_id: null,
    created_at: 1,
    updated_at: 2,
    ...change,
  };
}

const occurrenceOf = (event: Event, start: number): EventOccurrence => ({
  event,
  occurrence_starts_at: start,
  occurrence_ends_at: start + (event.ends_at - event.starts_at),
  is_recurring: event.recurrence_rule !== null,
  occurrence_id: `${event.id}@${start}`,
});

describe("writes start from the stored event", () => {
  it("keeps the free colour and metadata that the page does not show", () => {
    const input = inputOf(makeEvent());
    expect(input).toMatchObject({ color_hex: "#123456", metadata: '{"habit":true}', recurrence_exceptions: expect.any(String), reminder_minutes: 10 });
    expect(Object.keys(input)).toHaveLength(12);
  });

  it("moves a whole series with its exclusions and weekdays", () => {
    const event = makeEvent();
    const thursday = event.starts_at + 3 * DAY;
    // The Thursday occurrence dragged to Friday, one hour later, and made two hours long.
    const moved = seriesMoved(occurrenceOf(event, thursday), thursday + DAY + HOUR, thursday + DAY + 3 * HOUR);
    expect(moved.starts_at).toBe(event.starts_at + DAY + HOUR);
    expect(moved.ends_at - moved.starts_at).toBe(2 * HOUR);
    expect(moved.recurrence_rule).toBe("FREQ=WEEKLY;BYDAY=TU,FR");
    expect(moved.recurrence_exceptions).toBe(`[${event.starts_at + 7 * DAY + DAY + HOUR}]`);
    expect(moved.metadata).toBe(event.metadata);
  });

  it("detaches one occurrence as a single event", () => {
    const copy = detachedOccurrence(makeEvent(), 100, 200, { title: "Autre" });
    expect(copy).toMatchObject({ title: "Autre", starts_at: 100, ends_at: 200, recurrence_rule: null, recurrence_exceptions: null, reminder_minutes: 10 });
  });

  it("ends the series before an occurrence, or answers null for its first", () => {
    const event = makeEvent({ recurrence_rule: "FREQ=WEEKLY;BYDAY=MO,TH;COUNT=20" });
    expect(endedBefore(event, event.starts_at + 3 * DAY)?.recurrence_rule).toBe("FREQ=WEEKLY;BYDAY=MO,TH;UNTIL=20270107T085959Z");
    expect(endedBefore(event, event.starts_at)).toBeNull();
  });

  it("writes exclusions in the back end's own form", () => {
    expect(exclusionsText([900, 100, 250])).toBe("[100,250,900]");
    expect(exclusionsText([])).toBeNull();
  });
});

describe("targets", () => {
  it.each([
    [ID, { eventId: ID, occurrenceStart: null }],
    [`${ID}@1799999999000`, { eventId: ID, occurrenceStart: 1799999999000 }],
    ["intent:new", null],
    ["abc", null],
  ])("%s", (target, expected) => expect(parseEventTarget(target)).toEqual(expected));

  it("picks the named occurrence, else the next one", () => {
    const event = makeEvent();
    const list = [0, 3, 7].map((d) => occurrenceOf(event, event.starts_at + d * DAY));
    expect(pickOccurrence(list, { eventId: ID, occurrenceStart: event.starts_at + 3 * DAY }, 0)).toBe(list[1]);
    expect(pickOccurrence(list, { eventId: ID, occurrenceStart: null }, event.starts_at + 2 * DAY)).toBe(list[1]);
    expect(pickOccurrence(list, { eventId: ID, occurrenceStart: 5 }, 0)).toBeNull();
  });
});

describe("failures in the user's words", () => {
  const t = ((key: string, options?: { detail?: string }) => (options?.detail ? `${key}|${options.detail}` : key)) as unknown as TFunction;
  it.each([
    [{ kind: "SessionRequired" }, "errors.session"],
    [{ kind: "NotFound", message: ID }, "errors.notFound"],
    [{ kind: "InvalidInput", message: "title must not be empty" }, "errors.titleEmpty|title must not be empty"],
    [{ kind: "InvalidInput", message: "occurrence 5 already excluded" }, "errors.alreadyExcluded"],
    [{ kind: "InvalidInput", message: "invalid iCalendar: line 3" }, "errors.notIcal|invalid iCalendar: line 3"],
    [{ kind: "DatabaseError", message: "disk I/O error" }, "errors.save|disk I/O error"],
    [new Error("shell down"), "errors.save|shell down"],
  ])("%j", (error, text) => expect(failureText(t, error, "errors.save")).toBe(text));
});
