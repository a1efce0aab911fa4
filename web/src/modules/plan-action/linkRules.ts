// The pure parts of the pieces that tie actions to other things: the source an action
// shows, chip and badge texts, the project picker's matching, tag suggestions, and the
// records an edit, a tag change and an undo send.
import type { Action, ActionInput, ActionPatch, ActionSource } from "./api";

/** The source shown for an action: a live one (primary first), else a removed one, shown as removed. */
export function shownSource(sources: readonly ActionSource[]): { source: ActionSource; removed: boolean } | null {
  const live = sources.filter((s) => s.source_removed_at === null || s.source_removed_at === undefined);
  const pool = live.length > 0 ? live : sources;
  const source = pool.find((s) => s.is_primary) ?? pool[0];
  return source ? { source, removed: live.length === 0 } : null;
}

/** Modules whose artefacts a source can name: the route a chip opens. */
export const SOURCE_ROUTES: Readonly<Record<string, string>> = {
  foldane_file: "foldane",
  foldane_folder: "foldane",
  kalora_event: "kalora",
  scriva_doc: "scriva",
  tabrio_cell: "tabrio",
  tabrio_sheet: "tabrio",
  notella_note: "notella",
};

export function chipLabel(label: string): string {
  const characters = [...label];
  return characters.length > 28 ? `${characters.slice(0, 27).join("")}…` : label;
}

/** Nothing for a count that is not a finite number above 0; "99+" above 99. */
export function countBadge(count: number): string | null {
  if (!Number.isFinite(count) || count <= 0) return null;
  return count > 99 ? "99+" : String(Math.floor(count));
}

function folded(text: string): string {
  return text.toLowerCase().normalize("NFD").replace(/[\u0300-\u036f]/g, "");
}

function inOrder(title: string, query: string): boolean {
  let at = 0;
  for (const c of title) if (c === query[at]) at += 1;
  return at === query.length;
}

/** The first 8 projects for `query`: starts with 60, contains 30, in order 15; then shorter, then locale order. */
export function matchProjects(query: string, projects: readonly Action[], excluded: ReadonlySet<string> = new Set()): Action[] {
  const candidates = projects.filter((p) => !excluded.has(p.id));
  const q = folded(query.trim());
  if (q === "") return candidates.slice(0, 8);
  return candidates
    .map((project) => {
      const title = folded(project.title);
      const score = title.startsWith(q) ? 60 : title.includes(q) ? 30 : inOrder(title, q) ? 15 : 0;
      return { project, score };
    })
    .filter(({ score }) => score > 0)
    .sort((a, b) => b.score - a.score || a.project.title.length - b.project.title.length || a.project.title.localeCompare(b.project.title))
    .slice(0, 8)
    .map(({ project }) => project);
}

/** Up to 5 known tags not chosen yet, containing the typed text (lower case). */
export function tagSuggestions(all: readonly string[], chosen: readonly string[], typed: string): string[] {
  const needle = typed.toLowerCase();
  return all.filter((tag) => !chosen.includes(tag) && tag.toLowerCase().includes(needle)).slice(0, 5);
}

/** The chosen tags trimmed, empty ones and repeats dropped. */
export function cleanTags(tags: readonly string[]): string[] {
  return [...new Set(tags.map((t) => t.trim()).filter((t) => t !== ""))];
}

export function tagChanges(before: readonly string[], after: readonly string[]): { added: string[]; removed: string[] } {
  const next = cleanTags(after);
  return { added: next.filter((t) => !before.includes(t)), removed: before.filter((t) => !next.includes(t)) };
}

export interface ActionFields {
  readonly title: string;
  readonly description: string;
  readonly status: Action["status"];
  readonly priority: Action["priority"];
  /** A local date-time ("YYYY-MM-DDTHH:mm"), or empty. */
  readonly due: string;
}

function dueOf(due: string): number | null {
  const ms = due === "" ? NaN : new Date(due).getTime();
  return Number.isFinite(ms) ? ms : null;
}

/** Creation: trimmed texts, an empty description or due date left out, at the root. */
export function createInput(fields: ActionFields): ActionInput {
  const description = fields.description.trim();
  const due = dueOf(fields.due);
  return {
    title: fields.title.trim(),
    status: fields.status,
    priority: fields.priority,
    ...(description ? { description } : {}),
    ...(due !== null ? { due_date: due } : {}),
  };
}

/** An edit: an emptied description or due date is cleared. */
export function editPatch(fields: ActionFields): ActionPatch {
  const description = fields.description.trim();
  return {
    title: fields.title.trim(),
    description: description === "" ? null : description,
    status: fields.status,
    priority: fields.priority,
    due_date: dueOf(fields.due),
  };
}

/** The local date-time an input of type datetime-local shows for `ms`. */
export function localDateTime(ms: number | null): string {
  if (ms === null) return "";
  const d = new Date(ms);
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}T${pad(d.getHours())}:${pad(d.getMinutes())}`;
}

/**
 * Undoing a deletion creates the action again (new id, no tags, no sources). A parent
 * re-created earlier in the same undo is named by its new id.
 */
export function recreateInput(action: Action, recreated: ReadonlyMap<string, string>): ActionInput {
  const parent = action.parent_id === null ? null : (recreated.get(action.parent_id) ?? action.parent_id);
  return {
    title: action.title,
    status: action.status,
    priority: action.priority,
    ...(action.description !== null ? { description: action.description } : {}),
    ...(parent !== null ? { parent_id: parent } : {}),
    ...(action.due_date !== null ? { due_date: action.due_date } : {}),
  };
}

/**
 * The order an undo re-creates deleted actions in: each parent before the children it had
 * among them, so that a child can be filed under its parent's new id. The deletion order
 * (priority first) would otherwise name a parent that is still in the trash.
 */
export function parentsFirst(deleted: readonly Action[]): Action[] {
  const byId = new Map(deleted.map((action) => [action.id, action]));
  const placed = new Set<string>();
  const order: Action[] = [];
  const place = (action: Action, trail: Set<string>) => {
    if (placed.has(action.id) || trail.has(action.id)) return;
    trail.add(action.id);
    const parent = action.parent_id === null ? undefined : byId.get(action.parent_id);
    if (parent) place(parent, trail);
    placed.add(action.id);
    order.push(action);
  };
  for (const action of deleted) place(action, new Set());
  return order;
}

/**
 * The input re-creating a deleted action during an undo. A parent deleted with it and
 * re-created names its new id; a parent deleted with it that could not be re-created is
 * left out, so that the child comes back as a root rather than not at all.
 */
export function undoInput(action: Action, recreated: ReadonlyMap<string, string>, deletedIds: ReadonlySet<string>): ActionInput {
  const input = recreateInput(action, recreated);
  if (action.parent_id !== null && deletedIds.has(action.parent_id) && !recreated.has(action.parent_id)) {
    const { parent_id: _lost, ...rest } = input;
    return rest;
  }
  return input;
}
