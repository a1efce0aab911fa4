// The PDF tools page: the start screen, or the open document with its toolbar, page rail,
// pages and side panel. The document stays in memory when the user leaves the page.
import { Suspense, useEffect } from "react";
import { useTranslation } from "react-i18next";
import type { TFunction } from "i18next";
import { useActivity } from "../../app/activity";
import { closeMcpDocument } from "../../app/mcpBridge";
import { parseStartIntent } from "../../app/routes";
import { useTargets } from "../../app/targets";
import { openPdf } from "./openDocument";
import { pdfPageAccess } from "./assistantAccess";
import { PdfAssistant } from "./assistant/PdfAssistant";
import { blankDocument, openPdfPath } from "./page/actions";
import { BookmarksPanel } from "./page/BookmarksPanel";
import { ConfirmDialog, askConfirmation } from "./page/ConfirmDialog";
import { FormPanel } from "./page/FormPanel";
import { PropertiesPanel } from "./page/PropertiesPanel";
import { PageRail } from "./page/PageRail";
import { PageStack } from "./page/PageStack";
import { StartScreen } from "./page/StartScreen";
import { Toolbar } from "./page/Toolbar";
import { usePageKeys } from "./page/usePageKeys";
import { pageState, replaceDocument, usePdfPage } from "./store";

/** True when the open document may be replaced: nothing unsaved, or the user agreed to lose it. */
async function mayDiscard(t: TFunction): Promise<boolean> {
  if (!pageState().unsaved || !pageState().doc) return true;
  return askConfirmation(t("close.title"), t("close.confirm"), t("close.text"));
}

export default function PdfPage() {
  const { t } = useTranslation("pdf");
  const doc = usePdfPage((s) => s.doc);
  const panel = usePdfPage((s) => s.panel);
  usePageKeys(t);

  // The shell asks first when the open document holds unsaved changes.
  useTargets("pdf", (target) => {
    const intent = parseStartIntent(target);
    if (intent?.kind === "new") replaceDocument(blankDocument(t("untitled")), true);
    if (intent?.kind === "open") void openPdfPath(t, intent.path);
  });

  // Quick capture and links anchor to the open document: by its path when it was read from one.
  const name = doc?.name ?? null;
  useEffect(() => {
    if (name === null) return useActivity.getState().clear("pdf");
    const path = openPdf()?.path ?? null;
    useActivity.getState().report({ module: "pdf", sourceType: "pdf_file", sourceId: path ?? name, label: name, deepLink: path ?? name });
    return () => useActivity.getState().clear("pdf");
  }, [name]);
  // The page shows no document: the one outside clients reached is closed.
  const none = doc === null;
  useEffect(() => {
    if (none) closeMcpDocument("pdf");
  }, [none]);

  if (!doc)
    return (
      <>
        <StartScreen />
        <ConfirmDialog />
      </>
    );
  const side = panel === "form" ? <FormPanel /> : panel === "bookmarks" ? <BookmarksPanel /> : panel === "properties" ? <PropertiesPanel /> : null;
  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="pdf-editor">
      <Toolbar onClose={() => void mayDiscard(t).then((discard) => discard && replaceDocument(null))} />
      <div className="flex min-h-0 flex-1">
        <PageRail doc={doc} />
        <PageStack doc={doc} />
        {side && (
          <aside className="w-80 shrink-0 overflow-auto border-l border-line bg-panel" data-testid="pdf-side-panel">
            {side}
          </aside>
        )}
        {/* Mounted with the document and kept behind the other panels, so that its conversation
            and pending proposals survive a look at another panel and outside clients reach the
            document's tools whatever panel is shown; its texts load without holding the page. */}
        <aside className="w-80 shrink-0 overflow-auto border-l border-line bg-panel" hidden={panel !== "assistant"} data-testid="pdf-assistant-panel">
          <Suspense fallback={null}>
            <PdfAssistant access={pdfPageAccess} document={{ key: openPdf()?.path ?? doc.name, title: doc.name }} shown={panel === "assistant"} />
          </Suspense>
        </aside>
      </div>
      <ConfirmDialog />
    </div>
  );
}
