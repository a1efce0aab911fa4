// The document view's state: the chosen document and how it is shown. Kept in memory only;
// the slides and chapters are recomputed from the document each time it is read.
import { create } from "zustand";
import * as scriva from "../../scriva";
import type { Document } from "../../scriva";
import type { ManuscriptThemeId, SlideThemeId } from "./themes";

export type ViewMode = "slides" | "book";

interface DocumentViewState {
  open: boolean;
  documents: Document[] | null;
  listFailed: boolean;
  chosenId: string | null;
  document: Document | null;
  documentFailed: boolean;
  mode: ViewMode;
  slideTheme: SlideThemeId;
  bookTheme: ManuscriptThemeId;
  exporting: boolean;
}

const initial: DocumentViewState = {
  open: false,
  documents: null,
  listFailed: false,
  chosenId: null,
  document: null,
  documentFailed: false,
  mode: "slides",
  slideTheme: "sobre",
  bookTheme: "academique",
  exporting: false,
};

export const useDocumentView = create<DocumentViewState>(() => initial);
const set = useDocumentView.setState;
const get = useDocumentView.getState;

/** Reads the chosen document again; a document that is gone or unreadable clears the preview. */
export async function chooseDocument(id: string): Promise<void> {
  set({ chosenId: id });
  try {
    const document = await scriva.getDocument(id);
    if (get().chosenId !== id) return;
    set({ document, documentFailed: document === null });
  } catch {
    if (get().chosenId === id) set({ document: null, documentFailed: true });
  }
}

/** Lists the live documents and reads the chosen one, or the first when none is chosen or it is gone. */
export async function loadDocumentView(): Promise<void> {
  let documents: Document[];
  try {
    documents = await scriva.listDocumentHeads(false);
  } catch {
    set({ documents: [], listFailed: true });
    return;
  }
  set({ documents, listFailed: false });
  const chosen = documents.find((d) => d.id === get().chosenId) ?? documents[0];
  if (chosen) await chooseDocument(chosen.id);
  else set({ chosenId: null, document: null, documentFailed: false });
}

export const openDocumentView = () => set({ open: true });
export const closeDocumentView = () => set({ open: false });
export const setViewMode = (mode: ViewMode) => set({ mode });
export const setSlideTheme = (slideTheme: SlideThemeId) => set({ slideTheme });
export const setBookTheme = (bookTheme: ManuscriptThemeId) => set({ bookTheme });
export const setExporting = (exporting: boolean) => set({ exporting });
