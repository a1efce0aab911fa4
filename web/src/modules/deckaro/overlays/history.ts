// The overlay editor's history of whole document states: changes closer than 400 ms make
// one step (a drag is one undo), at most 50 steps are kept.
import type { DocumentOverlay } from "./model";

export interface OverlayHistory {
  readonly entries: readonly DocumentOverlay[];
  readonly index: number;
  /** When the last change came; null after loading, undo or redo. */
  readonly lastAt: number | null;
}

export const MERGE_WITHIN_MS = 400;
export const MAX_ENTRIES = 50;

export const startOverlayHistory = (state: DocumentOverlay): OverlayHistory => ({ entries: [state], index: 0, lastAt: null });

export const currentOverlay = (h: OverlayHistory) => h.entries[h.index];

export function recordOverlayChange(h: OverlayHistory, state: DocumentOverlay, now: number): OverlayHistory {
  if (state === currentOverlay(h)) return h;
  const kept = h.entries.slice(0, h.index + 1);
  if (h.lastAt !== null && now - h.lastAt < MERGE_WITHIN_MS && kept.length > 1) {
    kept[kept.length - 1] = state;
    return { entries: kept, index: kept.length - 1, lastAt: now };
  }
  const entries = [...kept, state].slice(-MAX_ENTRIES);
  return { entries, index: entries.length - 1, lastAt: now };
}

export const canUndoOverlay = (h: OverlayHistory) => h.index > 0;
export const canRedoOverlay = (h: OverlayHistory) => h.index < h.entries.length - 1;

export const undoOverlay = (h: OverlayHistory): OverlayHistory => (canUndoOverlay(h) ? { ...h, index: h.index - 1, lastAt: null } : h);
export const redoOverlay = (h: OverlayHistory): OverlayHistory => (canRedoOverlay(h) ? { ...h, index: h.index + 1, lastAt: null } : h);
