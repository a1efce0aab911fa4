// The bookmarks of the sources: each outline read with pdf.js, its titles cleaned, each entry
// resolved to a page of its file, then shown against the working document's pages.
import type { PDFDocumentProxy } from "pdfjs-dist/legacy/build/pdf.mjs";
import type { PdfWorkingDocument } from "../model/types";
import { sourceDocument } from "./pdfjs";

export interface SourceBookmark {
  readonly title: string;
  readonly level: number;
  readonly pageIndex: number;
}

export interface Bookmark extends SourceBookmark {
  readonly pageId: string;
  readonly pageNumber: number;
}

const MAX_LEVELS = 8;
const MAX_ENTRIES = 2000;

export function cleanTitle(title: string): string {
  // eslint-disable-next-line no-control-regex
  const text = title.replace(/[\u0000-\u001f\u007f\u202a-\u202e\u2066-\u2069]/g, " ").replace(/\s+/g, " ").trim();
  return text.length > 200 ? `${text.slice(0, 199)}…` : text;
}

type OutlineNode = Awaited<ReturnType<PDFDocumentProxy["getOutline"]>>[number];

async function pageOfDest(pdf: PDFDocumentProxy, dest: OutlineNode["dest"]): Promise<number | null> {
  try {
    const explicit = typeof dest === "string" ? await pdf.getDestination(dest) : dest;
    const target = explicit?.[0];
    if (typeof target === "number") return target;
    if (target && typeof target === "object") return await pdf.getPageIndex(target as never);
  } catch {
    // An entry whose destination cannot be resolved is left out.
  }
  return null;
}

export async function sourceBookmarks(pdf: PDFDocumentProxy): Promise<SourceBookmark[]> {
  const out: SourceBookmark[] = [];
  const walk = async (nodes: readonly OutlineNode[], level: number) => {
    for (const node of nodes) {
      if (out.length >= MAX_ENTRIES) return;
      const title = cleanTitle(node.title ?? "");
      const pageIndex = await pageOfDest(pdf, node.dest);
      if (title !== "" && pageIndex !== null) out.push({ title, level, pageIndex });
      if (level + 1 < MAX_LEVELS && node.items?.length) await walk(node.items, level + 1);
    }
  };
  await walk((await pdf.getOutline()) ?? [], 0);
  return out;
}

/** Every source's bookmarks against the first page showing their target, by page number then outline order. */
export async function documentBookmarks(doc: PdfWorkingDocument): Promise<Bookmark[]> {
  const all: (Bookmark & { order: number })[] = [];
  let order = 0;
  for (const source of doc.sources.values()) {
    const marks = await sourceBookmarks(await sourceDocument(source.id, source.bytes));
    for (const mark of marks) {
      const at = doc.pages.findIndex((p) => p.sourceId === source.id && p.index === mark.pageIndex);
      if (at >= 0) all.push({ ...mark, pageId: doc.pages[at].id, pageNumber: at + 1, order: order++ });
    }
  }
  return all.sort((a, b) => a.pageNumber - b.pageNumber || a.order - b.order).slice(0, MAX_ENTRIES).map(({ order: _, ...mark }) => mark);
}
