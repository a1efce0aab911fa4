// The speaker's stopwatch: pausing keeps the time run so far; every operation takes the
// current time so that it can be tested without a clock.
export interface Stopwatch {
  readonly running: boolean;
  readonly accumulatedMs: number;
  readonly startedAt: number | null;
}

export const createStopwatch = (running: boolean, now: number): Stopwatch => ({ running, accumulatedMs: 0, startedAt: running ? now : null });

export function toggleStopwatch(watch: Stopwatch, now: number): Stopwatch {
  if (watch.running) return { running: false, accumulatedMs: elapsedMs(watch, now), startedAt: null };
  return { running: true, accumulatedMs: watch.accumulatedMs, startedAt: now };
}

export const resetStopwatch = (watch: Stopwatch, now: number): Stopwatch => createStopwatch(watch.running, now);

export function elapsedMs(watch: Stopwatch, now: number): number {
  if (!watch.running || watch.startedAt === null) return watch.accumulatedMs;
  return watch.accumulatedMs + Math.max(0, now - watch.startedAt);
}

const two = (n: number) => String(n).padStart(2, "0");

/** "m:ss" with two-digit minutes, or "h:mm:ss" from one hour on. */
export function formatElapsed(ms: number): string {
  const s = Math.max(0, Math.floor(ms / 1000));
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  return h > 0 ? `${h}:${two(m)}:${two(s % 60)}` : `${two(m)}:${two(s % 60)}`;
}

/** The wall clock's hours and minutes as the interface language writes them, not the system. */
export const clockText = (now: number, language: string): string => new Date(now).toLocaleTimeString(language, { hour: "2-digit", minute: "2-digit" });
