// The document view: a document shown live as slides or as a book, with their exports, the
// slides' drawings, their edit mode and their slideshow.
import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/controls";
import { finishMasterEditing, useOverlayEditor } from "../overlays/editorStore";
import { OverlayEditor } from "../overlays/OverlayEditor";
import { OverlaySlideshow } from "../presenter/OverlaySlideshow";
import { runsText, type DocumentSection } from "./documentNodes";
import { BookPreview, SlideCard, SlidesPreview } from "./Previews";
import { MANUSCRIPT_THEMES, SLIDE_THEMES, manuscriptThemeById, slideThemeById } from "./themes";
import { exportDocumentView, VIEW_EXPORTS, viewSections, type ViewExport } from "./viewExports";
import { useDocumentOverlays } from "./useDocumentOverlays";
import { chooseDocument, closeDocumentView, loadDocumentView, setBookTheme, setSlideTheme, setViewMode, useDocumentView, type ViewMode } from "./viewStore";

const EXPORT_ORDER: readonly ViewExport[] = ["pptx", "html", "markdown", "notes", "pdf", "epub"];

interface SlideActions {
  readonly editing: boolean;
  onToggleEditing(): void;
  onPresent(): void;
}

function SideBar({ count, slideActions }: { count: number; slideActions: SlideActions }) {
  const { t } = useTranslation("deckaro");
  const { documents, chosenId, mode, slideTheme, bookTheme, exporting } = useDocumentView();
  const themes = mode === "slides" ? SLIDE_THEMES : MANUSCRIPT_THEMES;
  const chosenTheme = mode === "slides" ? slideTheme : bookTheme;
  return (
    <aside className="flex w-72 shrink-0 flex-col gap-4 overflow-auto border-r border-line p-4" aria-label={t("view.settings")}>
      <Button variant="secondary" onClick={closeDocumentView}>{t("editor.back")}</Button>
      <label className="flex flex-col gap-1 text-sm">
        {t("view.source")}
        <select className="rounded border border-line bg-panel p-1" value={chosenId ?? ""} disabled={!documents || documents.length === 0} onChange={(e) => void chooseDocument(e.target.value)}>
          {(documents ?? []).map((d) => (
            <option key={d.id} value={d.id}>{d.title || t("list.untitled")}</option>
          ))}
        </select>
      </label>
      <fieldset className="flex flex-col gap-1 text-sm">
        <legend className="mb-1">{t("view.mode")}</legend>
        {(["slides", "book"] as const satisfies readonly ViewMode[]).map((m) => (
          <label key={m} className="flex items-center gap-2">
            <input type="radio" name="view-mode" checked={mode === m} onChange={() => setViewMode(m)} />
            {t(`view.modes.${m}`)}
          </label>
        ))}
      </fieldset>
      <fieldset className="flex flex-col gap-1 text-sm">
        <legend className="mb-1">{t("view.theme")}</legend>
        {themes.map((theme) => (
          <button
            key={theme.id}
            type="button"
            aria-pressed={chosenTheme === theme.id}
            className="flex flex-col rounded border border-line p-2 text-left aria-pressed:border-accent aria-pressed:bg-panel"
            onClick={() => (mode === "slides" ? setSlideTheme(theme.id as typeof slideTheme) : setBookTheme(theme.id as typeof bookTheme))}
          >
            <span className="font-medium">{t(`view.themes.${theme.id}.label`)}</span>
            <span className="text-xs text-muted">{t(`view.themes.${theme.id}.description`)}</span>
          </button>
        ))}
      </fieldset>
      {mode === "slides" && (
        <div className="flex flex-col gap-1">
          <Button variant="secondary" aria-pressed={slideActions.editing} disabled={count === 0} onClick={slideActions.onToggleEditing}>
            {t(slideActions.editing ? "view.closeDrawing" : "view.draw")}
          </Button>
          <Button variant="secondary" onClick={slideActions.onPresent}>{t("view.present")}</Button>
        </div>
      )}
      <div className="flex flex-col gap-1" role="group" aria-label={t("view.exports")}>
        {EXPORT_ORDER.filter((kind) => VIEW_EXPORTS[kind].mode === mode).map((kind) => (
          <Button key={kind} variant="secondary" disabled={exporting || count === 0} onClick={() => void exportDocumentView(kind, t)}>
            {t(`view.export.${kind}`)}
          </Button>
        ))}
      </div>
      <p className="text-sm text-muted" data-testid="view-count">
        {t(mode === "slides" ? "view.countSlides" : "view.countChapters", { count })}
      </p>
    </aside>
  );
}

const slideTitle = (section: DocumentSection) => runsText(section.title);

export function DocumentView() {
  const { t } = useTranslation("deckaro");
  const { documents, listFailed, document, documentFailed, mode, slideTheme, bookTheme } = useDocumentView();
  useEffect(() => void loadDocumentView(), []);
  const sections = useMemo(() => (document ? viewSections(document.content_json, document.title) : []), [document]);
  const titles = useMemo(() => sections.map(slideTitle), [sections]);
  const overlays = useDocumentOverlays(document?.id ?? null, titles);
  const [editing, setEditing] = useState(false);
  const [presenting, setPresenting] = useState(false);
  const [activeSlide, setActiveSlide] = useState(0);
  const documentId = document?.id;
  useEffect(() => setActiveSlide(0), [documentId]);
  // The active slide stays within the document when it shrinks.
  const slideIndex = Math.max(0, Math.min(activeSlide, sections.length - 1));
  const stopEditing = () => {
    if (useOverlayEditor.getState().masterEditing) finishMasterEditing();
    setEditing(false);
  };
  const editingShown = editing && mode === "slides" && sections.length > 0;
  const theme = slideThemeById(slideTheme);
  const slideActions: SlideActions = { editing: editingShown, onToggleEditing: () => (editingShown ? stopEditing() : setEditing(true)), onPresent: () => setPresenting(true) };
  return (
    <div className="flex h-full" data-testid="document-view">
      <SideBar count={sections.length} slideActions={slideActions} />
      <main className="flex min-w-0 flex-1 flex-col overflow-auto bg-panel p-6">
        {listFailed ? (
          <p role="alert" className="text-danger">{t("view.listFailed")}</p>
        ) : documents !== null && documents.length === 0 ? (
          <p className="text-muted">{t("view.empty")}</p>
        ) : documentFailed ? (
          <p role="alert" className="text-danger">{t("view.documentFailed")}</p>
        ) : !document ? (
          <p className="text-muted">{t("list.loading")}</p>
        ) : editingShown ? (
          <OverlayEditor
            slideIndex={slideIndex}
            slideCount={sections.length}
            slide={<SlideCard section={sections[slideIndex]} index={slideIndex} count={sections.length} theme={theme} className="h-full w-full" />}
            veil={theme.background}
            onSlideIndex={setActiveSlide}
          />
        ) : mode === "slides" ? (
          <SlidesPreview sections={sections} theme={theme} overlays={overlays} />
        ) : (
          <BookPreview chapters={sections} theme={manuscriptThemeById(bookTheme)} title={document.title} />
        )}
      </main>
      {presenting && (
        <OverlaySlideshow sections={sections} theme={theme} overlays={overlays} onClose={() => setPresenting(false)} />
      )}
    </div>
  );
}
