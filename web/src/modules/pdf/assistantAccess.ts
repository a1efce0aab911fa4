// What the assistant works on: the open document of the PDF page, read as the page reads it
// (corrections applied, the page's own search), and changed only through the page's own
// operations and rules, every accepted batch being one change of the page's history.
import type { PdfAccess } from "./assistant/PdfAssistant";
import type { PdfPageOps } from "./assistant/pdfDocument";
import { findInItems, fold } from "./engine/search";
import { joinItems } from "./engine/textItems";
import { withAdditions } from "./model/additions";
import { deletePages, movePages, turnPage } from "./model/pages";
import type { PdfWorkingDocument } from "./model/types";
import { correctedItems } from "./page/pageTools";
import { change, pageState } from "./store";

export const pdfPageOps: PdfPageOps<PdfWorkingDocument> = {
  view: (doc) => ({
    name: doc.name,
    meta: doc.meta,
    pages: doc.pages.map((p) => ({
      id: p.id,
      fileName: p.sourceId ? (doc.sources.get(p.sourceId)?.fileName ?? null) : null,
      width: p.width,
      height: p.height,
      rotation: p.rotation,
      additions: p.additions.length,
    })),
  }),
  rotatePages: (doc, ids, quarterTurns) => ({ ...doc, pages: doc.pages.map((p) => (ids.includes(p.id) ? turnPage(p, quarterTurns) : p)) }),
  deletePages: (doc, ids) => {
    const outcome = deletePages(doc, new Set(ids));
    return outcome.ok ? outcome.doc : doc;
  },
  movePages: (doc, ids, beforePageId) => {
    const moving = new Set(ids);
    const staying = doc.pages.filter((p) => !moving.has(p.id));
    const at = staying.findIndex((p) => p.id === beforePageId);
    return movePages(doc, moving, at < 0 ? staying.length : at);
  },
  addAdditions: (doc, pageId, additions) => ({ ...doc, pages: doc.pages.map((p) => (p.id === pageId ? { ...p, additions: withAdditions(p.additions, additions) } : p)) }),
  setMeta: (doc, patch) => ({ ...doc, meta: { ...doc.meta, ...patch } }),
};

/** The open document; the assistant is only shown while there is one. */
function openDocument(): PdfWorkingDocument {
  const doc = pageState().doc;
  if (!doc) throw new Error("no PDF document is open");
  return doc;
}

/** The text items of the page at a position (from 0); none for a blank page or a position past the end. */
async function itemsAt(index: number) {
  const doc = openDocument();
  const page = doc.pages[index];
  const source = page?.sourceId ? doc.sources.get(page.sourceId) : undefined;
  return page && source ? correctedItems(page, source) : [];
}

export const pdfPageAccess: PdfAccess<PdfWorkingDocument> = {
  get document() {
    return openDocument();
  },
  ops: pdfPageOps,
  pageText: async (index) => joinItems(await itemsAt(index)),
  searchPage: async (index, query) => findInItems(await itemsAt(index), fold(query)),
  commit: (next) => change(() => next),
};
