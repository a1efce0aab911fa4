import { describe, expect, it } from "vitest";
import { PDFArray, PDFDocument, PDFName, PDFString, type PDFRef } from "pdf-lib";
import { makePdfBytes, makePdfWithContent } from "../../../test/factory";
import { sanitizeAddition } from "../model/additions";
import { deletePages, duplicatePages, insertBlankPage, movePages } from "../model/pages";
import type { PdfAddition, PdfWorkingDocument, Rotation } from "../model/types";
import { openFiles } from "./openFiles";
import { openWithPdfJs } from "./pdfjs";
import { pageRuns } from "./textRuns";
import { splitKeywords, writeWithReport, writeWorkingDocument, writesOnCopy } from "./writeDocument";

async function pageTexts(bytes: Uint8Array): Promise<string[]> {
  const doc = await openWithPdfJs(bytes);
  const texts: string[] = [];
  for (let i = 1; i <= doc.numPages; i++) {
    const content = await (await doc.getPage(i)).getTextContent();
    texts.push(content.items.map((item) => ("str" in item ? item.str : "")).join(" "));
  }
  await doc.destroy();
  return texts;
}

const runs = async (source: { bytes: Uint8Array }, index: number, rotation: Rotation) => {
  const doc = await openWithPdfJs(source.bytes);
  return pageRuns(await doc.getPage(index + 1), rotation);
};

const write = (doc: PdfWorkingDocument) => writeWorkingDocument(doc, { runs });

function withAdditions(doc: PdfWorkingDocument, page: number, additions: unknown[]): PdfWorkingDocument {
  const pages = doc.pages.map((p, i) => (i === page ? { ...p, additions: [...p.additions, ...additions.map((a) => sanitizeAddition(a) as PdfAddition)] } : p));
  return { ...doc, pages };
}

const open = async (pages: string[][], options?: Parameters<typeof makePdfBytes>[1]) =>
  openFiles([{ name: "rapport.pdf", bytes: await makePdfBytes(pages, options) }]);

// Line i of the fixtures has its baseline at 40 + 20 i points from the top.
const coverOf = (x: number, line: number, w: number) => ({ kind: "cover", x, y: 26 + 20 * line, w, h: 16 });

describe("writing the working document", () => {
  it("takes hidden text out of the file, whole lines and single words alike", async () => {
    const doc = await open([["Public line", "Secret line", "Keep this CONFIDENTIAL word"]]);
    // "CONFIDENTIAL" starts after "Keep this " (about 52 points at 12 pt Helvetica).
    const hidden = withAdditions(doc, 0, [coverOf(10, 1, 200), coverOf(70, 2, 85)]);
    const [text] = await pageTexts(await write(hidden));
    expect(text).toContain("Public line");
    expect(text).not.toContain("Secret");
    expect(text).not.toContain("CONFIDENTIAL");
    expect(text).toMatch(/Keep this/);
    expect(text).toMatch(/word/);
  });

  it("takes hidden text out of a page turned by its file and by the user", async () => {
    const doc = await open([["Alpha", "Bravo"]], { rotate: 90 });
    const turned = { ...doc, pages: doc.pages.map((p) => ({ ...p, rotation: 90 as Rotation })) };
    // Turned twice by 90 degrees, the page shows upside down: "Bravo" lies 60 points above the bottom.
    const hidden = withAdditions(turned, 0, [{ kind: "cover", x: 200, y: 400 - 62, w: 100, h: 20 }]);
    const [text] = await pageTexts(await write(hidden));
    expect(text).toContain("Alpha");
    expect(text).not.toContain("Bravo");
  });

  it("gives every copy of a duplicated page its own content, so hiding on one copy leaves the others", async () => {
    const doc = await open([["First page"], ["Shared secret"]]);
    const twice = movePages(duplicatePages(doc, new Set([doc.pages[1].id])), new Set([doc.pages[0].id]), 5);
    expect(writesOnCopy(twice)).toBe(false);
    const hidden = withAdditions(twice, 0, [coverOf(10, 0, 200)]);
    expect(await pageTexts(await write(hidden))).toEqual(["", "Shared secret", "First page"]);
  });

  it("keeps outline and form fields on a copy of the file, and flattens them when assembling", async () => {
    const doc = await open([["one"], ["two"], ["three"], ["four"]], { outline: true, field: "Nom" });
    const trimmed = deletePages(doc, new Set([doc.pages[1].id, doc.pages[3].id]));
    if (!trimmed.ok) throw new Error("refused");
    const onCopy = await PDFDocument.load(await write(withAdditions(trimmed.doc, 0, [{ kind: "highlight", x: 10, y: 10, w: 50, h: 10, color: "#ffe600" }])));
    expect(onCopy.getPageCount()).toBe(2);
    expect(onCopy.catalog.has(PDFName.of("Outlines"))).toBe(true);
    expect(onCopy.getForm().getFields().map((f) => f.getName())).toEqual(["Nom"]);
    const withoutField = deletePages(doc, new Set([doc.pages[0].id]));
    if (!withoutField.ok) throw new Error("refused");
    expect((await PDFDocument.load(await write(withoutField.doc))).catalog.has(PDFName.of("AcroForm"))).toBe(false);

    const rebuilt = await PDFDocument.load(await write(insertBlankPage(doc, new Set([doc.pages[0].id]))));
    expect(rebuilt.getPageCount()).toBe(5);
    expect(rebuilt.catalog.has(PDFName.of("Outlines"))).toBe(false);
    expect(rebuilt.getForm().getFields()).toEqual([]);
  });

  it("drops the outline entries, named destinations and links that led to a page left out", async () => {
    const source = await PDFDocument.load(await makePdfBytes([["one"], ["two"], ["three"]]));
    const ctx = source.context;
    const [p1, p2, p3] = source.getPages().map((p) => p.ref);
    const fit = (page: PDFRef) => ctx.obj([page, PDFName.of("Fit")]);
    const [outlines, a, a1, b] = [ctx.nextRef(), ctx.nextRef(), ctx.nextRef(), ctx.nextRef()];
    // "A" leads to the page that goes, its child "A1" to a page kept; "B" by a named destination.
    ctx.assign(a, ctx.obj({ Title: PDFString.of("A"), Parent: outlines, First: a1, Last: a1, Count: 1, Next: b, Dest: fit(p1) }));
    ctx.assign(a1, ctx.obj({ Title: PDFString.of("A1"), Parent: a, Dest: fit(p2) }));
    ctx.assign(b, ctx.obj({ Title: PDFString.of("B"), Parent: outlines, Prev: a, Dest: PDFString.of("b") }));
    ctx.assign(outlines, ctx.obj({ Type: "Outlines", First: a, Last: b, Count: 3 }));
    source.catalog.set(PDFName.of("Outlines"), outlines);
    source.catalog.set(PDFName.of("Names"), ctx.obj({ Dests: ctx.obj({ Names: [PDFString.of("a"), fit(p1), PDFString.of("b"), fit(p3)] }) }));
    const link = (to: PDFRef) => ctx.register(ctx.obj({ Type: "Annot", Subtype: "Link", Rect: [0, 0, 10, 10], Dest: fit(to) }));
    source.getPage(1).node.set(PDFName.of("Annots"), ctx.obj([link(p1), link(p3)]));
    const doc = await openFiles([{ name: "liens.pdf", bytes: await source.save() }]);
    const trimmed = deletePages(doc, new Set([doc.pages[0].id]));
    if (!trimmed.ok) throw new Error(trimmed.error);

    const bytes = await write(trimmed.doc);
    const pdf = await openWithPdfJs(bytes);
    const outline = (await pdf.getOutline()) ?? [];
    expect(outline.map((entry) => [entry.title, entry.items.length])).toEqual([["A1", 0], ["B", 0]]);
    expect(await pdf.getDestination("a")).toBeNull();
    expect(await pdf.getDestination("b")).not.toBeNull();
    await pdf.destroy();
    const written = await PDFDocument.load(bytes);
    expect(written.getPage(0).node.lookup(PDFName.of("Annots"), PDFArray).size()).toBe(1);
  });

  it("writes a comment as one note that comes back as one comment", async () => {
    const doc = await open([["text"]]);
    const once = await write(withAdditions(doc, 0, [{ kind: "comment", x: 30, y: 40, text: "À revoir" }]));
    const reopened = await openFiles([{ name: "a.pdf", bytes: once }]);
    const again = await openFiles([{ name: "b.pdf", bytes: await write(reopened) }]);
    expect(again.pages[0].additions).toMatchObject([{ kind: "comment", text: "À revoir" }]);
    const [comment] = again.pages[0].additions as readonly { x: number; y: number }[];
    expect(comment.x).toBeCloseTo(30);
    expect(comment.y).toBeCloseTo(40);
  });

  it("writes what the standard font can show and a question mark for the rest", async () => {
    const doc = await open([["x"]]);
    const [text] = await pageTexts(await write(withAdditions(doc, 0, [{ kind: "text", x: 20, y: 200, text: "5 € œuvre 中", size: 12 }])));
    expect(text).toContain("5 € œuvre ?");
  });

  it("splits keywords at commas and semicolons", () => {
    expect(splitKeywords("a, b;c")).toEqual(["a", "b", "c"]);
    expect(splitKeywords("")).toEqual([]);
  });

  it("fails with a code on what it cannot write", async () => {
    const doc = await open([["x"]]);
    await expect(writeWorkingDocument({ ...doc, pages: [] })).rejects.toMatchObject({ code: "empty" });
    const broken = withAdditions(doc, 0, [{ kind: "image", x: 1, y: 1, w: 10, h: 10, dataUrl: "data:image/png;base64,AAAA" }]);
    await expect(writeWorkingDocument(broken)).rejects.toMatchObject({ code: "image" });
    const garbage = { ...doc, sources: new Map([[doc.pages[0].sourceId!, { ...[...doc.sources.values()][0], bytes: new TextEncoder().encode("not a pdf") }]]) };
    await expect(writeWorkingDocument(garbage)).rejects.toMatchObject({ code: "unreadable" });
  });
});

describe("text that a cover cannot take out of the file", () => {
  const line = "BT /F1 12 Tf 20 360 Td (Hidden words) Tj ET";
  it.each([
    ["drawn by the page itself", () => makePdfWithContent(line), coverOf(10, 0, 200), []],
    ["drawn inside a form object", () => makePdfWithContent("q /X1 Do Q", line), coverOf(10, 0, 200), [1]],
    ["a form field's value", () => makePdfBytes([["x"]], { field: "Nom" }), { kind: "cover", x: 10, y: 355, w: 150, h: 30 }, [1]],
    ["an empty form field", () => makePdfBytes([["x"]], { field: "Vide" }), { kind: "cover", x: 10, y: 355, w: 150, h: 30 }, []],
    ["beside a form field", () => makePdfBytes([["x"]], { field: "Nom" }), { kind: "cover", x: 10, y: 100, w: 150, h: 30 }, []],
  ])("%s: reported by page number", async (_, make, cover, left) => {
    const opened = await openFiles([{ name: "a.pdf", bytes: await make() }]);
    const doc = { ...opened, forms: new Map([[opened.pages[0].sourceId!, new Map([["Nom", "Alice Martin"]])]]) };
    const written = await writeWithReport(withAdditions(doc, 0, [cover]), { runs });
    expect(written.coveredLeft).toEqual(left);
    if (left.length === 0) expect((await pageTexts(written.bytes))[0]).not.toContain("Hidden");
  });
});

describe("the document's properties in the written file", () => {
  it("removes the values the user cleared, also when the save works on a copy", async () => {
    const source = await PDFDocument.load(await makePdfBytes([["Une page"], ["Deux"]]));
    source.setKeywords(["secret", "projet"]);
    source.setSubject("Sujet d'origine");
    source.setTitle("Titre");
    const doc = await openFiles([{ name: "rapport.pdf", bytes: await source.save() }]);
    const removed = deletePages(doc, new Set([doc.pages[1].id]));
    if (!removed.ok) throw new Error(removed.error);
    const cleared = { ...removed.doc, meta: { ...doc.meta, keywords: "", subject: "  " } };
    expect(writesOnCopy(cleared)).toBe(true);
    const written = await PDFDocument.load(await write(cleared), { updateMetadata: false });
    expect(written.getKeywords()).toBeUndefined();
    expect(written.getSubject()).toBeUndefined();
    expect(written.getTitle()).toBe("Titre");
  });
});
