// The artefact the user is working on, as the module pages report it (at most one): the
// quick action capture anchors the new action to it when it belongs to the page shown.
import { create } from "zustand";
import type { Route } from "./routes";

export interface Activity {
  readonly module: Route;
  readonly sourceType: string;
  readonly sourceId: string;
  readonly label: string;
  readonly deepLink: string;
}

interface ActivityState {
  current: Activity | null;
  /** Replaces the current artefact. */
  report(activity: Activity): void;
  /** Empties it only when it belongs to `module`. */
  clear(module: Route): void;
}

export const useActivity = create<ActivityState>((set) => ({
  current: null,
  report: (activity) => set({ current: activity }),
  clear: (module) => set((state) => (state.current?.module === module ? { current: null } : state)),
}));

/** The artefact a capture made on `route` anchors to: the current one when it belongs there. */
export function anchorFor(current: Activity | null, route: Route): Activity | null {
  return current !== null && current.module === route ? current : null;
}
