// Loading a document's overlays and writing each change: a change, an undo or a redo is
// stored by comparing the state before and after it, so whatever the page shows is what the
// store holds; failures are returned for the page to show, not only logged.
import * as api from "../api";
import { EMPTY_DOCUMENT_OVERLAY, isMasterId, MASTER_SLIDE_INDEX, withSlideOverlay, type DocumentOverlay, type SlideOverlay } from "./model";
import { parseSlideOverlay } from "./read";

export const LEGACY_KEY_PREFIX = "varelix.deckaro.overlay.";

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

/** Moves an older copy kept in the web view's storage into the database, then forgets it. */
export async function moveLegacyCopy(documentId: string, storage: Storage = localStorage): Promise<void> {
  const key = LEGACY_KEY_PREFIX + documentId;
  let state: unknown;
  try {
    const text = storage.getItem(key);
    if (text === null) return;
    state = JSON.parse(text);
  } catch {
    return;
  }
  if (!isRecord(state) || !isRecord(state.slides)) return;
  if (state.masterId !== undefined && state.masterId !== null && typeof state.masterId !== "string") return;
  try {
    if (typeof state.masterId === "string") await api.saveOverlaySettings({ document_id: documentId, master_id: state.masterId as api.MasterId });
    for (const [index, overlay] of Object.entries(state.slides)) {
      if (!/^-?\d+$/.test(index)) continue;
      await api.upsertSlideOverlay({ document_id: documentId, slide_index: Number(index), overlay_json: JSON.stringify(overlay) });
    }
    storage.removeItem(key);
  } catch (error) {
    console.warn("[deckaro] localStorage → SQL migration failed:", error);
  }
}

/** The stored overlays of a document; rejects when they cannot be read (an export must not drop them). */
export async function fetchDocumentOverlay(documentId: string): Promise<DocumentOverlay> {
  const [settings, rows] = await Promise.all([api.loadOverlaySettings(documentId), api.listSlideOverlays(documentId)]);
  let state: DocumentOverlay = { ...EMPTY_DOCUMENT_OVERLAY, masterId: isMasterId(settings?.master_id) ? settings!.master_id : null };
  for (const row of rows) {
    const overlay = parseSlideOverlay(row.overlay_json);
    if (!overlay) continue;
    state = row.slide_index === MASTER_SLIDE_INDEX ? { ...state, masterShapes: overlay.shapes } : withSlideOverlay(state, row.slide_index, overlay);
  }
  return state;
}

/** Opening a document: an older local copy moves to the store first; a failed read opens empty. */
export async function loadDocumentOverlay(documentId: string): Promise<DocumentOverlay> {
  await moveLegacyCopy(documentId);
  try {
    return await fetchDocumentOverlay(documentId);
  } catch (error) {
    console.warn("[deckaro] loadOverlay backend failed:", error);
    return EMPTY_DOCUMENT_OVERLAY;
  }
}

export type SaveFailure = { readonly what: "slide" | "master" | "masterShapes"; readonly error: unknown };

const overlayJson = (o: SlideOverlay) => JSON.stringify({ shapes: o.shapes, connectors: o.connectors, ...(o.notes !== undefined ? { notes: o.notes } : {}) });

/**
 * Stores what differs between two states of one document, one command per changed part:
 * the master choice, the customised master, each slide changed, added or gone.
 */
export async function storeDifference(documentId: string, before: DocumentOverlay, after: DocumentOverlay): Promise<SaveFailure[]> {
  const failures: SaveFailure[] = [];
  const attempt = async (what: SaveFailure["what"], log: string, call: () => Promise<unknown>) => {
    try {
      await call();
    } catch (error) {
      console.warn(log, error);
      failures.push({ what, error });
    }
  };
  if (before.masterId !== after.masterId)
    await attempt("master", "[deckaro] saveDocumentMaster failed:", () => api.saveOverlaySettings({ document_id: documentId, master_id: after.masterId }));
  if (before.masterShapes !== after.masterShapes) {
    await attempt("masterShapes", "[deckaro] saveMasterShapes failed:", () =>
      after.masterShapes
        ? api.upsertSlideOverlay({ document_id: documentId, slide_index: MASTER_SLIDE_INDEX, overlay_json: JSON.stringify({ shapes: after.masterShapes, connectors: [] }) })
        : api.deleteSlideOverlay(documentId, MASTER_SLIDE_INDEX),
    );
  }
  const indices = new Set([...Object.keys(before.slides), ...Object.keys(after.slides)].map(Number));
  for (const index of [...indices].sort((a, b) => a - b)) {
    const was = before.slides[index];
    const now = after.slides[index];
    if (was === now) continue;
    await attempt("slide", "[deckaro] saveSlideOverlay failed:", () =>
      now ? api.upsertSlideOverlay({ document_id: documentId, slide_index: index, overlay_json: overlayJson(now) }) : api.deleteSlideOverlay(documentId, index),
    );
  }
  return failures;
}
