// The documents page's file actions: importing a file into a new document (from the list's
// chooser or a file opened with the program), exporting the open document through the save
// dialog, saving its page settings, and printing it with them.
import type { TFunction } from "i18next";
import { DOMSerializer, type Node as ProseNode } from "prosemirror-model";
import { toast } from "sonner";
import { chooseSavePath, readBinaryFile, writeBinaryFile } from "../../../ipc/dialog";
import { errorMessage } from "../../../ipc/errors";
import * as api from "../api";
import type { Document } from "../api";
import { serializeContent } from "../editor/content";
import { documentSchema } from "../editor/schema";
import { openCreated, useScriva } from "../store";
import { DEFAULT_PAGE_PROPERTIES, type PageProperties, writePageProperties } from "./pageProperties";
import { documentTitleOfFile, readDocumentFile } from "./readDocument";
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

const fileName = (title: string, format: DocumentExportFormat) => `${title.replace(/[\\/:*?"<>|]/g, " ").trim() || "Document"}.${format}`;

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

const esc = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

/** The printed page: the text, the header and footer repeated on every page, and page numbers where the engine draws page margins. */
export function printHtml(doc: ProseNode, title: string, page: PageProperties): string {
  const holder = window.document.createElement("div");
  holder.appendChild(DOMSerializer.fromSchema(documentSchema).serializeFragment(doc.content));
  const css = `
@page { size: A4; margin: 2.5cm 2cm; ${page.pageNumbers ? "@bottom-right { content: counter(page); font: 9pt sans-serif; }" : ""} }
body { font: 11pt/1.5 serif; margin: 0; }
.run { position: fixed; left: 0; right: 0; text-align: center; font: 9pt sans-serif; color: #444; }
.run.top { top: -1.5cm; } .run.bottom { bottom: -1.5cm; }
img { max-width: 100%; } blockquote { margin-left: 1cm; font-style: italic; }`;
  return (
    `<!doctype html><html><head><meta charset="utf-8"><title>${esc(title)}</title><style>${css}</style></head><body>` +
    (page.header ? `<div class="run top">${esc(page.header)}</div>` : "") +
    (page.footer ? `<div class="run bottom">${esc(page.footer)}</div>` : "") +
    `<main>${holder.innerHTML}</main></body></html>`
  );
}

/** Prints through the web view's print dialog, which also saves as PDF. */
export function printDocument(doc: ProseNode, title: string, page: PageProperties): void {
  const frame = window.document.createElement("iframe");
  frame.setAttribute("aria-hidden", "true");
  frame.style.cssText = "position:fixed;width:0;height:0;border:0;visibility:hidden";
  frame.srcdoc = printHtml(doc, title, page);
  frame.onload = () => {
    frame.contentWindow?.focus();
    frame.contentWindow?.print();
    setTimeout(() => frame.remove(), 60_000);
  };
  window.document.body.appendChild(frame);
}
