// Reminder notices: the occurrences the scheduler reminded, kept until they start or the
// user dismisses them, and the time left as the notice words it.
import { create } from "zustand";

export type TimeLeft =
  | { readonly unit: "now" }
  | { readonly unit: "minutes" | "hours" | "days"; readonly count: number };

export function timeLeft(occurrenceStartsAt: number, now: number): TimeLeft {
  const minutes = Math.round((occurrenceStartsAt - now) / 60_000);
  if (minutes <= 0) return { unit: "now" };
  if (minutes < 60) return { unit: "minutes", count: minutes };
  if (minutes < 1440) return { unit: "hours", count: Math.round(minutes / 60) };
  return { unit: "days", count: Math.round(minutes / 1440) };
}

/** What "kalora:reminder:fired" carries. */
export interface ReminderFired {
  readonly event_id: string;
  readonly occurrence_starts_at: number;
  readonly title: string;
  readonly reminder_minutes: number;
}

const keyOf = (fired: ReminderFired) => `${fired.event_id}@${fired.occurrence_starts_at}`;

interface ReminderState {
  /** The notices shown, oldest first; one per occurrence. */
  readonly shown: readonly ReminderFired[];
  add(fired: ReminderFired): void;
  dismiss(fired: ReminderFired): void;
  /** Drops the notices of occurrences that have started by `now`. */
  expire(now: number): void;
}

export const useReminders = create<ReminderState>((set) => ({
  shown: [],
  add: (fired) => set((s) => ({ shown: [...s.shown.filter((r) => keyOf(r) !== keyOf(fired)), fired] })),
  dismiss: (fired) => set((s) => ({ shown: s.shown.filter((r) => keyOf(r) !== keyOf(fired)) })),
  expire: (now) =>
    set((s) => {
      const kept = s.shown.filter((r) => r.occurrence_starts_at > now);
      return kept.length === s.shown.length ? s : { shown: kept };
    }),
}));

export const reminderKey = keyOf;
