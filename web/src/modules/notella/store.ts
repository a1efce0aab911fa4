// The notes page's state: the list (live notes or the trash), the search, the tag filter, the
// open note with its autosave, and what surrounds it (backlinks, neighbours, tags, aliases,
// bridges). Every back-end call goes through api.ts and runCommand, so a failure reaches the
// user as a notice and leaves the state as it was.
import { create } from "zustand";
import { toast } from "sonner";
import { getI18n } from "react-i18next";
import { useActivity } from "../../app/activity";
import { runCommand as runShared, type RunOptions } from "../../ui/runCommand";
import { failureKey, notellaFailure } from "./failures";
import * as api from "./api";
import type { Backlink, Note, NoteAlias, NoteBridge, NoteLinkPair, NoteNeighbor, NoteSearchHit, NoteTag, NoteTagPair } from "./api";
import { NoteSaver, type SaveStatus } from "./noteSaver";
import { foldAscii, linkIndex, resolveTarget, trimWhiteSpace, type LinkIndex, type LinkName } from "./markdown";
import { colorPatch, type ColorChoice } from "./noteColor";

export type ListTab = "live" | "trash";
export type MainView = "note" | "graph";

export interface NoteDetails {
  readonly backlinks: readonly Backlink[];
  readonly neighbours: readonly NoteNeighbor[];
  readonly tags: readonly NoteTag[];
  readonly aliases: readonly NoteAlias[];
  readonly bridges: readonly NoteBridge[];
}

interface NotellaState {
  tab: ListTab;
  notes: Note[] | null;
  trash: Note[] | null;
  query: string;
  hits: NoteSearchHit[] | null;
  tagFilter: string | null;
  allTags: string[];
  noteTags: readonly NoteTagPair[];
  links: readonly NoteLinkPair[] | null;
  /** Aliases known to the page, by note id (for the completion and the resolution of links). */
  aliases: ReadonlyMap<string, readonly string[]>;
  opened: Note | null;
  /** Raised each time the editor must show another note or content: its key. */
  generation: number;
  title: string;
  content: string;
  saveStatus: SaveStatus;
  details: NoteDetails | null;
  view: MainView;
  switcherOpen: boolean;
  busy: boolean;
}

const initial: NotellaState = {
  tab: "live",
  notes: null,
  trash: null,
  query: "",
  hits: null,
  tagFilter: null,
  allTags: [],
  noteTags: [],
  links: null,
  aliases: new Map(),
  opened: null,
  generation: 0,
  title: "",
  content: "",
  saveStatus: { state: "saved" },
  details: null,
  view: "note",
  switcherOpen: false,
  busy: false,
};

export const useNotella = create<NotellaState>(() => initial);

const set = useNotella.setState;
const get = useNotella.getState;
const busy = (running: boolean) => set({ busy: running });
/** Every call of the page: its failure reaches the user in the page's words. */
const runCommand = <T>(call: () => Promise<T>, options: RunOptions = {}) => runShared(call, { failureText: notellaFailure, ...options });
// The page's language, for the notices the store raises itself.
const t = (key: string, options?: Record<string, unknown>) => getI18n().t(`notella:${key}`, options ?? {});

/** How many notes' aliases the page reads for the completion: no command lists them all at once. */
export const ALIAS_NOTES = 200;

let saver: NoteSaver | null = null;
let searchRun = 0;
let detailsRun = 0;

/** Back to a fresh page (tests, and a new session). */
export function resetNotella(): void {
  saver?.release();
  saver = null;
  set(initial, true);
}

const replaceNote = (notes: Note[] | null, note: Note): Note[] | null => (notes ? notes.map((n) => (n.id === note.id ? note : n)) : notes);

/** Live order of the back end: pinned first, then the last change first. */
export function liveOrder(notes: readonly Note[]): Note[] {
  return [...notes].sort((a, b) => Number(b.pinned) - Number(a.pinned) || b.updated_at - a.updated_at);
}

/** The names links may be written with: every live title, and the aliases the page knows. */
export function linkNames(notes: readonly Note[], aliases: ReadonlyMap<string, readonly string[]>): LinkName[] {
  const names: LinkName[] = notes.map((note) => ({ name: note.title, noteId: note.id, title: note.title, alias: false }));
  const titles = new Map(notes.map((note) => [note.id, note.title]));
  for (const [noteId, list] of aliases) {
    const title = titles.get(noteId);
    if (title !== undefined) for (const alias of list) names.push({ name: alias, noteId, title, alias: true });
  }
  return names;
}

let indexed: { notes: readonly Note[] | null; aliases: ReadonlyMap<string, readonly string[]>; index: LinkIndex } | null = null;

/** The lookup of link names for the page's notes and aliases, built again only when they change. */
export function currentLinkIndex(): LinkIndex {
  const { notes, aliases } = get();
  if (indexed?.notes !== notes || indexed.aliases !== aliases) indexed = { notes, aliases, index: linkIndex(linkNames(notes ?? [], aliases)) };
  return indexed.index;
}

export async function loadLists(): Promise<void> {
  const [live, tags, pairs] = await Promise.all([
    runCommand(() => api.listNotes(false)),
    runCommand(() => api.listAllTags()),
    runCommand(() => api.listAllNoteTags()),
  ]);
  if (live.ok) set({ notes: live.value });
  if (tags.ok) set({ allTags: tags.value });
  if (pairs.ok) set({ noteTags: pairs.value });
  if (live.ok) void loadAliases(live.value.slice(0, ALIAS_NOTES));
}

export async function loadTrash(): Promise<void> {
  const outcome = await runCommand(() => api.listNotes(true));
  if (outcome.ok) set({ trash: outcome.value });
}

async function loadAliases(notes: readonly Note[]): Promise<void> {
  const known = new Map(get().aliases);
  const unread = notes.filter((note) => !known.has(note.id));
  // A few at a time: the list is a convenience and must not crowd out the user's own calls.
  for (let i = 0; i < unread.length; i += 8) {
    const batch = unread.slice(i, i + 8);
    const read = await Promise.allSettled(batch.map((note) => api.listAliasesForNote(note.id)));
    read.forEach((outcome, index) => {
      if (outcome.status === "fulfilled") known.set(batch[index].id, outcome.value.map((a) => a.alias));
    });
  }
  set({ aliases: new Map([...get().aliases, ...known]) });
}

/** The collection's links, read once per visit and again after a save that rewrote links. */
export async function loadLinks(): Promise<void> {
  try {
    set({ links: await api.listAllLinks() });
  } catch {
    // The graphs draw what they have: a failed listing counts as no links.
    set({ links: [] });
  }
}

export function setTab(tab: ListTab): void {
  set({ tab });
  if (tab === "trash") void loadTrash();
  else void loadLists();
}

export function setTagFilter(tag: string | null): void {
  set({ tagFilter: tag });
}

/** Searches the live notes; a blank query shows the list again. Only the latest run shows. */
export async function search(typed: string): Promise<void> {
  set({ query: typed });
  const run = ++searchRun;
  if (trimWhiteSpace(typed) === "") {
    set({ hits: null });
    return;
  }
  const outcome = await runCommand(() => api.searchNotes(typed, 100));
  if (outcome.ok && run === searchRun) set({ hits: outcome.value });
}

function reportActivity(note: Note): void {
  useActivity.getState().report({ module: "notella", sourceType: "notella_note", sourceId: note.id, label: note.title, deepLink: note.id });
}

function show(note: Note): void {
  set((s) => ({ opened: note, title: note.title, content: note.content_md, generation: s.generation + 1, saveStatus: { state: "saved" }, details: null, view: "note" }));
  reportActivity(note);
}

function startSaver(note: Note): void {
  // The previous note's edits still go out before its saver stops.
  saver?.retire();
  const current = new NoteSaver(note.id, {
    update: api.updateNote,
    onStatus: (saveStatus) => {
      if (saver === current) set({ saveStatus });
    },
    onSaved: (saved, patch) => {
      if (get().opened?.id === saved.id) set({ opened: saved });
      set((s) => ({ notes: s.notes ? liveOrder(replaceNote(s.notes, saved) ?? []) : s.notes }));
      if (get().opened?.id === saved.id) reportActivity(saved);
      // Links change with the Markdown, and with a title through the back end's retargeting.
      if (patch.content_md !== undefined || patch.title !== undefined) void refreshAround(saved.id);
    },
  });
  saver = current;
}

/** Re-reads what surrounds the open note (after a save, an alias, a restore). */
async function refreshAround(noteId: string): Promise<void> {
  await loadLinks();
  if (get().opened?.id === noteId) await loadDetails(noteId);
}

export async function loadDetails(noteId: string): Promise<void> {
  const run = ++detailsRun;
  const settled = await Promise.allSettled([
    api.listBacklinks(noteId),
    api.listNeighbors(noteId, 2),
    api.listTagsForNote(noteId),
    api.listAliasesForNote(noteId),
    api.listBridgesForNote(noteId),
  ]);
  if (run !== detailsRun || get().opened?.id !== noteId) return;
  const failed = settled.find((outcome) => outcome.status === "rejected");
  if (failed) void runCommand(() => Promise.reject(failed.reason));
  const value = <T>(index: number, fallback: T): T => (settled[index].status === "fulfilled" ? (settled[index] as PromiseFulfilledResult<T>).value : fallback);
  const aliases = value<NoteAlias[]>(3, []);
  const names = aliases.map((a) => a.alias);
  const known = get().aliases.get(noteId);
  set((s) => ({
    details: {
      backlinks: value<Backlink[]>(0, []),
      neighbours: value<NoteNeighbor[]>(1, []),
      tags: value<NoteTag[]>(2, []),
      aliases,
      bridges: value<NoteBridge[]>(4, []),
    },
    // A new map only for new names: the lookup of link names is built again from it.
    ...(known?.join("\u0000") !== names.join("\u0000") && { aliases: new Map([...s.aliases, [noteId, names]]) }),
  }));
}

/** Opens a note; one that is gone is taken off the list with a notice. */
export async function openNote(id: string): Promise<void> {
  if (get().opened?.id === id) {
    set({ view: "note" });
    return;
  }
  const outcome = await runCommand(() => api.getNote(id), { busy });
  if (!outcome.ok) return;
  const note = outcome.value;
  if (note === null) {
    toast.error(t("list.gone"));
    set((s) => ({ notes: s.notes?.filter((n) => n.id !== id) ?? null }));
    return;
  }
  show(note);
  startSaver(note);
  if (get().links === null) void loadLinks();
  await loadDetails(note.id);
}

export async function createNewNote(title: string = t("list.untitled"), content = ""): Promise<Note | null> {
  const outcome = await runCommand(() => api.createNote({ title, content_md: content, content_text: content === "" ? null : content }), { busy });
  if (!outcome.ok) return null;
  const note = outcome.value;
  set((s) => ({ notes: liveOrder([note, ...(s.notes ?? [])]), tab: "live" }));
  show(note);
  startSaver(note);
  await loadDetails(note.id);
  return note;
}

export function recordTitle(title: string): void {
  set({ title });
  saver?.record({ title });
}

export function recordContent(content: string): void {
  set({ content });
  saver?.record({ content });
}

export function chooseColor(choice: ColorChoice): void {
  const opened = get().opened;
  if (!opened || !saver) return;
  const colors = colorPatch(opened, choice);
  set({ opened: { ...opened, ...colors } });
  saver.record({ colors });
}

/** Sends what is pending now; true when nothing is left unsaved. */
export function flushSave(): Promise<boolean> {
  return saver ? saver.flush() : Promise.resolve(true);
}

function stopEditing(): void {
  saver?.release();
  saver = null;
  set({ opened: null, details: null, title: "", content: "", saveStatus: { state: "saved" } });
  useActivity.getState().clear("notella");
}

/** Back to the list once everything is saved; a note whose save fails stays open. */
export async function closeNote(): Promise<boolean> {
  if (!(await flushSave())) return false;
  stopEditing();
  return true;
}

/** The page is left: save, and close the note unless its save failed. */
export async function leavePage(): Promise<void> {
  if (await flushSave()) stopEditing();
  set({ switcherOpen: false });
}

export async function togglePinned(note: Note): Promise<void> {
  const outcome = await runCommand(() => api.setPinned(note.id, !note.pinned), { busy });
  if (!outcome.ok) return;
  const pinned = outcome.value;
  set((s) => ({ notes: s.notes ? liveOrder(replaceNote(s.notes, pinned) ?? []) : s.notes, opened: s.opened?.id === pinned.id ? { ...s.opened, pinned: pinned.pinned } : s.opened }));
}

export async function trashNote(note: Note): Promise<void> {
  if (get().opened?.id === note.id && !(await flushSave())) return;
  const outcome = await runCommand(() => api.deleteNote(note.id), { busy });
  if (!outcome.ok) return;
  if (get().opened?.id === note.id) stopEditing();
  set((s) => ({ notes: s.notes?.filter((n) => n.id !== note.id) ?? null, hits: s.hits?.filter((n) => n.id !== note.id) ?? null }));
  toast.success(t("list.trashed", { title: note.title }));
  void loadLinks();
}

export async function restoreNote(note: Note): Promise<void> {
  const outcome = await runCommand(() => api.restoreNote(note.id), { busy });
  if (!outcome.ok) return;
  set((s) => ({ trash: s.trash?.filter((n) => n.id !== note.id) ?? null, notes: s.notes ? liveOrder([outcome.value, ...s.notes]) : s.notes }));
  toast.success(t("list.restored", { title: note.title }));
  void loadLinks();
}

/**
 * Follows a wikilink: the note it leads to opens; a link to a missing note offers to create
 * it (`create` answers whether the user wants it), after which the open note's links are
 * rebuilt so the link leads to the new note.
 */
export async function followLink(target: string, create: (target: string) => Promise<boolean>): Promise<void> {
  const noteId = resolveTarget(target, currentLinkIndex());
  if (noteId !== null) {
    await openNote(noteId);
    return;
  }
  if (!(await create(target))) return;
  const source = get().opened;
  const outcome = await runCommand(() => api.createNote({ title: target, content_md: "", content_text: null }), { busy });
  if (!outcome.ok) return;
  const created = outcome.value;
  set((s) => ({ notes: liveOrder([created, ...(s.notes ?? [])]) }));
  // Creating a note leaves the links already written to its title dangling: saving the
  // source's Markdown again resolves them.
  if (source && saver) {
    saver.record({ content: get().content });
    await flushSave();
  }
  await openNote(created.id);
}

export async function addTag(noteId: string, typed: string): Promise<void> {
  const tag = trimWhiteSpace(typed);
  if (tag === "") return;
  const outcome = await runCommand(() => api.addTag(noteId, tag), { busy });
  if (!outcome.ok) return;
  await Promise.all([loadDetails(noteId), reloadTags()]);
}

export async function removeTag(noteId: string, tag: string): Promise<void> {
  const outcome = await runCommand(() => api.removeTag(noteId, tag), { busy });
  if (!outcome.ok) return;
  await Promise.all([loadDetails(noteId), reloadTags()]);
}

async function reloadTags(): Promise<void> {
  const [tags, pairs] = await Promise.all([runCommand(() => api.listAllTags()), runCommand(() => api.listAllNoteTags())]);
  if (tags.ok) set({ allTags: tags.value });
  if (pairs.ok) set({ noteTags: pairs.value });
}

/**
 * The alias bar: the typed text trimmed (an empty one is not sent), then the list read again.
 * A name another note already carries stays with it: the answer names that note, and the user
 * is told which one.
 */
export async function addAlias(noteId: string, typed: string): Promise<void> {
  const alias = trimWhiteSpace(typed);
  if (alias === "") return;
  busy(true);
  let holder: string | null = null;
  try {
    const answer = await api.addAlias(noteId, alias);
    if (answer.note_id !== noteId) holder = answer.note_id;
  } catch (error) {
    // A back end that refuses the name rather than answering its holder: the page may still
    // know which note carries it.
    holder = failureKey(error) === "errors.aliasTaken" ? knownHolder(alias) : null;
    if (holder === null) toast.error(notellaFailure(error));
  } finally {
    busy(false);
  }
  await loadDetails(noteId);
  if (holder === null) return;
  const known = get().notes?.find((note) => note.id === holder) ?? (await api.getNote(holder).catch(() => null));
  toast.error(t("aliases.heldBy", { alias, title: known?.title ?? holder }));
}

/** The note among those whose aliases the page read that carries `alias` (ASCII case aside). */
function knownHolder(alias: string): string | null {
  const folded = foldAscii(alias);
  for (const [noteId, aliases] of get().aliases) if (aliases.some((a) => foldAscii(a) === folded)) return noteId;
  return null;
}

export async function removeAlias(noteId: string, alias: string): Promise<void> {
  await runCommand(() => api.removeAlias(noteId, alias), { busy });
  await loadDetails(noteId);
}

export async function bridgeTo(noteId: string, kind: api.ArtefactKind, ref: string, label: string): Promise<boolean> {
  const outcome = await runCommand(() => api.createBridge({ note_id: noteId, artefact_kind: kind, artefact_ref: ref, label }), { busy });
  if (outcome.ok) await loadDetails(noteId);
  return outcome.ok;
}

export async function removeBridge(noteId: string, bridge: NoteBridge): Promise<void> {
  const outcome = await runCommand(() => api.deleteBridge(bridge.id), { busy });
  if (outcome.ok) await loadDetails(noteId);
}

export function showView(view: MainView): void {
  set({ view });
  if (view === "graph" && get().links === null) void loadLinks();
}

export function openSwitcher(open: boolean): void {
  set({ switcherOpen: open });
}
