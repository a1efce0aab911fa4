import { describe, expect, it } from "vitest";
import { sanitizeAddition } from "./additions";
import { deletePages, duplicatePages, insertBlankPage, movePages, rotatePages, turnPage } from "./pages";
import { EMPTY_META, type PdfAddition, type PdfPageEntry, type PdfWorkingDocument } from "./types";

const add = (raw: object) => sanitizeAddition(raw) as PdfAddition;

function page(id: string, additions: PdfAddition[] = [], size: [number, number] = [300, 400]): PdfPageEntry {
  return { id, sourceId: "s-1", index: 0, width: size[0], height: size[1], rotation: 0, additions };
}

const docOf = (pages: PdfPageEntry[]): PdfWorkingDocument => ({ name: "d", sources: new Map(), pages, meta: EMPTY_META, forms: new Map(), flattenForms: false });
const ids = (doc: PdfWorkingDocument) => doc.pages.map((p) => p.id);

describe("page operations", () => {
  it("turns additions with the page and puts them back after a turn right and a turn left", () => {
    const additions = [
      add({ kind: "highlight", x: 10, y: 20, w: 30, h: 40, color: "#ffe600" }),
      add({ kind: "cover", x: 50, y: 60, w: 70, h: 8 }),
      add({ kind: "image", x: 5, y: 6, w: 20, h: 10, dataUrl: "data:image/png;base64,AAAA" }),
      add({ kind: "stroke", points: [[1, 2], [3, 4]], color: "#111827" }),
      add({ kind: "comment", x: 100, y: 200, text: "note" }),
      add({ kind: "text", x: 100, y: 150, text: "mot", size: 12 }),
    ];
    const original = page("p-1", additions);
    const right = turnPage(original, 1);
    expect(right.rotation).toBe(90);
    // A point (x, y) of a page 400 high goes to (400 - y, x): the highlight's lower-left corner leads.
    expect(right.additions[0]).toMatchObject({ x: 400 - 60, y: 10, w: 40, h: 30 });
    const back = turnPage(right, 3);
    expect(back.rotation).toBe(0);
    expect(back.additions).toEqual(additions);
  });

  it("refuses to delete every page, accepts all but one", () => {
    const doc = docOf([page("p-1"), page("p-2")]);
    expect(deletePages(doc, new Set(["p-1", "p-2"]))).toEqual({ ok: false, error: "errors.lastPage" });
    const kept = deletePages(doc, new Set(["p-1"]));
    expect(kept.ok && ids(kept.doc)).toEqual(["p-2"]);
  });

  it("moves the selected pages, in document order, before the drop position among the pages that stay", () => {
    const doc = docOf(["a", "b", "c", "d", "e"].map((id) => page(id)));
    expect(ids(movePages(doc, new Set(["d", "b"]), 0))).toEqual(["b", "d", "a", "c", "e"]);
    expect(ids(movePages(doc, new Set(["a"]), 4))).toEqual(["b", "c", "d", "e", "a"]);
  });

  it("duplicates with new ids after the last selected page, and adds nothing at 5,000 pages", () => {
    const doc = docOf([page("a", [add({ kind: "comment", x: 1, y: 1, text: "n" })]), page("b")]);
    const copied = duplicatePages(doc, new Set(["a"]));
    expect(copied.pages).toHaveLength(3);
    expect(copied.pages[1].id).not.toBe("a");
    expect(copied.pages[1].additions[0].id).not.toBe(doc.pages[0].additions[0].id);
    const full = docOf(Array.from({ length: 5000 }, (_, i) => page(`p-${i}`)));
    expect(duplicatePages(full, new Set(["p-1"]))).toBe(full);
    expect(insertBlankPage(full, new Set())).toBe(full);
  });

  it("inserts a blank page of the size of the page before it", () => {
    const doc = rotatePages(docOf([page("a", [], [300, 400]), page("b")]), new Set(["a"]), 90);
    const withBlank = insertBlankPage(doc, new Set(["a"]));
    expect(withBlank.pages[1]).toMatchObject({ sourceId: null, width: 400, height: 300 });
  });
});
