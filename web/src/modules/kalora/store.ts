// What the calendar shows: the view (kept across restarts) and the day it is placed on.
// Held outside the page so that the palette's "today" works before the page has mounted.
import { create } from "zustand";
import { readLocal, writeLocal } from "../../prefs/localStore";
import { startOfDay, step, VIEWS, type View } from "./calendarDates";

export const VIEW_KEY = "varelix.kalora.view";

function storedView(): View {
  const stored = readLocal(VIEW_KEY);
  return (VIEWS as readonly string[]).includes(stored ?? "") ? (stored as View) : "week";
}

interface CalendarState {
  view: View;
  /** Any instant of the day the view is placed on. */
  cursor: number;
  setView(view: View): void;
  goTo(ms: number): void;
  today(): void;
  move(direction: 1 | -1): void;
  /** A dialog the page opens as soon as it is shown (asked by the palette). */
  asked: "export" | null;
  ask(dialog: "export"): void;
  /** Takes the asked dialog, once. */
  takeAsked(): "export" | null;
}

export const useCalendar = create<CalendarState>((set, get) => ({
  view: storedView(),
  cursor: startOfDay(Date.now()),
  setView(view) {
    writeLocal(VIEW_KEY, view);
    set({ view });
  },
  goTo: (ms) => set({ cursor: startOfDay(ms) }),
  today: () => set({ cursor: startOfDay(Date.now()) }),
  move: (direction) => set({ cursor: step(get().view, get().cursor, direction) }),
  asked: null,
  ask: (dialog) => set({ asked: dialog }),
  takeAsked() {
    const asked = get().asked;
    if (asked !== null) set({ asked: null });
    return asked;
  },
}));
