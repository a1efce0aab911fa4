import { beforeEach, describe, expect, it } from "vitest";
import { makePdfBytes } from "../../test/factory";
import { acceptPdfProposals } from "./assistant/PdfAssistant";
import { executePdfTool } from "./assistant/executePdfTool";
import type { PdfToolContext } from "./assistant/pdfDocument";
import type { PdfProposal } from "./assistant/proposals";
import { pdfPageAccess as access } from "./assistantAccess";
import { openFiles } from "./engine/openFiles";
import { blankPage } from "./model/pages";
import { change, pageState, replaceDocument, undo } from "./store";

const context: PdfToolContext = {
  document: () => access.ops.view(access.document),
  pageText: (index) => access.pageText(index),
  searchPage: (index, query) => access.searchPage(index, query),
};
const tool = async (name: string, input: object = {}) => {
  const result = await executePdfTool(context, name, input);
  return { ...result, json: JSON.parse(result.result) };
};
/** Proposes through the tool, then accepts as the panel does, against the document as it was proposed on. */
async function accepted(name: string, input: object): Promise<string | null> {
  const base = access.document;
  const { proposed } = await tool(name, input);
  return acceptPdfProposals(access, [proposed as PdfProposal], base, "modifié");
}
const doc = () => pageState().doc!;
const order = () => doc().pages.map((p) => p.index + 1);

describe("the assistant on the PDF page", () => {
  beforeEach(async () => {
    const bytes = await makePdfBytes([["Contrat de bail", "Échéance le 1er mars"], ["Résiliation avant l'échéance"], ["Annexe"]]);
    replaceDocument(await openFiles([{ name: "bail.pdf", bytes }]));
  });

  it("describes and reads the open document as the page shows it, corrections applied", async () => {
    change((d) => ({ ...d, pages: [...d.pages, blankPage(200, 100)] }));
    const { json: described } = await tool("describe_document");
    expect(described).toMatchObject({ name: "bail", pages: 4 });
    expect(described.page_list[0]).toEqual({ page: 1, width_pt: 300, height_pt: 400, blank: false, from_file: "bail.pdf", additions: 0 });
    expect(described.page_list[3]).toMatchObject({ blank: true, from_file: null });

    const items = await access.pageText(0);
    expect(items).toBe("Contrat de bail\nÉchéance le 1er mars");
    const page = doc().pages[0];
    change((d) => ({ ...d, pages: d.pages.map((p) => (p.id === page.id ? { ...p, additions: [{ id: "c1", kind: "replace", x: 20, y: 28, w: 100, h: 14, text: "Contrat de location", from: "Contrat de bail", size: 12, color: "#000000", background: "#ffffff", font: "sans", bold: false, italic: false, at: 0, ops: null, opCount: 0 }] } : p)) }));
    const { json: read } = await tool("read_pages", { from: 1, to: 4 });
    expect(read.pages.map((p: { text: string }) => p.text)).toEqual(["Contrat de location\nÉchéance le 1er mars", "Résiliation avant l'échéance", "Annexe", ""]);
  });

  it("highlights what the page's search finds, as one change that one undo removes", async () => {
    expect((await tool("search_text", { query: "ECHEANCE" })).json).toEqual({ query: "ECHEANCE", total: 2, pages: [{ page: 1, matches: 1 }, { page: 2, matches: 1 }] });
    expect(await accepted("highlight_text", { query: "échéance" })).toBeNull();
    const highlights = doc().pages.map((p) => p.additions.filter((a) => a.kind === "highlight"));
    expect(highlights.map((list) => list.length)).toEqual([1, 1, 0]);
    // On the word itself: the second line of page 1 (baseline 60 points down, 12 points high).
    expect(highlights[0][0]).toMatchObject({ color: "#ffe600", y: 48, h: 12 });
    expect(highlights[0][0].kind === "highlight" && highlights[0][0].w).toBeGreaterThan(40);
    expect(pageState().history.past).toHaveLength(1);
    undo();
    expect(doc().pages.every((p) => p.additions.length === 0)).toBe(true);
  });

  it.each([
    ["rotate_pages", { pages: [2], angle: 180 }, (): unknown => doc().pages.map((p) => p.rotation), [0, 180, 0]],
    ["rotate_pages", { pages: [1, 3], angle: -90 }, (): unknown => doc().pages.map((p) => p.rotation), [270, 0, 270]],
    ["move_pages", { pages: [1], before: 4 }, order, [2, 3, 1]],
    ["move_pages", { pages: [3], before: 1 }, order, [3, 1, 2]],
    ["delete_pages", { pages: [1, 3] }, order, [2]],
    ["add_note", { page: 2, text: "À signer" }, (): unknown => doc().pages[1].additions, [expect.objectContaining({ kind: "text", x: 36, y: 30, size: 11, color: "#d92d20", text: "À signer" })]],
    ["set_properties", { title: "Bail  commercial", author: "Claire" }, (): unknown => doc().meta, { title: "Bail commercial", author: "Claire", subject: "", keywords: "" }],
  ])("%s %j changes the page through its own operations, undone in one step", async (name, input, observe, expected) => {
    const before = observe();
    expect(await accepted(name, input)).toBeNull();
    expect(observe()).toEqual(expected);
    undo();
    expect(observe()).toEqual(before);
  });

  it("turns a page's additions with it", async () => {
    expect(await accepted("highlight_text", { query: "annexe" })).toBeNull();
    const [flat] = doc().pages[2].additions;
    expect(await accepted("rotate_pages", { pages: [3], angle: 90 })).toBeNull();
    const [turned] = doc().pages[2].additions;
    expect(turned).toMatchObject({ id: flat.id, kind: "highlight" });
    expect(flat.kind === "highlight" && turned.kind === "highlight" && [turned.w, turned.h]).toEqual(flat.kind === "highlight" && [flat.h, flat.w]);
  });

  it("applies nothing once the user changed the page by hand", async () => {
    const base = access.document;
    const { proposed } = await tool("delete_pages", { pages: [2] });
    change((d) => ({ ...d, pages: d.pages.map((p, i) => (i === 0 ? { ...p, rotation: 90 as const } : p)) }));
    expect(acceptPdfProposals(access, [proposed as PdfProposal], base, "modifié")).toBe("modifié");
    expect(doc().pages).toHaveLength(3);
  });
});
