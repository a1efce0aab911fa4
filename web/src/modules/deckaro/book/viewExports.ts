// The exports of the document view: each asks where to save, builds the file and writes it.
// A cancelled dialog writes nothing and says nothing.
import type { TFunction } from "i18next";
import { toast } from "sonner";
import { chooseSavePath, writeBinaryFile, writeTextFile } from "../../../ipc/dialog";
import { runCommand } from "../../../ui/runCommand";
import { documentSections, readDocumentNodes, type DocumentSection } from "./documentNodes";
import { fetchDocumentOverlay } from "../overlays/store";
import { exportFileName } from "./exportName";
import { slidesToMarkdown } from "./markdown";
import { BookFontError } from "./bookFontError";
import { slidesToHtml } from "./slidesHtml";
import { slidesToNotes } from "./speakerNotes";
import { manuscriptThemeById, slideThemeById } from "./themes";
import { setExporting, useDocumentView, type ViewMode } from "./viewStore";

export type ViewExport = "pptx" | "html" | "markdown" | "notes" | "pdf" | "epub";

interface ExportKind {
  readonly mode: ViewMode;
  readonly suffix: string;
  readonly extension: string;
}

export const VIEW_EXPORTS: Readonly<Record<ViewExport, ExportKind>> = {
  pptx: { mode: "slides", suffix: ".pptx", extension: "pptx" },
  html: { mode: "slides", suffix: ".html", extension: "html" },
  markdown: { mode: "slides", suffix: ".md", extension: "md" },
  notes: { mode: "slides", suffix: " — notes.txt", extension: "txt" },
  pdf: { mode: "book", suffix: ".pdf", extension: "pdf" },
  epub: { mode: "book", suffix: ".epub", extension: "epub" },
};

/** The slides or chapters of the chosen document, as the view shows them. */
export function viewSections(contentJson: string, title: string): DocumentSection[] {
  return documentSections(readDocumentNodes(contentJson, title).nodes, title);
}

async function build(kind: ViewExport, documentId: string, title: string, sections: readonly DocumentSection[]): Promise<string | Uint8Array> {
  const { slideTheme, bookTheme } = useDocumentView.getState();
  switch (kind) {
    case "markdown":
      return slidesToMarkdown(sections);
    case "html":
      return slidesToHtml(sections, slideThemeById(slideTheme), title, await fetchDocumentOverlay(documentId));
    case "notes":
      return slidesToNotes(sections, await fetchDocumentOverlay(documentId), title);
    case "pptx": {
      const overlays = await fetchDocumentOverlay(documentId);
      const { renderSlidesToPptx } = await import("../exchange/documentSlidesPptx");
      const written = await renderSlidesToPptx(sections, slideThemeById(slideTheme), title, overlays);
      return new Uint8Array(await written.arrayBuffer());
    }
    case "pdf":
      return (await import("./pdfBook")).renderBookToPdf(sections, manuscriptThemeById(bookTheme), title);
    case "epub":
      return (await import("./epubBook")).renderBookToEpub(sections, manuscriptThemeById(bookTheme), title);
  }
}

export async function exportDocumentView(kind: ViewExport, t: TFunction): Promise<void> {
  const { document } = useDocumentView.getState();
  if (!document) return;
  const { suffix, extension } = VIEW_EXPORTS[kind];
  const sections = viewSections(document.content_json, document.title);
  if (sections.length === 0) return;
  const failureText = (error: unknown) => (error instanceof BookFontError ? t("view.export.fontFailed", { file: error.file.split("/").pop() }) : t("view.export.failed"));
  const outcome = await runCommand(
    async () => {
      const path = await chooseSavePath(exportFileName(document.title, suffix), [{ name: t(`view.export.${kind}`), extensions: [extension] }]);
      if (path === null) return false;
      const content = await build(kind, document.id, document.title, sections);
      await (typeof content === "string" ? writeTextFile(path, content) : writeBinaryFile(path, content));
      return true;
    },
    { busy: setExporting, failureText },
  );
  if (outcome.ok && outcome.value) toast.success(t(`view.export.done.${kind}`));
}
