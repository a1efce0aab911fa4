// Accepted proposals applied in order through the page's own operations. Pages that are gone
// by then (deleted by hand or by an earlier proposal) are skipped.
import type { PdfPageOps } from "./pdfDocument";
import type { PdfProposal } from "./proposals";

export const HIGHLIGHT_COLOR = "#ffe600";
export const NOTE = { x: 36, y: 30, size: 11, color: "#d92d20" } as const;

const QUARTER_TURNS = { 90: 1, 180: 2, [-90]: 3 } as const;

function applyOne<D>(doc: D, p: PdfProposal, ops: PdfPageOps<D>): D {
  const pages = ops.view(doc).pages;
  const present = new Set(pages.map((page) => page.id));
  const still = (ids: readonly string[]) => ids.filter((id) => present.has(id));
  switch (p.kind) {
    case "highlight": {
      const byPage = new Map<string, typeof p.rects>();
      for (const r of p.rects) if (present.has(r.pageId)) byPage.set(r.pageId, [...(byPage.get(r.pageId) ?? []), r]);
      return [...byPage].reduce((d, [pageId, rects]) => ops.addAdditions(d, pageId, rects.map(({ rect }) => ({ kind: "highlight", color: HIGHLIGHT_COLOR, ...rect }))), doc);
    }
    case "note":
      return present.has(p.pageId) ? ops.addAdditions(doc, p.pageId, [{ kind: "text", x: NOTE.x, y: NOTE.y, size: NOTE.size, color: NOTE.color, text: p.text }]) : doc;
    case "rotate": {
      const ids = still(p.pageIds);
      return ids.length ? ops.rotatePages(doc, ids, QUARTER_TURNS[p.angle]) : doc;
    }
    case "delete": {
      const ids = still(p.pageIds);
      return ids.length && ids.length < pages.length ? ops.deletePages(doc, ids) : doc;
    }
    case "move": {
      const ids = still(p.pageIds);
      if (!ids.length) return doc;
      // The first page from the proposal's target on that is not itself moving; the end when none.
      const moving = new Set(ids);
      const from = p.beforePageId === null ? -1 : pages.findIndex((page) => page.id === p.beforePageId);
      const target = from < 0 ? undefined : pages.slice(from).find((page) => !moving.has(page.id));
      return ops.movePages(doc, ids, target?.id ?? null);
    }
    case "properties":
      return ops.setMeta(doc, p.patch);
  }
}

export function applyPdfOps<D>(doc: D, proposals: readonly PdfProposal[], ops: PdfPageOps<D>): D {
  return proposals.reduce((d, p) => applyOne(d, p, ops), doc);
}
