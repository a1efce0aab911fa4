// @vitest-environment jsdom
// A reminder notice counts down, leaves when its occurrence starts or when dismissed, and a
// second reminder of the same occurrence does not show it twice; none outlives the session.
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../test/renderScreen";
import { useReminders } from "../reminders";
import { ReminderNotices } from "./ReminderNotices";

afterEach(() => {
  vi.useRealTimers();
  useReminders.setState({ shown: [] });
});

const notices = () => [...document.querySelectorAll("[data-testid=reminder-notice]")].map((n) => n.querySelector("[data-testid=reminder-left]")?.textContent);

describe("reminder notices", () => {
  it("count down, leave at the start or when dismissed, once per occurrence", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "Date"] });
    const now = Date.UTC(2027, 0, 4, 9, 0);
    vi.setSystemTime(now);
    const call = { event_id: "a", occurrence_starts_at: now + 14 * 60_000, title: "Appel", reminder_minutes: 15 };
    const later = { event_id: "b", occurrence_starts_at: now + 3 * 3_600_000, title: "Revue", reminder_minutes: 180 };
    await renderScreen(<ReminderNotices />);
    expect(document.querySelector("[data-testid=reminder-notices]")).toBeNull();

    act(() => {
      useReminders.getState().add(call);
      useReminders.getState().add(later);
      useReminders.getState().add(call);
    });
    expect(notices()).toEqual(["Dans 3 h", "Dans 14 min"]);

    await act(async () => void vi.advanceTimersByTime(5 * 60_000));
    expect(notices()).toEqual(["Dans 3 h", "Dans 9 min"]);

    await act(async () => void vi.advanceTimersByTime(9 * 60_000));
    expect(notices()).toEqual(["Dans 3 h"]);

    act(() => (document.querySelector('button[aria-label="Fermer le rappel"]') as HTMLButtonElement).click());
    expect(document.querySelector("[data-testid=reminder-notices]")).toBeNull();
  });

  it("are dropped when the frame goes with the session", async () => {
    const { root } = await renderScreen(<ReminderNotices />);
    act(() => useReminders.getState().add({ event_id: "a", occurrence_starts_at: Date.now() + 600_000, title: "Appel", reminder_minutes: 10 }));
    expect(document.querySelectorAll("[data-testid=reminder-notice]")).toHaveLength(1);
    act(() => root.unmount());
    expect(useReminders.getState().shown).toEqual([]);
  });
});
