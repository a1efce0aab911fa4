// The edit history: earlier documents (the 100 most recent) and undone ones.
import type { PdfWorkingDocument } from "./types";

export interface History {
  readonly past: readonly PdfWorkingDocument[];
  readonly future: readonly PdfWorkingDocument[];
}

export const EMPTY_HISTORY: History = { past: [], future: [] };
const KEPT = 100;

export function recorded(history: History, previous: PdfWorkingDocument): History {
  return { past: [...history.past, previous].slice(-KEPT), future: [] };
}

export function undone(history: History, current: PdfWorkingDocument): { history: History; doc: PdfWorkingDocument } | null {
  const doc = history.past[history.past.length - 1];
  if (!doc) return null;
  return { doc, history: { past: history.past.slice(0, -1), future: [current, ...history.future] } };
}

export function redone(history: History, current: PdfWorkingDocument): { history: History; doc: PdfWorkingDocument } | null {
  const [doc, ...rest] = history.future;
  if (!doc) return null;
  return { doc, history: { past: [...history.past, current].slice(-KEPT), future: rest } };
}
