// The pure parts of the action-plan page: the tree of the loaded actions, due labels, the
// filter bar's presets and the error text of a failed command. No React, no back end.
import { isWireError } from "../../ipc/errors";
import type { Action, ActionStatus, ListActionsFilter } from "./api";

export const DAY_MS = 86_400_000;

export const STATUSES: readonly ActionStatus[] = ["todo", "in_progress", "waiting", "done", "cancelled"];
export const KANBAN_STATUSES: readonly ActionStatus[] = ["todo", "in_progress", "waiting", "done"];
export const PRIORITIES = ["critical", "high", "medium", "low"] as const;

export interface TreeNode {
  readonly action: Action;
  readonly children: TreeNode[];
}

/** Roots are the actions without a parent or whose parent is not loaded; children keep load order. */
export function buildTree(actions: readonly Action[]): TreeNode[] {
  const nodes = new Map<string, TreeNode>(actions.map((action) => [action.id, { action, children: [] }]));
  const roots: TreeNode[] = [];
  for (const action of actions) {
    const node = nodes.get(action.id)!;
    const parent = action.parent_id === null ? undefined : nodes.get(action.parent_id);
    if (parent && parent !== node) parent.children.push(node);
    else roots.push(node);
  }
  return roots;
}

export function startOfDay(ms: number): number {
  const day = new Date(ms);
  day.setHours(0, 0, 0, 0);
  return day.getTime();
}

export type DueLabel =
  | { readonly kind: "none" }
  | { readonly kind: "date"; readonly date: number }
  | { readonly kind: "today" | "tomorrow" }
  | { readonly kind: "in"; readonly count: number }
  | { readonly kind: "late"; readonly count: number };

/** Days counted between local day starts; a closed action with a date shows the date. */
export function dueLabel(action: Pick<Action, "due_date" | "status">, now: number): DueLabel {
  if (action.due_date === null) return { kind: "none" };
  if (action.status === "done" || action.status === "cancelled") return { kind: "date", date: action.due_date };
  const n = Math.round((startOfDay(action.due_date) - startOfDay(now)) / DAY_MS);
  if (n === 0) return { kind: "today" };
  if (n === 1) return { kind: "tomorrow" };
  if (n > 1) return { kind: "in", count: n };
  return { kind: "late", count: -n };
}

export function isOverdue(action: Pick<Action, "due_date" | "status">, now: number): boolean {
  return action.due_date !== null && action.due_date < now && action.status !== "done" && action.status !== "cancelled";
}

export type DuePreset = "today" | "week" | "overdue";

const OPEN_STATUSES: readonly ActionStatus[] = ["todo", "in_progress", "waiting"];

/** Days from today to the start of next Monday (1 on a Sunday). */
function daysToNextMonday(now: number): number {
  const weekday = new Date(now).getDay(); // 0 = Sunday
  return weekday === 0 ? 1 : 8 - weekday;
}

export function presetFilter(preset: DuePreset, filter: ListActionsFilter, now: number): ListActionsFilter {
  const t0 = startOfDay(now);
  const { due_date_after: _after, due_date_before: _before, ...rest } = filter;
  switch (preset) {
    case "today":
      return { ...rest, due_date_after: t0 - 1, due_date_before: t0 + DAY_MS };
    case "week":
      return { ...rest, due_date_after: t0 - 1, due_date_before: t0 + daysToNextMonday(now) * DAY_MS };
    case "overdue":
      return { ...rest, due_date_before: t0, status: OPEN_STATUSES };
  }
}

export function activePreset(filter: ListActionsFilter, now: number): DuePreset | null {
  const t0 = startOfDay(now);
  const { due_date_after: after, due_date_before: before } = filter;
  if (before === t0 && after === undefined) return "overdue";
  if (after === t0 - 1 && before === t0 + DAY_MS) return "today";
  if (after === t0 - 1 && before !== undefined && before > t0 + DAY_MS && before <= t0 + 7 * DAY_MS) return "week";
  return null;
}

/** Pressing a preset: the active one is removed (with its status list for "overdue"). */
export function togglePreset(preset: DuePreset, filter: ListActionsFilter, now: number): ListActionsFilter {
  if (activePreset(filter, now) !== preset) return presetFilter(preset, filter, now);
  const { due_date_after: _after, due_date_before: _before, ...rest } = filter;
  if (preset !== "overdue") return rest;
  const { status: _status, ...withoutStatus } = rest;
  return withoutStatus;
}

/** Adds or removes one member of a list key; an empty list removes the key. */
export function toggleMember<K extends "status" | "priority">(
  filter: ListActionsFilter,
  key: K,
  value: NonNullable<ListActionsFilter[K]>[number],
): ListActionsFilter {
  const current = (filter[key] ?? []) as readonly string[];
  const next = current.includes(value) ? current.filter((v) => v !== value) : [...current, value];
  const { [key]: _removed, ...rest } = filter;
  return next.length === 0 ? rest : { ...rest, [key]: next };
}

export function isFiltered(filter: ListActionsFilter): boolean {
  return (
    (filter.status?.length ?? 0) > 0 ||
    (filter.priority?.length ?? 0) > 0 ||
    filter.due_date_after !== undefined ||
    filter.due_date_before !== undefined ||
    (filter.tags?.length ?? 0) > 0 ||
    filter.orphan_only === true
  );
}

/** The text key of a failed call: the two kinds with their own text, else the operation's. */
export function failureKey(error: unknown, operationKey: string): string {
  if (isWireError(error) && error.kind === "SessionRequired") return "errors.sessionRequired";
  if (isWireError(error) && error.kind === "MaxDepthExceeded") return "errors.maxDepth";
  return operationKey;
}

export function completionRate(done: number, total: number): number {
  return total === 0 ? 0 : Math.round((100 * done) / total);
}
