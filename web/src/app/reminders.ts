// Time left until a reminded occurrence, as the reminder notice words it.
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
