// The documents page's state: the list (live documents or the trash), the search, and the
// opened document with its autosave. Every back-end call goes through api.ts and
// runCommand, so a failure reaches the user as a toast and leaves the state as it was.
import { create } from "zustand";
import type { Node as ProseNode } from "prosemirror-model";
import { runCommand } from "../../ui/runCommand";
import * as api from "./api";
import type { Document } from "./api";
import { DocumentAutosave, type SaveStatus } from "./actions/autosave";
import { colorPatch, listQuery, withDocument, withoutDocument, type ColorChoice } from "./actions/documentList";
import { parseContent, serializeContent } from "./editor/content";
import { createLiveEditor, type LiveEditorStore } from "./editor/liveEditor";
import { listLineage } from "../lineage";
import { familyNotes, type FamilyNote } from "./actions/derive";

export type ListTab = "live" | "trash";

export interface OpenedDocument {
  readonly document: Document;
  /** The editor's state, made with the document: its text as read, then as edited. */
  readonly live: LiveEditorStore;
  /** False when the stored content was not a document of this editor. */
  readonly readable: boolean;
  /** Raised each time the editor must show a new document (open, restore): its key. */
  readonly generation: number;
}

interface ScrivaState {
  tab: ListTab;
  documents: Document[] | null;
  /** Where each listed document derived from another listed one came from. */
  notes: ReadonlyMap<string, FamilyNote>;
  query: string;
  results: Document[] | null;
  opened: OpenedDocument | null;
  /**
   * The listed document whose text is being read to open it: the page prepares its editor
   * around it, hidden behind the busy list, while the back end reads; null otherwise.
   */
  preparing: Document | null;
  title: string;
  /** False while an unreadable stored content could not be kept as a version first. */
  editable: boolean;
  saveStatus: SaveStatus;
  busy: boolean;
}

/** The save state of a document just shown: one value, so showing it changes nothing drawn. */
export const SAVED: SaveStatus = { state: "saved" };

const initial: ScrivaState = {
  tab: "live",
  documents: null,
  notes: new Map(),
  query: "",
  results: null,
  opened: null,
  preparing: null,
  title: "",
  editable: true,
  saveStatus: SAVED,
  busy: false,
};

export const useScriva = create<ScrivaState>(() => initial);

const set = useScriva.setState;
const get = useScriva.getState;
const busy = (running: boolean) => set({ busy: running });

let autosave: DocumentAutosave | null = null;
let generation = 0;
let searchRun = 0;

/** Back to a fresh page (tests, and a new session). */
export function resetScriva(): void {
  autosave?.release();
  autosave = null;
  set(initial, true);
}

export async function loadList(tab: ListTab = get().tab): Promise<void> {
  set({ tab });
  const outcome = await runCommand(() => api.listDocumentHeads(tab === "trash"));
  if (!outcome.ok || get().tab !== tab) return;
  set({ documents: outcome.value });
  if (tab !== "live") return;
  const lineage = await runCommand(() => listLineage("scriva"));
  if (lineage.ok) set({ notes: familyNotes(lineage.value, outcome.value) });
}

/** Searches the live documents; a blank query shows the list again. Only the latest run shows. */
export async function search(typed: string): Promise<void> {
  set({ query: typed });
  const query = listQuery(typed);
  const run = ++searchRun;
  if (query.kind === "list") {
    set({ results: null });
    return;
  }
  const outcome = await runCommand(() => api.searchDocuments(query.query));
  if (outcome.ok && run === searchRun) set({ results: outcome.value });
}

function show(document: Document, also: Partial<ScrivaState> = {}): boolean {
  const parsed = parseContent(document.content_json);
  set({
    opened: { document, live: createLiveEditor(parsed.doc), readable: parsed.readable, generation: ++generation },
    preparing: null,
    title: document.title,
    editable: true,
    saveStatus: SAVED,
    ...also,
  });
  return parsed.readable;
}

/**
 * A stored content this editor cannot read opens empty; before the first edit could
 * overwrite it, it is kept as a version. If that fails the document stays read-only.
 */
async function keepUnreadable(document: Document): Promise<void> {
  const kept = await runCommand(() => api.createSnapshot({ document_id: document.id, kind: "auto", label: null }));
  if (!kept.ok) set({ editable: false });
}

function startAutosave(document: Document): void {
  // The previous document's edits still go out before its autosave stops.
  autosave?.retire();
  const current = new DocumentAutosave(document.id, {
    update: api.updateDocument,
    serialize: serializeContent,
    onStatus: (saveStatus) => {
      if (autosave === current) set({ saveStatus });
    },
    onSaved: (saved) => {
      const opened = get().opened;
      if (opened?.document.id === saved.id) set({ opened: { ...opened, document: saved } });
      const documents = get().documents;
      if (documents && get().tab === "live") set({ documents: withDocument(documents, saved) });
    },
  });
  autosave = current;
}

export async function createDocument(title: string): Promise<void> {
  const outcome = await runCommand(() => api.createDocument({ title, content_json: "", content_text: null }), { busy });
  if (!outcome.ok) return;
  openCreated(outcome.value);
}

/** Shows a document just made elsewhere on the page (a derived one) in the editor. */
export function openCreated(document: Document): void {
  set({ documents: withDocument(get().documents ?? [], document), tab: "live" });
  show(document);
  startAutosave(document);
}

/** Opens a document; one that is gone is taken off the list with a notice. */
export async function openDocument(id: string, gone: () => void): Promise<void> {
  // The list stays busy until the editor replaces it, in the same render: drawing it once
  // more only to take it away delays the document.
  const unprepared = (s: ScrivaState) => (s.preparing?.id === id ? null : s.preparing);
  const reading = runCommand(() => api.getDocument(id), {
    busy: (running) => set((s) => (running ? { busy: true } : { busy: false, preparing: unprepared(s) })),
    keepBusyOnSuccess: true,
  });
  // While the back end reads, the page builds the editor around the listed document, so
  // that once the text comes only the text is left to draw.
  const listed = get().opened === null ? [...(get().results ?? []), ...(get().documents ?? [])].find((entry) => entry.id === id) : undefined;
  if (listed) set({ preparing: listed });
  const outcome = await reading;
  if (!outcome.ok) return;
  if (outcome.value === null) {
    gone();
    set((s) => ({ documents: withoutDocument(s.documents ?? [], id), busy: false, preparing: unprepared(s) }));
    return;
  }
  if (!show(outcome.value, { busy: false })) await keepUnreadable(outcome.value);
  startAutosave(outcome.value);
}

export function recordContent(doc: ProseNode): void {
  autosave?.record({ doc });
}

export function recordTitle(title: string): void {
  set({ title });
  autosave?.record({ title });
}

/** Sends what is pending now; true when nothing is left unsaved. */
export function flushSave(): Promise<boolean> {
  return autosave ? autosave.flush() : Promise.resolve(true);
}

/**
 * Back to the list once everything is saved. When the last save fails the editor stays
 * open with its "not saved" state, so nothing typed is thrown away; answers whether it closed.
 */
export async function closeDocument(): Promise<boolean> {
  if (!(await flushSave())) return false;
  stopEditing();
  await loadList("live");
  return true;
}

/**
 * The page is left: save, and close the document unless its save failed. A document opened
 * while the save ran (the page shown again on a search hit) stays open.
 */
export async function leavePage(): Promise<void> {
  const left = get().opened?.generation;
  if ((await flushSave()) && get().opened?.generation === left) stopEditing();
}

/**
 * Runs `work` (a restore, a derivation) with the text read-only, so no keystroke lands
 * between its flush and the document it then shows, where it would be lost or would
 * overwrite what was restored.
 */
export async function withEditingPaused<T>(work: () => Promise<T>): Promise<T> {
  const editable = get().editable;
  set({ editable: false });
  try {
    return await work();
  } finally {
    set({ editable });
  }
}

function stopEditing(): void {
  autosave?.release();
  autosave = null;
  set({ opened: null, saveStatus: SAVED });
}

export async function trashDocument(id: string): Promise<boolean> {
  if (get().opened?.document.id === id && !(await flushSave())) return false;
  const outcome = await runCommand(() => api.deleteDocument(id), { busy });
  if (!outcome.ok) return false;
  set((s) => ({
    documents: s.documents && withoutDocument(s.documents, id),
    results: s.results && withoutDocument(s.results, id),
  }));
  if (get().opened?.document.id === id) stopEditing();
  return true;
}

export async function restoreFromTrash(id: string): Promise<boolean> {
  const outcome = await runCommand(() => api.restoreDocument(id), { busy });
  if (outcome.ok) set((s) => ({ documents: s.documents && withoutDocument(s.documents, id) }));
  return outcome.ok;
}

export async function setColor(id: string, choice: ColorChoice): Promise<void> {
  if (autosave?.documentId === id) {
    autosave.record({ colors: colorPatch(choice) });
    return;
  }
  const outcome = await runCommand(() => api.updateDocument(id, colorPatch(choice)));
  if (!outcome.ok) return;
  set((s) => ({
    documents: s.documents && s.documents.map((entry) => (entry.id === id ? { ...outcome.value, content_json: "" } : entry)),
    opened: s.opened?.document.id === id ? { ...s.opened, document: outcome.value } : s.opened,
  }));
}

/** Shows a document the back end answered after a version restore, in a fresh editor. */
export function showRestored(document: Document): void {
  if (!show(document)) void keepUnreadable(document);
}
