// The pure parts of the home page: the recently edited items of the modules merged newest
// first, their age, and the order of the open actions (overdue first).
import type { Route } from "../../app/routes";
import type { Action } from "../plan-action";

export type RecentModule = Route;

export interface RecentItem {
  readonly id: string;
  readonly module: RecentModule;
  readonly title: string;
  readonly updated_at: number;
}

export const RECENT_SHOWN = 7;
export const ACTIONS_SHOWN = 7;

/** Merges the lists, newest first, and keeps the first seven. */
export function mergeRecent(lists: readonly (readonly RecentItem[])[]): RecentItem[] {
  return lists
    .flat()
    .sort((a, b) => b.updated_at - a.updated_at)
    .slice(0, RECENT_SHOWN);
}

export type Age = { readonly unit: "justNow" } | { readonly unit: "minAgo" | "hAgo" | "dAgo"; readonly count: number };

/** How long ago, each unit rounded down. */
export function ageOf(updatedAt: number, now: number): Age {
  const minutes = Math.floor((now - updatedAt) / 60_000);
  if (minutes < 1) return { unit: "justNow" };
  if (minutes < 60) return { unit: "minAgo", count: minutes };
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return { unit: "hAgo", count: hours };
  return { unit: "dAgo", count: Math.floor(hours / 24) };
}

const isOverdue = (action: Action, now: number) => action.due_date !== null && action.due_date < now;

/** Overdue first; then by due date; dated before undated; two undated newest first. */
export function sortOpenActions(actions: readonly Action[], now: number): Action[] {
  return [...actions].sort((a, b) => {
    const overdue = Number(isOverdue(b, now)) - Number(isOverdue(a, now));
    if (overdue !== 0) return overdue;
    if (a.due_date !== null && b.due_date !== null) return a.due_date - b.due_date;
    if (a.due_date !== null) return -1;
    if (b.due_date !== null) return 1;
    return b.created_at - a.created_at;
  });
}
