import { describe, expect, it } from "vitest";
import { applyPdfOps } from "./applyPdfOps";
import { acceptPdfProposals, type PdfAccess } from "./PdfAssistant";
import type { NewPdfAddition, PdfMeta, PdfPageOps } from "./pdfDocument";
import type { PdfProposal } from "./proposals";

interface Page {
  readonly id: string;
  readonly rotation: number;
  readonly additions: readonly NewPdfAddition[];
}
interface Doc {
  readonly pages: readonly Page[];
  readonly meta: PdfMeta;
}

/** Plain operations standing in for the page's. */
const ops: PdfPageOps<Doc> = {
  view: (doc) => ({ name: "d", meta: doc.meta, pages: doc.pages.map((p) => ({ id: p.id, fileName: "f.pdf", width: 100, height: 200, rotation: p.rotation, additions: p.additions.length })) }),
  rotatePages: (doc, ids, turns) => ({ ...doc, pages: doc.pages.map((p) => (ids.includes(p.id) ? { ...p, rotation: (p.rotation + 90 * turns) % 360 } : p)) }),
  deletePages: (doc, ids) => ({ ...doc, pages: doc.pages.filter((p) => !ids.includes(p.id)) }),
  movePages: (doc, ids, before) => {
    const moved = doc.pages.filter((p) => ids.includes(p.id));
    const rest = doc.pages.filter((p) => !ids.includes(p.id));
    const at = before === null ? rest.length : rest.findIndex((p) => p.id === before);
    return { ...doc, pages: [...rest.slice(0, at), ...moved, ...rest.slice(at)] };
  },
  addAdditions: (doc, id, additions) => ({ ...doc, pages: doc.pages.map((p) => (p.id === id ? { ...p, additions: [...p.additions, ...additions] } : p)) }),
  setMeta: (doc, patch) => ({ ...doc, meta: { ...doc.meta, ...patch } }),
};

const doc = (n = 5): Doc => ({ pages: Array.from({ length: n }, (_, i) => ({ id: `p${i + 1}`, rotation: 0, additions: [] })), meta: { title: "", author: "", subject: "", keywords: "" } });
const order = (d: Doc) => d.pages.map((p) => p.id);

describe("accepted PDF proposals", () => {
  it("highlights in yellow and writes notes in red at the top of their pages", () => {
    const out = applyPdfOps(doc(), [
      { kind: "highlight", query: "x", rects: [{ pageId: "p2", page: 2, rect: { x: 1, y: 2, w: 3, h: 4 } }, { pageId: "gone", page: 9, rect: { x: 0, y: 0, w: 1, h: 1 } }] },
      { kind: "note", pageId: "p1", page: 1, text: "À signer" },
    ], ops);
    expect(out.pages[1].additions).toEqual([{ kind: "highlight", color: "#ffe600", x: 1, y: 2, w: 3, h: 4 }]);
    expect(out.pages[0].additions).toEqual([{ kind: "text", x: 36, y: 30, size: 11, color: "#d92d20", text: "À signer" }]);
  });

  it("moves pages to the end or before the page that was there, skipping pages already gone", () => {
    expect(order(applyPdfOps(doc(), [{ kind: "move", pageIds: ["p1", "p2"], pages: [1, 2], before: 6, beforePageId: null }], ops))).toEqual(["p3", "p4", "p5", "p1", "p2"]);
    const batch: PdfProposal[] = [
      { kind: "delete", pageIds: ["p4"], pages: [4] },
      { kind: "move", pageIds: ["p1", "p4"], pages: [1, 4], before: 4, beforePageId: "p4" },
      { kind: "rotate", pageIds: ["p4", "p5"], pages: [4, 5], angle: -90 },
    ];
    const out = applyPdfOps(doc(), batch, ops);
    expect(order(out)).toEqual(["p2", "p3", "p5", "p1"]);
    expect(out.pages.map((p) => p.rotation)).toEqual([0, 0, 270, 0]);
  });

  it("never deletes the last pages, and merges properties", () => {
    const two = applyPdfOps(doc(2), [{ kind: "delete", pageIds: ["p1"], pages: [1] }, { kind: "delete", pageIds: ["p2"], pages: [2] }], ops);
    expect(order(two)).toEqual(["p2"]);
    expect(applyPdfOps(doc(), [{ kind: "properties", patch: { title: "Bail" } }], ops).meta).toEqual({ title: "Bail", author: "", subject: "", keywords: "" });
  });

  it("applies nothing once the user changed the document by hand", () => {
    let current = doc();
    const base = current;
    const access = (): PdfAccess<Doc> => ({ document: current, ops, pageText: async () => "", searchPage: async () => [], commit: (next) => (current = next) });
    current = ops.rotatePages(current, ["p1"], 1);
    const turned = current;
    expect(acceptPdfProposals(access(), [{ kind: "delete", pageIds: ["p2"], pages: [2] }], base, "modifié")).toBe("modifié");
    expect(current).toBe(turned);
    expect(acceptPdfProposals(access(), [{ kind: "delete", pageIds: ["p2"], pages: [2] }], turned, "modifié")).toBeNull();
    expect(order(current)).toEqual(["p1", "p3", "p4", "p5"]);
  });
});
