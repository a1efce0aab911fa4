// Moving and resizing occurrences with the pointer. The views mark their drop places with
// data-day (a local midnight) and, in the time grid, data-grid; a drop on a month cell keeps
// the time of day, a drop in the grid takes the quarter hour under the pointer.
import { useCallback, useEffect, useRef, useState } from "react";
import type { EventOccurrence } from "./api";
import { atMinute, daysBetween, addDays, MINUTE, minuteOfDay, snapMinutes, SNAP_MINUTES } from "./calendarDates";

export type DragMode = "move" | "resize";

export interface DragPreview {
  readonly occurrenceId: string;
  readonly start: number;
  readonly end: number;
}

interface Grab {
  readonly occurrence: EventOccurrence;
  readonly mode: DragMode;
  readonly x: number;
  readonly y: number;
  /** Minutes between the occurrence's start and the point grabbed (time grid only). */
  readonly offset: number;
  moved: boolean;
}

/** Pointer travel below which a press is a click. */
const CLICK_SLOP = 4;

/** The day and minute under a point, from the drop places the views draw. */
function placeAt(x: number, y: number): { day: number; minute: number | null } | null {
  const element = document.elementFromPoint(x, y)?.closest<HTMLElement>("[data-day]");
  if (!element) return null;
  const day = Number(element.dataset.day);
  if (element.dataset.grid === undefined) return { day, minute: null };
  const rect = element.getBoundingClientRect();
  return { day, minute: Math.min(1440, Math.max(0, ((y - rect.top) / rect.height) * 1440)) };
}

/** Where an occurrence lands when dropped at a place. */
export function dropped(occurrence: EventOccurrence, mode: DragMode, place: { day: number; minute: number | null }, offset: number): { start: number; end: number } {
  const start = occurrence.occurrence_starts_at;
  const length = occurrence.occurrence_ends_at - start;
  if (occurrence.event.all_day) {
    // Stored from UTC midnight: whole days move, wherever the drop lands.
    const utc = new Date(start);
    const days = daysBetween(new Date(utc.getUTCFullYear(), utc.getUTCMonth(), utc.getUTCDate()).getTime(), place.day);
    return { start: start + days * 86_400_000, end: start + days * 86_400_000 + length };
  }
  if (place.minute === null) {
    // A month cell: the same time of day on another day.
    const moved = addDays(start, daysBetween(start, place.day));
    return { start: moved, end: moved + length };
  }
  if (mode === "resize") {
    const end = Math.max(start + SNAP_MINUTES * MINUTE, atMinute(place.day, snapMinutes(place.minute)));
    return { start, end };
  }
  const moved = atMinute(place.day, snapMinutes(place.minute - offset));
  return { start: moved, end: moved + length };
}

/**
 * The pointer handling of the views: `begin` on a press; a release that barely moved is a
 * click (`onClick`), any other calls `onDrop` with the new times. `preview` follows the pointer.
 */
export function useOccurrenceDrag(onDrop: (occurrence: EventOccurrence, start: number, end: number) => void, onClick: (occurrence: EventOccurrence) => void) {
  const grab = useRef<Grab | null>(null);
  const [preview, setPreview] = useState<DragPreview | null>(null);
  const handlers = useRef({ onDrop, onClick });
  handlers.current = { onDrop, onClick };

  useEffect(() => {
    const target = (held: Grab, event: PointerEvent) => {
      const place = placeAt(event.clientX, event.clientY);
      return place ? dropped(held.occurrence, held.mode, place, held.offset) : null;
    };
    const move = (event: PointerEvent) => {
      const held = grab.current;
      if (!held) return;
      if (!held.moved && Math.hypot(event.clientX - held.x, event.clientY - held.y) < CLICK_SLOP) return;
      held.moved = true;
      const landing = target(held, event);
      if (landing) setPreview({ occurrenceId: held.occurrence.occurrence_id, ...landing });
    };
    const up = (event: PointerEvent) => {
      const held = grab.current;
      if (!held) return;
      grab.current = null;
      setPreview(null);
      if (!held.moved) {
        handlers.current.onClick(held.occurrence);
        return;
      }
      const landing = target(held, event);
      if (landing && (landing.start !== held.occurrence.occurrence_starts_at || landing.end !== held.occurrence.occurrence_ends_at)) {
        handlers.current.onDrop(held.occurrence, landing.start, landing.end);
      }
    };
    const cancel = () => {
      grab.current = null;
      setPreview(null);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
    window.addEventListener("pointercancel", cancel);
    return () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      window.removeEventListener("pointercancel", cancel);
    };
  }, []);

  const begin = useCallback((event: React.PointerEvent, occurrence: EventOccurrence, mode: DragMode) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    event.preventDefault();
    const place = placeAt(event.clientX, event.clientY);
    const offset = place?.minute != null && place.day !== undefined ? atMinuteOffset(occurrence.occurrence_starts_at, place.day, place.minute) : 0;
    grab.current = { occurrence, mode, x: event.clientX, y: event.clientY, offset, moved: false };
  }, []);

  return { begin, preview };
}

/** Minutes from the occurrence's start to the grabbed point (which may lie on a later day). */
function atMinuteOffset(start: number, day: number, minute: number): number {
  return daysBetween(start, day) * 1440 + minute - minuteOfDay(start);
}
