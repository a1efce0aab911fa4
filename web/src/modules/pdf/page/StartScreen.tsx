// The start screen: open PDF files, build one from images, or start from a blank page.
import { useTranslation } from "react-i18next";
import { FilePlus2, FileText, Images } from "lucide-react";
import { replaceDocument, usePdfPage } from "../store";
import { blankDocument, openImages, openPdfFiles } from "./actions";
import { IMAGE_TYPES } from "./PageRail";
import { FileButton } from "./widgets";

const CARD = "flex w-64 flex-col items-start gap-2 rounded-lg border border-line bg-panel p-4 text-left hover:border-accent disabled:opacity-50";

export function StartScreen() {
  const { t } = useTranslation("pdf");
  const busy = usePdfPage((s) => s.busy);
  return (
    <div className="mx-auto flex max-w-4xl flex-col gap-6 p-8" data-testid="pdf-start">
      <h1 className="text-2xl font-semibold">{t("title")}</h1>
      <div className="flex flex-wrap gap-4">
        <FileButton className={CARD} accept="application/pdf,.pdf" disabled={busy} onFiles={(files) => void openPdfFiles(t, files)} testId="pdf-open-input"
          label={<><FileText /><strong>{t("start.open")}</strong><span className="text-sm text-muted">{t("start.openHelp")}</span></>} />
        <FileButton className={CARD} accept={IMAGE_TYPES} disabled={busy} onFiles={(files) => void openImages(t, files)} testId="pdf-images-input"
          label={<><Images /><strong>{t("start.images")}</strong><span className="text-sm text-muted">{t("start.imagesHelp")}</span></>} />
        <button type="button" className={CARD} disabled={busy} data-testid="pdf-blank" onClick={() => replaceDocument(blankDocument(t("untitled")), true)}>
          <FilePlus2 />
          <strong>{t("start.blank")}</strong>
          <span className="text-sm text-muted">{t("start.blankHelp")}</span>
        </button>
      </div>
      <p className="text-sm text-muted">{t("start.privacy")}</p>
      {busy && <p role="status">{t("busy")}</p>}
    </div>
  );
}
