// Undo and redo over whole decks: every change keeps the deck it replaced.
import type { DeckDocument } from "../model/types";

export const UNDO_DEPTH = 100;

export interface History {
  readonly current: DeckDocument;
  readonly undo: readonly DeckDocument[];
  readonly redo: readonly DeckDocument[];
}

export const startHistory = (deck: DeckDocument): History => ({ current: deck, undo: [], redo: [] });

export function commit(h: History, next: DeckDocument): History {
  if (next === h.current) return h;
  return { current: next, undo: [...h.undo, h.current].slice(-UNDO_DEPTH), redo: [] };
}

export function undo(h: History): History {
  if (h.undo.length === 0) return h;
  return { current: h.undo[h.undo.length - 1], undo: h.undo.slice(0, -1), redo: [...h.redo, h.current] };
}

export function redo(h: History): History {
  if (h.redo.length === 0) return h;
  return { current: h.redo[h.redo.length - 1], undo: [...h.undo, h.current], redo: h.redo.slice(0, -1) };
}
