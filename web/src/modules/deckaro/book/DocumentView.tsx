// The document view: a document shown live as slides or as a book, with their exports.
import { useEffect, useMemo } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/controls";
import { BookPreview, SlidesPreview } from "./Previews";
import { MANUSCRIPT_THEMES, SLIDE_THEMES, manuscriptThemeById, slideThemeById } from "./themes";
import { exportDocumentView, VIEW_EXPORTS, viewSections, type ViewExport } from "./viewExports";
import { chooseDocument, closeDocumentView, loadDocumentView, setBookTheme, setSlideTheme, setViewMode, useDocumentView, type ViewMode } from "./viewStore";

const EXPORT_ORDER: readonly ViewExport[] = ["pptx", "html", "markdown", "notes", "pdf", "epub"];

function SideBar({ count }: { count: number }) {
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

export function DocumentView() {
  const { t } = useTranslation("deckaro");
  const { documents, listFailed, document, documentFailed, mode, slideTheme, bookTheme } = useDocumentView();
  useEffect(() => void loadDocumentView(), []);
  const sections = useMemo(() => (document ? viewSections(document.content_json, document.title) : []), [document]);
  return (
    <div className="flex h-full" data-testid="document-view">
      <SideBar count={sections.length} />
      <main className="min-w-0 flex-1 overflow-auto bg-panel p-6">
        {listFailed ? (
          <p role="alert" className="text-danger">{t("view.listFailed")}</p>
        ) : documents !== null && documents.length === 0 ? (
          <p className="text-muted">{t("view.empty")}</p>
        ) : documentFailed ? (
          <p role="alert" className="text-danger">{t("view.documentFailed")}</p>
        ) : !document ? (
          <p className="text-muted">{t("list.loading")}</p>
        ) : mode === "slides" ? (
          <SlidesPreview sections={sections} theme={slideThemeById(slideTheme)} />
        ) : (
          <BookPreview chapters={sections} theme={manuscriptThemeById(bookTheme)} title={document.title} />
        )}
      </main>
    </div>
  );
}
