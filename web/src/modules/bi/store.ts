// The dashboards page's state: the list, the open dashboard with its definition (saved a
// moment after each change, and flushed when the page is left or the program quits), the
// description of each source, each tile's last result, and the query editor's run.
//
// Runs belong to the dashboard they were started for: a result that arrives after the user
// opened another dashboard, edited the tile or cancelled the run is dropped (the engine still
// finishes it; its own 30 s limit bounds that).
import { create } from "zustand";
import { useActivity } from "../../app/activity";
import { DelayedSave } from "../../ui/delayedSave";
import { runCommand } from "../../ui/runCommand";
import * as api from "./api";
import type { BiDashboard, BiDashboardPatch, BiQueryResult, BiSource, BiSourceDescription } from "./api";
import { parseDefinition, removeSource, replaceSource, serializeDefinition, type DashboardDefinition, type Tile } from "./model/definition";
import { fileName, fileSourceKind, sourceNameFrom } from "./model/sourceNames";
import { sourcesUsed } from "./model/sqlTokens";

export const SAVE_DELAY_MS = 600;
export const DEFAULT_MAX_ROWS = 5000;
/** A chart or number needs few rows; a table tile shows what the editor would. */
export const TILE_MAX_ROWS = 5000;

export type Run = { readonly status: "running"; readonly ticket: number } | { readonly status: "done"; readonly result: BiQueryResult; readonly maxRows: number } | { readonly status: "failed"; readonly error: unknown } | { readonly status: "cancelled" };

export type Description = { readonly status: "loading" } | { readonly status: "ready"; readonly description: BiSourceDescription } | { readonly status: "failed"; readonly error: unknown };

export type SaveState = "saved" | "pending" | "saving" | "failed";

export interface OpenDashboard {
  readonly id: string;
  readonly name: string;
  readonly definition: DashboardDefinition;
}

export interface Editor {
  /** The tile being edited, or null for a query not yet on the dashboard. */
  readonly tileId: string | null;
  readonly sql: string;
  readonly maxRows: number;
  readonly run: Run | null;
}

interface BiState {
  dashboards: BiDashboard[] | null;
  open: OpenDashboard | null;
  saveState: SaveState;
  descriptions: Readonly<Record<string, Description>>;
  tiles: Readonly<Record<string, Run>>;
  editor: Editor | null;
  busy: boolean;
}

const initial: BiState = { dashboards: null, open: null, saveState: "saved", descriptions: {}, tiles: {}, editor: null, busy: false };

export const useBi = create<BiState>(() => initial);
const set = useBi.setState;
const get = useBi.getState;
const busy = (running: boolean) => set({ busy: running });

let tickets = 0;
let saver: DelayedSave<{ definition: DashboardDefinition }, BiDashboardPatch, BiDashboard> | null = null;

export async function loadDashboards(): Promise<void> {
  const outcome = await runCommand(api.listDashboards);
  if (outcome.ok) set({ dashboards: outcome.value });
}

function reportActivity(open: OpenDashboard | null) {
  if (open) useActivity.getState().report({ module: "bi", sourceType: "bi_dashboard", sourceId: open.id, label: open.name, deepLink: open.id });
  else useActivity.getState().clear("bi");
}

/** Opens a stored dashboard: its sources are described and every tile runs again. False when it is gone. */
export async function openDashboard(id: string): Promise<boolean> {
  await closeDashboard();
  // The list holds each dashboard whole, kept current by this page's own writes: opening from
  // it spares a round trip. A target that names a dashboard not listed (yet) is read.
  const listed = get().dashboards?.find((d) => d.id === id);
  if (listed) {
    show(listed);
    return true;
  }
  const outcome = await runCommand(() => api.getDashboard(id), { busy });
  if (!outcome.ok || outcome.value === null) return false;
  show(outcome.value);
  return true;
}

function show(dashboard: BiDashboard) {
  const open = { id: dashboard.id, name: dashboard.name, definition: parseDefinition(dashboard.definition_json) };
  set({ open, saveState: "saved", descriptions: {}, tiles: {}, editor: null });
  startSaver(open.id);
  reportActivity(open);
  // The tiles first: a description loads its source as a query does, and run at the same time
  // the two would share the machine, so the sources are described once the tiles are drawn.
  const sources = open.definition.sources;
  set({ descriptions: Object.fromEntries(sources.map((source) => [source.name, { status: "loading" } as const])) });
  void Promise.allSettled(open.definition.tiles.map((tile) => runTile(tile.id))).then(() => {
    if (get().open?.id === open.id) for (const source of sources) void describe(source);
  });
}

/**
 * The open dashboard's definition, written a moment after each change. A failed write is shown
 * as a notice and tried again with the next change or flush, never on its own: each try would
 * raise one more notice.
 */
function startSaver(id: string): void {
  const current = new DelayedSave({
    patchOf: ({ definition }: { definition: DashboardDefinition }): BiDashboardPatch => ({ definition_json: serializeDefinition(definition) }),
    write: async (patch: BiDashboardPatch) => {
      const outcome = await runCommand(() => api.updateDashboard(id, patch));
      if (!outcome.ok) throw outcome.error;
      return outcome.value;
    },
    onState: (saveState) => {
      if (saver === current) set({ saveState });
    },
    onSaved: (saved: BiDashboard) => set((s) => ({ dashboards: s.dashboards && [saved, ...s.dashboards.filter((d) => d.id !== id)] })),
    delayMs: SAVE_DELAY_MS,
  });
  saver = current;
}

/** Saves what is pending and goes back to the list. */
export async function closeDashboard(): Promise<void> {
  if (!get().open) return;
  await flushSave();
  saver?.release();
  saver = null;
  set({ open: null, descriptions: {}, tiles: {}, editor: null, saveState: "saved" });
  reportActivity(null);
}

/** Leaving the page: pending changes are written; the open dashboard stays for the next visit. */
export const leavePage = () => flushSave();

export async function createDashboard(name: string, definition: DashboardDefinition): Promise<boolean> {
  const outcome = await runCommand(() => api.createDashboard({ name, definition_json: serializeDefinition(definition) }), { busy });
  if (!outcome.ok) return false;
  await closeDashboard();
  set((s) => ({ dashboards: [outcome.value, ...(s.dashboards ?? []).filter((d) => d.id !== outcome.value.id)] }));
  show(outcome.value);
  return true;
}

export async function renameDashboard(id: string, name: string): Promise<boolean> {
  const outcome = await runCommand(() => api.updateDashboard(id, { name }), { busy });
  if (!outcome.ok) return false;
  const renamed = outcome.value;
  set((s) => ({
    dashboards: s.dashboards && [renamed, ...s.dashboards.filter((d) => d.id !== id)],
    open: s.open?.id === id ? { ...s.open, name: renamed.name } : s.open,
  }));
  if (get().open?.id === id) reportActivity(get().open);
  return true;
}

export async function deleteDashboard(id: string): Promise<boolean> {
  if (get().open?.id === id) {
    // Nothing pending may be written after the delete: it would answer NotFound.
    await saver?.drop();
  }
  const outcome = await runCommand(() => api.deleteDashboard(id), { busy });
  if (!outcome.ok) return false;
  if (get().open?.id === id) {
    await saver?.drop();
    await closeDashboard();
  }
  set((s) => ({ dashboards: s.dashboards && s.dashboards.filter((d) => d.id !== id) }));
  return true;
}

/** Applies a change to the open definition and saves it shortly after. */
export function changeDefinition(change: (definition: DashboardDefinition) => DashboardDefinition): void {
  const open = get().open;
  if (!open) return;
  const definition = change(open.definition);
  set({ open: { ...open, definition } });
  saver?.record({ definition });
}

/** Writes the open definition now when it changed; resolves once it is written or has failed. */
export async function flushSave(): Promise<void> {
  await saver?.flush();
}

export async function describe(source: BiSource): Promise<void> {
  const id = get().open?.id;
  set((s) => ({ descriptions: { ...s.descriptions, [source.name]: { status: "loading" } } }));
  let next: Description;
  try {
    next = { status: "ready", description: await api.describeSource(source) };
  } catch (error) {
    next = { status: "failed", error };
  }
  if (get().open?.id !== id || !get().open?.definition.sources.some((s) => s.name === source.name)) return;
  set((s) => ({ descriptions: { ...s.descriptions, [source.name]: next } }));
}

/** Runs `sql` over the sources it names; the answer is dropped when `stillWanted` says so. */
async function execute(sql: string, maxRows: number): Promise<Run> {
  const sources = sourcesUsed(sql, get().open?.definition.sources ?? []);
  try {
    return { status: "done", result: await api.runQuery({ sql, sources, max_rows: maxRows }), maxRows };
  } catch (error) {
    return { status: "failed", error };
  }
}

export async function runTile(tileId: string): Promise<void> {
  const open = get().open;
  const tile = open?.definition.tiles.find((t) => t.id === tileId);
  if (!open || !tile) return;
  const ticket = ++tickets;
  set((s) => ({ tiles: { ...s.tiles, [tileId]: { status: "running", ticket } } }));
  const run = await execute(tile.sql, TILE_MAX_ROWS);
  const current = get().tiles[tileId];
  if (get().open?.id !== open.id || current?.status !== "running" || current.ticket !== ticket) return;
  set((s) => ({ tiles: { ...s.tiles, [tileId]: run } }));
}

/** Stops waiting for a tile's run: the tile says so, and its answer, when it comes, is dropped. */
export function cancelTileRun(tileId: string): void {
  if (get().tiles[tileId]?.status === "running") set((s) => ({ tiles: { ...s.tiles, [tileId]: { status: "cancelled" } } }));
}

export function openEditor(tile: Tile | null, sql = ""): void {
  const last = tile ? get().tiles[tile.id] : undefined;
  set({ editor: { tileId: tile?.id ?? null, sql: tile?.sql ?? sql, maxRows: DEFAULT_MAX_ROWS, run: last?.status === "done" || last?.status === "failed" ? last : null } });
}

export const closeEditor = () => set({ editor: null });

export function editEditor(change: Partial<Pick<Editor, "sql" | "maxRows">>): void {
  const editor = get().editor;
  if (editor) set({ editor: { ...editor, ...change } });
}

export async function runEditor(): Promise<void> {
  const editor = get().editor;
  if (!editor || editor.run?.status === "running" || editor.sql.trim() === "") return;
  const ticket = ++tickets;
  set({ editor: { ...editor, run: { status: "running", ticket } } });
  const run = await execute(editor.sql, editor.maxRows);
  const now = get().editor;
  if (!now || now.run?.status !== "running" || now.run.ticket !== ticket) return;
  set({ editor: { ...now, run } });
}

/** Stops waiting for the editor's run: its answer, when it comes, is dropped. */
export function cancelEditorRun(): void {
  const editor = get().editor;
  if (editor?.run?.status === "running") set({ editor: { ...editor, run: { status: "cancelled" } } });
}

/**
 * Adds a file chosen in the open dialog as a source named after it (or, with `replacing`, points
 * that source at the new file): the file is granted to the sources' file check, then described.
 */
export async function addFileSource(path: string, replacing?: string): Promise<boolean> {
  const open = get().open;
  const kind = fileSourceKind(path);
  if (!open || !kind) return false;
  // A refused grant is not the end: a file of the sample folder needs none, and any other
  // refusal comes back, in the engine's words, as the source's description.
  await api.grantFileAccess(path).catch(() => null);
  if (get().open?.id !== open.id) return false;
  const names = get().open!.definition.sources.map((s) => s.name).filter((name) => name !== replacing);
  const source: BiSource = { kind, name: replacing ?? sourceNameFrom(fileName(path), names), path };
  changeDefinition((d) => (replacing ? replaceSource(d, replacing, source) : { ...d, sources: [...d.sources, source] }));
  await describe(source);
  return true;
}

/** Adds an inline table, or replaces the source named `replacing` with it. */
export function putInlineSource(source: Extract<BiSource, { kind: "inline" }>, replacing?: string): void {
  changeDefinition((d) => (replacing && d.sources.some((s) => s.name === replacing) ? replaceSource(d, replacing, source) : { ...d, sources: [...d.sources, source] }));
  if (replacing && replacing !== source.name) set((s) => ({ descriptions: Object.fromEntries(Object.entries(s.descriptions).filter(([name]) => name !== replacing)) }));
  void describe(source);
}

export function dropSource(name: string): void {
  changeDefinition((d) => removeSource(d, name));
  set((s) => ({ descriptions: Object.fromEntries(Object.entries(s.descriptions).filter(([n]) => n !== name)) }));
}

/** For tests: back to the first state. */
export function resetBiStore(): void {
  saver?.release();
  saver = null;
  set(initial, true);
}
