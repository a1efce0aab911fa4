// The slide overlays and master of a document, read for the exports of the document view.
import * as api from "../api";
import { MASTER_DECORATIONS } from "./masters";
import type { DocumentOverlays } from "./overlayRead";

export const MASTER_SLIDE_INDEX = 1_000_000;

const parsed = (text: string): unknown => {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
};

/** Rejects when the overlays cannot be read: an export must not silently leave them out. */
export async function loadDocumentOverlays(documentId: string): Promise<DocumentOverlays> {
  const [records, settings] = await Promise.all([api.listSlideOverlays(documentId), api.loadOverlaySettings(documentId)]);
  const slides: Record<number, unknown> = {};
  let customMaster: unknown[] | null = null;
  for (const record of records) {
    const overlay = parsed(record.overlay_json);
    if (record.slide_index === MASTER_SLIDE_INDEX) {
      const shapes = overlay && typeof overlay === "object" ? (overlay as { shapes?: unknown }).shapes : undefined;
      customMaster = Array.isArray(shapes) ? shapes : null;
    } else slides[record.slide_index] = overlay;
  }
  const masterShapes = customMaster ?? (settings?.master_id ? [...MASTER_DECORATIONS[settings.master_id]] : []);
  return { slides, masterShapes };
}
