// The deck page's state: the list, or the open deck with its saver. Every back-end call goes
// through api.ts; list failures show as the page's error text, save failures as the editor's
// save state.
import { create } from "zustand";
import { errorMessage } from "../../../ipc/errors";
import { refreshVersionSummaries } from "../../../ui/versions/summaries";
import { listLineage, recordLineage } from "../../lineage";
import type { LineageLink } from "../../../ui/versions/families";
import * as api from "../api";
import type { Deck, DeckSummary } from "../api";
import { newDeck } from "../model/layouts";
import { parseDeckJson } from "../model/normalize";
import type { DeckDocument } from "../model/types";
import { DECK_KIND } from "../versions/deckVersions";
import { DeckSaver, type SaveState } from "./deckSaver";

export interface OpenDeck {
  readonly id: string;
  readonly name: string;
  readonly deck: DeckDocument;
}

/** A stored deck whose text is not a deck: shown as an error, its text never overwritten. */
export interface UnreadableDeck {
  readonly id: string;
  readonly name: string;
  readonly text: string;
}

interface DeckPageState {
  decks: DeckSummary[] | null;
  error: string | null;
  open: OpenDeck | null;
  unreadable: UnreadableDeck | null;
  saveState: SaveState;
  notice: string | null;
  /** Raised whenever the editor must start again from the open deck (restore, derive). */
  generation: number;
  galleryOpen: boolean;
  /** Which listed deck was derived from which, from the lineage records of kind "deck". */
  lineage: ReadonlyMap<string, LineageLink>;
  /** An import or a conversion is running: the list's creation buttons wait for it. */
  busy: boolean;
}

const initial: DeckPageState = { decks: null, error: null, open: null, unreadable: null, saveState: "saved", notice: null, generation: 0, galleryOpen: false, lineage: new Map(), busy: false };

export const useDeckPage = create<DeckPageState>(() => initial);
const set = useDeckPage.setState;
const get = useDeckPage.getState;

let saver: DeckSaver | null = null;

const failureText = (error: unknown) => errorMessage(error);

/**
 * Reloads the list. `message` is what the list shows once it is back (the failure that led to
 * the reload); a failing list shows its own failure instead.
 */
export async function loadDecks(message: string | null = null): Promise<void> {
  const lineage = listLineage(DECK_KIND).then(
    (rows) => new Map(rows.map((r) => [r.document_id, { originId: r.origin_id, audience: r.audience }])),
    () => null,
  );
  try {
    const decks = await api.listDecks();
    set({ decks, error: message });
  } catch (error) {
    set({ decks: [], error: failureText(error) });
  }
  const links = await lineage;
  if (links) set({ lineage: links });
}

/** Runs an import or a conversion with the list's creation buttons disabled. */
export async function whileBusy<T>(work: () => Promise<T>): Promise<T> {
  set({ busy: true });
  try {
    return await work();
  } finally {
    set({ busy: false });
  }
}

function startSaver(id: string): void {
  // Another deck's changes still go out before its saver stops. The same deck opened again
  // shows what is stored, and a late write of the old saver could overwrite newer changes.
  if (saver?.deckId === id) stopSaver();
  else saver?.retire();
  const current = new DeckSaver(id, {
    update: api.updateDeck,
    onState: (state, error) => {
      if (saver !== current) return;
      set({ saveState: state, ...(error !== undefined && { error: failureText(error) }) });
    },
  });
  saver = current;
}

function stopSaver(): void {
  saver?.release();
  saver = null;
}

function show(deck: Deck, document: DeckDocument): void {
  startSaver(deck.id);
  set((s) => ({ open: { id: deck.id, name: deck.name, deck: document }, unreadable: null, saveState: "saved", error: null, generation: s.generation + 1, galleryOpen: false }));
}

/** Makes a deck from a document and opens it. */
export async function createFrom(name: string, document: DeckDocument, fallbackName: string, notice: string | null = null): Promise<boolean> {
  const trimmed = name.trim().slice(0, 200) || fallbackName;
  try {
    const made = await api.createDeck({ name: trimmed, deck_json: JSON.stringify(document) });
    show(made, document);
    set({ notice });
    return true;
  } catch (error) {
    set({ error: failureText(error) });
    return false;
  }
}

export const createNew = (untitled: string) => createFrom(untitled, newDeck(), untitled);

export async function openDeck(id: string, missingText: string): Promise<void> {
  try {
    const deck = await api.getDeck(id);
    if (deck === null) {
      await loadDecks(missingText);
      return;
    }
    const document = parseDeckJson(deck.deck_json);
    if (document === null) {
      stopSaver();
      set({ unreadable: { id: deck.id, name: deck.name, text: deck.deck_json }, open: null });
      return;
    }
    show(deck, document);
  } catch (error) {
    set({ error: failureText(error) });
  }
}

export function changeDeck(deck: DeckDocument): void {
  const open = get().open;
  if (!open) return;
  set({ open: { ...open, deck } });
  saver?.record({ deck });
}

export function renameDeck(name: string): void {
  const open = get().open;
  if (!open) return;
  const kept = name.slice(0, 200);
  set({ open: { ...open, name: kept } });
  saver?.record({ name: kept });
}

/** Writes what is pending; true when nothing is left unsaved. */
export const flushSave = (): Promise<boolean> => saver?.flush() ?? Promise.resolve(true);

export const isDirty = () => saver?.hasUnsaved ?? false;

/** Back to the list once everything is written; a deck that cannot be saved stays open. */
export async function backToList(): Promise<boolean> {
  if (!(await flushSave())) return false;
  stopSaver();
  set({ open: null, unreadable: null, notice: null });
  await loadDecks();
  return true;
}

export function closeUnreadable(): void {
  set({ unreadable: null });
}

export async function deleteDeck(id: string): Promise<void> {
  let failure: string | null = null;
  try {
    await api.deleteDeck(id);
  } catch (error) {
    failure = failureText(error);
  }
  await loadDecks(failure);
}

/** The deck answered by a restore replaces the open one; a pending change is dropped. */
export function showRestored(deck: Deck): void {
  // What was pending belongs to the deck the restore replaced: it is never written.
  stopSaver();
  const document = parseDeckJson(deck.deck_json);
  if (document === null) {
    stopSaver();
    set({ unreadable: { id: deck.id, name: deck.name, text: deck.deck_json }, open: null });
    return;
  }
  show(deck, document);
}

export async function deriveDeck(audience: string, noticeOf: (name: string) => string): Promise<void> {
  const open = get().open;
  if (!open) return;
  const name = `${open.name} — ${audience}`.slice(0, 200);
  const made = await api.createDeck({ name, deck_json: JSON.stringify(open.deck) });
  await recordLineage({ kind: DECK_KIND, documentId: made.id, originId: open.id, audience }).catch(() => undefined);
  show(made, open.deck);
  set({ notice: noticeOf(made.name) });
  refreshVersionSummaries(DECK_KIND);
}

export const setNotice = (notice: string | null) => set({ notice });
export const setGalleryOpen = (galleryOpen: boolean) => set({ galleryOpen });

export async function leavePage(): Promise<void> {
  // A deck opened while the save ran (the page shown again on a search hit) stays open.
  const left = get().generation;
  if ((await flushSave()) && get().generation === left) {
    stopSaver();
    set({ open: null, notice: null });
  }
}
