// The open document's drawings: loaded when a document is shown, moved with their slides
// when the document's slides change (also when the view comes back after the document was
// edited elsewhere), and every failed write shown to the user.
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { documentSlidesChanged, onOverlaySaveFailure, openOverlays, useOverlayEditor } from "../overlays/editorStore";
import { currentOverlay } from "../overlays/history";
import { EMPTY_DOCUMENT_OVERLAY, type DocumentOverlay } from "../overlays/model";

export function useDocumentOverlays(documentId: string | null, slideTitles: readonly string[]): DocumentOverlay {
  const { t } = useTranslation("deckaro-overlays");
  const titlesKey = JSON.stringify(slideTitles);
  useEffect(() => onOverlaySaveFailure((detail) => toast.error(t("saveFailed", { detail }))), [t]);
  useEffect(() => {
    if (!documentId) return;
    if (useOverlayEditor.getState().documentId !== documentId) void openOverlays(documentId, slideTitles);
    else documentSlidesChanged(slideTitles);
    // The titles are compared by their text: a new list of the same titles is no change.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [documentId, titlesKey]);
  const history = useOverlayEditor((s) => s.history);
  const openFor = useOverlayEditor((s) => s.documentId);
  return openFor === documentId ? currentOverlay(history) : EMPTY_DOCUMENT_OVERLAY;
}
