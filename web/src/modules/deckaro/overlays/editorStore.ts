// The overlay editor's state for the open document: its history, and the one entry point
// through which every change, undo and redo passes to be recorded and stored. A failed
// write is shown to the user; the page keeps its state and the next change of that part
// writes it again.
import { create } from "zustand";
import { errorMessage } from "../../../ipc/errors";
import type { MasterId } from "../api";
import { followSlides } from "./follow";
import { canRedoOverlay, canUndoOverlay, currentOverlay, recordOverlayChange, redoOverlay, startOverlayHistory, undoOverlay, type OverlayHistory } from "./history";
import { decorationsInForce, EMPTY_DOCUMENT_OVERLAY, masterDecorations, slideOverlay, withMaster, withMasterShapes, withSlideOverlay, type DocumentOverlay, type OverlayShape, type SlideOverlay } from "./model";
import { loadDocumentOverlay, storeDifference, type SaveFailure } from "./store";

interface OverlayEditorState {
  readonly documentId: string | null;
  readonly history: OverlayHistory;
  readonly slideTitles: readonly string[];
  readonly masterEditing: boolean;
  /** The last write that failed, for the page to show; null once a write succeeds. */
  readonly saveError: string | null;
}

export const useOverlayEditor = create<OverlayEditorState>(() => ({
  documentId: null,
  history: startOverlayHistory(EMPTY_DOCUMENT_OVERLAY),
  slideTitles: [],
  masterEditing: false,
  saveError: null,
}));

let reportFailure: (text: string) => void = () => undefined;

/** Where write failures are shown (the page's toasts). */
export function onOverlaySaveFailure(show: (text: string) => void): void {
  reportFailure = show;
}

const state = () => useOverlayEditor.getState();
export const documentOverlay = () => currentOverlay(state().history);

async function store(before: DocumentOverlay, after: DocumentOverlay): Promise<void> {
  const documentId = state().documentId;
  if (!documentId || before === after) return;
  const failures: SaveFailure[] = await storeDifference(documentId, before, after);
  if (state().documentId !== documentId) return;
  const text = failures.length ? errorMessage(failures[0].error) : null;
  useOverlayEditor.setState({ saveError: text });
  if (text) reportFailure(text);
}

/** Opens a document: its stored overlays replace the history. */
export async function openOverlays(documentId: string, slideTitles: readonly string[]): Promise<void> {
  useOverlayEditor.setState({ documentId, history: startOverlayHistory(EMPTY_DOCUMENT_OVERLAY), slideTitles, masterEditing: false, saveError: null });
  const loaded = await loadDocumentOverlay(documentId);
  if (state().documentId === documentId) useOverlayEditor.setState({ history: startOverlayHistory(loaded) });
}

/** The one entry point of changes: recorded in the history, then stored. */
export function changeOverlays(next: DocumentOverlay, now = Date.now()): void {
  const before = documentOverlay();
  const history = recordOverlayChange(state().history, next, now);
  if (history === state().history) return;
  useOverlayEditor.setState({ history });
  void store(before, next);
}

export function changeSlide(index: number, update: (overlay: SlideOverlay) => SlideOverlay): void {
  const current = documentOverlay();
  const before = slideOverlay(current, index);
  const after = update(before);
  if (after !== before) changeOverlays(withSlideOverlay(current, index, after));
}

/** Undo and redo store what they restore, so the stored overlays match the screen. */
export function undoOverlays(): void {
  const before = documentOverlay();
  const history = undoOverlay(state().history);
  useOverlayEditor.setState({ history });
  void store(before, currentOverlay(history));
}

export function redoOverlays(): void {
  const before = documentOverlay();
  const history = redoOverlay(state().history);
  useOverlayEditor.setState({ history });
  void store(before, currentOverlay(history));
}

export const canUndo = () => canUndoOverlay(state().history);
export const canRedo = () => canRedoOverlay(state().history);

/** The document's slides changed: each drawing follows its slide to its new place. */
export function documentSlidesChanged(slideTitles: readonly string[]): void {
  const { slideTitles: before } = state();
  useOverlayEditor.setState({ slideTitles });
  const current = documentOverlay();
  const moved = followSlides(current, before, slideTitles);
  if (moved !== current) changeOverlays(moved);
}

export function chooseMaster(masterId: MasterId | null): void {
  useOverlayEditor.setState({ masterEditing: false });
  changeOverlays(withMaster(documentOverlay(), masterId));
}

/** Editing the master starts from the decorations in force. */
export function startMasterEditing(): void {
  const current = documentOverlay();
  if (!current.masterShapes) changeOverlays(withMasterShapes(current, [...decorationsInForce(current)]));
  useOverlayEditor.setState({ masterEditing: true });
}

/** A customised master equal to the chosen one is no customisation. */
export function finishMasterEditing(): void {
  const current = documentOverlay();
  useOverlayEditor.setState({ masterEditing: false });
  if (current.masterShapes && JSON.stringify(current.masterShapes) === JSON.stringify(masterDecorations(current.masterId)))
    changeOverlays(withMasterShapes(current, undefined));
}

export function resetMaster(): void {
  const current = documentOverlay();
  changeOverlays(withMasterShapes(current, masterDecorations(current.masterId).map((s) => ({ ...s }))));
}

export function changeMasterShapes(update: (shapes: readonly OverlayShape[]) => readonly OverlayShape[]): void {
  const current = documentOverlay();
  const before = current.masterShapes ?? [];
  const after = update(before);
  if (after !== before) changeOverlays(withMasterShapes(current, after));
}
