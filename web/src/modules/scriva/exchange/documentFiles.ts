// The documents page's file actions: importing a file into a new document (from the list's
// chooser or a file opened with the program), exporting the open document through the save
// dialog, saving its page settings, and printing it with them, on paper or into a PDF.
import type { TFunction } from "i18next";
import type { Node as ProseNode } from "prosemirror-model";
import { toast } from "sonner";
import { chooseSavePath, readBinaryFile, writeBinaryFile } from "../../../ipc/dialog";
import { errorMessage } from "../../../ipc/errors";
import * as api from "../api";
import type { Document } from "../api";
import { serializeContent } from "../editor/content";
import { openCreated, useScriva } from "../store";
import { DEFAULT_PAGE_PROPERTIES, type PageProperties, writePageProperties } from "./pageProperties";
import { documentTitleOfFile, readDocumentFile } from "./readDocument";
import { layOutPrint } from "./printPages";
import { documentToDocx, documentToOdt } from "./writeDocument";

/** Reads the file, then creates and opens the document; answers its id, or null after showing why it failed. */
export async function importDocument(t: TFunction, fileName: string, readBytes: () => Promise<Uint8Array>): Promise<string | null> {
  const name = fileName.split(/[\\/]/).pop() ?? fileName;
  try {
    const { doc, dropped, page } = await readDocumentFile(await readBytes(), name);
    let created = await api.createDocument({ title: documentTitleOfFile(name), ...serializeContent(doc) });
    // The file's header, footer and page number become the document's page settings.
    if (page) created = await api.updateDocument(created.id, { page_properties: writePageProperties(null, { ...DEFAULT_PAGE_PROPERTIES, ...page }) });
    openCreated(created);
    const left = Object.entries(dropped).filter(([, n]) => (n ?? 0) > 0);
    if (left.length === 0) toast.success(t("exchange:document.imported"));
    else toast.success(t("exchange:document.importedPartly", { list: left.map(([k, n]) => t(`exchange:document.kinds.${k}`, { count: n })).join(", ") }));
    return created.id;
  } catch (error) {
    toast.error(t("exchange:document.importFailed", { name, detail: errorMessage(error) }));
    return null;
  }
}

export const openDocumentFile = (t: TFunction, path: string) => importDocument(t, path, () => readBinaryFile(path));

export type DocumentExportFormat = "docx" | "odt";

const fileName = (title: string, format: DocumentExportFormat | "pdf") => `${title.replace(/[\\/:*?"<>|]/g, " ").trim() || "Document"}.${format}`;

export async function exportDocument(t: TFunction, format: DocumentExportFormat, doc: ProseNode, title: string, page: PageProperties): Promise<void> {
  try {
    const path = await chooseSavePath(fileName(title, format), [{ name: format === "docx" ? "Word" : "OpenDocument", extensions: [format] }]);
    if (path === null) return;
    const bytes = format === "docx" ? await documentToDocx(doc, title, page) : await documentToOdt(doc, title, page);
    await writeBinaryFile(path, bytes);
    toast.success(t("exchange:document.exported"));
  } catch (error) {
    toast.error(t("exchange:document.exportFailed", { detail: errorMessage(error) }));
  }
}

/** Stores the page settings and shows them on the open document. */
export async function savePageProperties(document: Document, next: PageProperties): Promise<void> {
  const updated = await api.updateDocument(document.id, { page_properties: writePageProperties(document.page_properties, next) });
  useScriva.setState((s) => (s.opened?.document.id === updated.id ? { opened: { ...s.opened, document: updated } } : {}));
}

/** Prints through the print dialog of the program window (or of the browser), the pages laid out by the page. */
export async function printDocument(t: TFunction, doc: ProseNode, title: string, page: PageProperties): Promise<void> {
  try {
    await layOutPrint(doc, title, page);
    if (api.inProgramWindow()) await api.printWindow();
    else window.print();
  } catch (error) {
    toast.error(t("exchange:document.exportFailed", { detail: errorMessage(error) }));
  }
}

/** Writes the laid-out pages into a PDF the user names, through the program window's own printing. */
export async function exportPdf(t: TFunction, doc: ProseNode, title: string, page: PageProperties): Promise<void> {
  try {
    const path = await chooseSavePath(fileName(title, "pdf"), [{ name: "PDF", extensions: ["pdf"] }]);
    if (path === null) return;
    await layOutPrint(doc, title, page);
    await api.printWindow(path);
    toast.success(t("exchange:document.exported"));
  } catch (error) {
    toast.error(t("exchange:document.exportFailed", { detail: errorMessage(error) }));
  }
}
