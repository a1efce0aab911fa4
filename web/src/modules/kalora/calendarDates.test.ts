import { afterAll, describe, expect, it } from "vitest";
import type { Event, EventOccurrence } from "./api";
import { step, viewWindow, visibleDays } from "./calendarDates";
import { allDayCovers } from "./CalendarViews";
import { dropped } from "./dragging";
import { newForm, occurrenceForm, readForm } from "./eventForm";

// Set before the tables below are built: they hold local times of Paris.
const savedZone = process.env.TZ;
process.env.TZ = "Europe/Paris";
afterAll(() => void (process.env.TZ = savedZone));

const local = (...parts: number[]) => new Date(...(parts as [number, number, number, number, number])).getTime();
const HOUR = 3_600_000;

describe("what each view shows", () => {
  it("draws a month as whole weeks from Monday", () => {
    const days = visibleDays("month", local(2027, 1, 14)); // February 2027 starts on a Monday
    expect(days).toHaveLength(28);
    expect(days[0]).toBe(local(2027, 1, 1));
    const march = visibleDays("month", local(2027, 2, 31));
    expect([march.length, new Date(march[0]).getDate(), new Date(march.at(-1)!).getDate()]).toEqual([35, 1, 4]);
  });

  it("asks for the window from the first midnight to the one after the last day, across a clock change", () => {
    // The week of 2027-03-28, when Paris moves to summer time: the day is 23 hours long.
    const window = viewWindow("week", local(2027, 2, 28, 12));
    expect(window).toEqual({ from: local(2027, 2, 22), to: local(2027, 2, 29) });
    expect(viewWindow("day", local(2027, 2, 28, 12))).toEqual({ from: local(2027, 2, 28), to: local(2027, 2, 29) });
    expect(local(2027, 2, 29) - local(2027, 2, 28)).toBe(23 * HOUR);
  });

  it("moves by a period", () => {
    expect(step("month", local(2027, 0, 31), 1)).toBe(local(2027, 1, 1));
    expect(step("week", local(2027, 0, 6), -1)).toBe(local(2026, 11, 28));
    expect(step("agenda", local(2027, 0, 1), 1)).toBe(local(2027, 0, 31));
  });
});

function occurrence(start: number, end: number, change: Partial<Event> = {}): EventOccurrence {
  const event = { id: "e", title: "x", starts_at: start, ends_at: end, all_day: false, recurrence_rule: null, recurrence_exceptions: null, description: null, location: null, color_id: null, reminder_minutes: null, ...change } as Event;
  return { event, occurrence_starts_at: start, occurrence_ends_at: end, is_recurring: false, occurrence_id: `e@${start}` };
}

describe("where a drag lands", () => {
  const o = occurrence(local(2027, 0, 4, 10), local(2027, 0, 4, 11));
  it.each([
    ["a month cell keeps the time of day", "move", { day: local(2027, 0, 7), minute: null }, 0, [local(2027, 0, 7, 10), local(2027, 0, 7, 11)]],
    ["the grid snaps to the quarter hour under the grab point", "move", { day: local(2027, 0, 5), minute: 14 * 60 + 50 }, 30, [local(2027, 0, 5, 14, 15), local(2027, 0, 5, 15, 15)]],
    ["a resize moves the end only", "resize", { day: local(2027, 0, 4), minute: 12 * 60 + 8 }, 0, [local(2027, 0, 4, 10), local(2027, 0, 4, 12, 15)]],
    ["a resize never ends before a quarter hour", "resize", { day: local(2027, 0, 4), minute: 9 * 60 }, 0, [local(2027, 0, 4, 10), local(2027, 0, 4, 10, 15)]],
  ] as const)("%s", (_name, mode, place, offset, [start, end]) => expect(dropped(o, mode, place, offset)).toEqual({ start, end }));

  it("moves an all-day event by whole UTC days", () => {
    const allDay = occurrence(Date.UTC(2027, 0, 4), Date.UTC(2027, 0, 5), { all_day: true });
    expect(dropped(allDay, "move", { day: local(2027, 0, 6), minute: 600 }, 0)).toEqual({ start: Date.UTC(2027, 0, 6), end: Date.UTC(2027, 0, 7) });
  });
});

describe("the event form", () => {
  it("stores all-day events from UTC midnight, the last day included", () => {
    const form = { ...newForm(local(2027, 0, 4), true), title: " Congés ", endDate: "2027-01-06" };
    const read = readForm(form);
    expect(read).toMatchObject({ values: { title: "Congés", allDay: true, start: Date.UTC(2027, 0, 4), end: Date.UTC(2027, 0, 7), rule: null } });
    if ("values" in read) expect(occurrenceForm(occurrence(read.values.start, read.values.end, { all_day: true }))).toMatchObject({ startDate: "2027-01-04", endDate: "2027-01-06" });
  });

  it("writes a weekly rule with a reminder", () => {
    const form = { ...newForm(local(2027, 0, 4, 10), false), title: "Standup", reminder: "10", recurrence: { ...newForm(0, false).recurrence!, frequency: "weekly" as const, weekdays: [0, 3] } };
    expect(readForm(form)).toMatchObject({ values: { reminder: 10, rule: "FREQ=WEEKLY;BYDAY=MO,TH", start: local(2027, 0, 4, 10), end: local(2027, 0, 4, 11) } });
  });

  it.each([
    [{ title: "  " }, "titleEmpty"],
    [{ endTime: "09:00" }, "endBeforeStart"],
    [{ startDate: "2027-02-30" }, "badDate"],
    [{ reminder: "-5" }, "badReminder"],
    [{ reminder: "1.5" }, "badReminder"],
  ])("refuses %j", (change, problem) => {
    expect(readForm({ ...newForm(local(2027, 0, 4, 10), false), title: "x", ...change })).toEqual({ problem });
  });
});

describe("an all-day event pressed on a day", () => {
  // West of UTC a UTC midnight falls on the evening before: each step must keep the day.
  it.each(["America/New_York", "Europe/Paris"])("lands on that day in %s: form, stored days, drawn days and drags", (zone) => {
    process.env.TZ = zone;
    try {
      const wednesday = local(2027, 0, 6);
      const form = { ...newForm(wednesday, true), title: "Congés" };
      expect([form.startDate, form.endDate]).toEqual(["2027-01-06", "2027-01-06"]);
      expect(readForm(form)).toMatchObject({ values: { start: Date.UTC(2027, 0, 6), end: Date.UTC(2027, 0, 7) } });
      const stored = occurrence(Date.UTC(2027, 0, 6), Date.UTC(2027, 0, 7), { all_day: true });
      expect(occurrenceForm(stored)).toMatchObject({ startDate: "2027-01-06", endDate: "2027-01-06" });
      expect([local(2027, 0, 5), wednesday, local(2027, 0, 7)].map((day) => allDayCovers(stored, day))).toEqual([false, true, false]);
      expect(dropped(stored, "move", { day: local(2027, 0, 8), minute: null }, 0)).toEqual({ start: Date.UTC(2027, 0, 8), end: Date.UTC(2027, 0, 9) });
    } finally {
      process.env.TZ = "Europe/Paris";
    }
  });
});
