// Reading a word-processing file into an editor document. The file is read as HTML off the
// page's thread (documentHtml.ts, in a worker), then the editor's own schema parses it, so
// a file can only bring in what the editor holds. What has no place in it is counted for the
// notice: pictures that are not inline images, and page fields other than the page number.
import { DOMParser as ProseParser, type Node as ProseNode } from "prosemirror-model";
import { documentSchema, isInlineImageSource } from "../editor/schema";
import { type Dropped, type DroppedPart, type DocumentHtml, documentHtml, formatOfDocumentName, type ImportedPage, UnreadableDocument } from "./documentHtml";
import { jobResult } from "../../../ui/workerJob";
import type { ReadRequest } from "./readWorker";

export { formatOfDocumentName, UnreadableDocument, type DroppedPart, type ImportedPage };
export type { DocumentFormat } from "./documentHtml";

export const documentTitleOfFile = (name: string) => (name.split(/[\\/]/).pop() ?? name).replace(/\.(docx|odt|fodt)$/i, "").trim().slice(0, 200) || "Document importé";

export interface ImportedDocument {
  readonly doc: ProseNode;
  readonly dropped: Dropped;
  /** The header, footer and page number the file's page style holds, or null when it has none. */
  readonly page: ImportedPage | null;
}

/**
 * Rewrites what the DOCX reader writes its own way (footnotes as a list at the end, called by
 * numbered links), counts what the schema has no place for, then parses with the schema.
 */
export function htmlToDocument(html: string, dropped: Dropped = {}): { doc: ProseNode; dropped: Dropped } {
  const page = new DOMParser().parseFromString(`<body>${html}</body>`, "text/html");
  const body = page.body;
  const count = (kind: DroppedPart, n: number) => {
    if (n > 0) dropped[kind] = (dropped[kind] ?? 0) + n;
  };
  // A note's text goes where it is called; its number and its way back go.
  for (const call of Array.from(body.querySelectorAll('a[href^="#footnote-"], a[href^="#endnote-"]'))) {
    const id = call.getAttribute("href")!.slice(1);
    if (/-ref-/.test(id)) continue;
    const note = page.getElementById(id);
    const sup = page.createElement("sup");
    sup.setAttribute("data-footnote", "");
    if (note) {
      for (const back of Array.from(note.querySelectorAll('a[href^="#footnote-ref-"], a[href^="#endnote-ref-"]'))) back.remove();
      sup.innerHTML = Array.from(note.querySelectorAll("p"))
        .map((p) => p.innerHTML.trim())
        .join(" ");
      const list = note.parentElement;
      note.remove();
      if (list && list.children.length === 0) list.remove();
    }
    (call.parentElement?.tagName === "SUP" ? call.parentElement : call).replaceWith(sup);
  }
  // A page break met inside a paragraph ends it: the text before and after become two paragraphs.
  for (const mark of Array.from(body.querySelectorAll("span[data-page-break-here]"))) {
    const pageBreak = page.createElement("div");
    pageBreak.setAttribute("data-page-break", "");
    const block = mark.parentElement?.closest("p, h1, h2, h3, h4, h5, h6");
    if (!block) {
      mark.replaceWith(pageBreak);
      continue;
    }
    const range = page.createRange();
    range.setStart(block, 0);
    range.setEndBefore(mark);
    const before = range.extractContents();
    mark.remove();
    const holds = (node: ParentNode) => (node.textContent ?? "").trim() !== "" || node.querySelector("img, sup") !== null;
    if (holds(before)) {
      const head = block.cloneNode(false) as Element;
      head.appendChild(before);
      block.before(head);
    }
    block.before(pageBreak);
    if (!holds(block)) block.remove();
  }
  const images = Array.from(body.querySelectorAll("img"));
  count("images", images.filter((img) => !isInlineImageSource(img.getAttribute("src"))).length);
  // Whitespace as written: tabs and runs of spaces in the text.
  const doc = ProseParser.fromSchema(documentSchema).parse(body, { preserveWhitespace: true });
  return { doc, dropped };
}

function readInWorker(bytes: Uint8Array, name: string): Promise<DocumentHtml> {
  const worker = new Worker(new URL("./readWorker.ts", import.meta.url), { type: "module" });
  const result = jobResult<DocumentHtml>(worker, () => {}, (message) => new UnreadableDocument(message), "the reader stopped");
  worker.postMessage({ bytes, name } satisfies ReadRequest);
  return result;
}

export async function readDocumentFile(bytes: Uint8Array, fileName: string): Promise<ImportedDocument> {
  if (!formatOfDocumentName(fileName)) throw new UnreadableDocument(`unsupported file type (${fileName})`);
  const read = typeof Worker === "function" ? await readInWorker(bytes, fileName) : await documentHtml(bytes, fileName);
  const { doc, dropped } = htmlToDocument(read.html, { ...read.dropped });
  return { doc, dropped, page: read.page };
}
