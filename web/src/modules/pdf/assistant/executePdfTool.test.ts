import { describe, expect, it } from "vitest";
import { executePdfTool } from "./executePdfTool";
import type { PdfDocumentView, PdfRect, PdfToolContext } from "./pdfDocument";

/** A document whose pages hold the given texts; null is a blank page. */
function pdf(texts: readonly (string | null)[]): { context: PdfToolContext; doc: PdfDocumentView } {
  const doc: PdfDocumentView = {
    name: "Contrat",
    meta: { title: "Bail", author: "", subject: "", keywords: "" },
    pages: texts.map((text, i) => ({ id: `p-${i + 1}`, fileName: text === null ? null : "contrat-de-location-commerciale.pdf", width: 595.28, height: 841.89, rotation: i === 1 ? 90 : 0, additions: i })),
  };
  const fold = (s: string) => s.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase();
  const context: PdfToolContext = {
    document: () => doc,
    pageText: async (index) => texts[index] ?? "",
    // One rectangle per occurrence, at its offset; the page's own search stands behind this.
    searchPage: async (index, query) => {
      const text = fold(texts[index] ?? "");
      const found: PdfRect[][] = [];
      for (let at = text.indexOf(fold(query)); at >= 0 && found.length < 500; at = text.indexOf(fold(query), at + query.length)) found.push([{ x: at, y: index, w: query.length, h: 10 }]);
      return found;
    },
  };
  return { context, doc };
}

const run = async (texts: readonly (string | null)[], name: string, input: unknown) => {
  const result = await executePdfTool(pdf(texts).context, name, input);
  return { ...result, json: JSON.parse(result.result) };
};

const FIVE = ["Préambule", "Durée : trois ans. Échéance le 1er mars.", null, "Résiliation : préavis de six mois avant l'échéance.", "Annexe"];

describe("the PDF tools read", () => {
  it("describes the document with each page's displayed size, origin and additions", async () => {
    const { json, sent } = await run(FIVE, "describe_document", {});
    expect(json).toMatchObject({ name: "Contrat", pages: 5, properties: { title: "Bail" } });
    expect(json.page_list.slice(0, 3)).toEqual([
      { page: 1, width_pt: 595, height_pt: 842, blank: false, from_file: "contrat-de-location-commerciale.pdf", additions: 0 },
      { page: 2, width_pt: 842, height_pt: 595, blank: false, from_file: "contrat-de-location-commerciale.pdf", additions: 1 },
      { page: 3, width_pt: 595, height_pt: 842, blank: true, from_file: null, additions: 2 },
    ]);
    expect(sent).toEqual({ kind: "structure", pages: 5 });
  });

  it("reads at most ten pages sharing one budget of characters, the later ones truncated", async () => {
    const long = Array.from({ length: 14 }, (_, i) => `${i + 1}`.padEnd(5_000, "x"));
    expect((await run(long, "read_pages", { from: 3, to: 14 })).json).toEqual({ error: "Au plus 10 pages par appel." });
    const { json, sent } = await run(long, "read_pages", { from: 3, to: 12 });
    expect(json.pages.map((p: { page: number; text: string; truncated?: boolean }) => [p.page, p.text.length, p.truncated ?? false])).toEqual([
      [3, 5000, false], [4, 5000, false], [5, 5000, false], [6, 5000, false], [7, 4000, true],
      [8, 0, true], [9, 0, true], [10, 0, true], [11, 0, true], [12, 0, true],
    ]);
    expect(sent).toEqual({ kind: "text", from: 3, to: 12, chars: 24_000 });
  });

  it.each([
    [{ from: 0 }], [{ from: 2, to: 1 }], [{ from: 6 }], [{ from: "2" }], [{}],
  ])("refuses the pages %j", async (input) => {
    expect((await run(FIVE, "read_pages", input)).json).toEqual({ error: "Pages invalides. Le document a 5 page(s)." });
  });

  it("says that pages without text are probably scans", async () => {
    expect((await run([null, null], "read_pages", { from: 1, to: 2 })).json).toEqual({
      pages: [{ page: 1, text: "" }, { page: 2, text: "" }],
      note: "Aucun texte : ces pages sont probablement des images (scan).",
    });
  });

  it("counts occurrences per page, ignoring case and accents", async () => {
    const { json, sent } = await run(FIVE, "search_text", { query: "  ECHEANCE " });
    expect(json).toEqual({ query: "ECHEANCE", total: 2, pages: [{ page: 2, matches: 1 }, { page: 4, matches: 1 }] });
    expect(sent).toEqual({ kind: "search", query: "ECHEANCE", matches: 2 });
    expect((await run(FIVE, "search_text", { query: " é " })).json).toEqual({ error: "`query` doit compter au moins 2 caractères." });
  });
});

describe("the PDF tools propose", () => {
  it("highlights up to 1,000 rectangles and reports every occurrence", async () => {
    const { json, proposed } = await run(["ab ".repeat(500), "ab ".repeat(500), "ab ".repeat(500)], "highlight_text", { query: "ab" });
    expect(json).toEqual({ status: "en attente de validation par l'utilisateur", occurrences: 1500, pages: 3 });
    expect(proposed).toMatchObject({ kind: "highlight", query: "ab" });
    const rects = proposed!.kind === "highlight" ? proposed!.rects : [];
    expect(rects).toHaveLength(1000);
    expect(rects[999]).toEqual({ pageId: "p-2", page: 2, rect: { x: 1497, y: 1, w: 2, h: 10 } });
  });

  it.each([
    ["highlight_text", { query: "échéance", pages: [] }, "`pages` doit être une liste de numéros de page."],
    ["highlight_text", { query: "échéance", pages: [1, "deux mille cinq cents pages"] }, "Page inconnue : deux mille cinq cent. Le document a 5 page(s)."],
    ["highlight_text", { query: "échéance", pages: [1, 3] }, "Aucune occurrence : rien à surligner."],
    ["add_note", { page: 6, text: "x" }, "Page inconnue. Le document a 5 page(s)."],
    ["add_note", { page: 1, text: "   " }, "`text` est vide."],
    ["rotate_pages", { pages: [1], angle: 45 }, "`angle` doit valoir 90, -90 ou 180."],
    ["delete_pages", { pages: [5, 4, 3, 2, 1, 1] }, "Un document garde au moins une page."],
    ["move_pages", { pages: [1], before: 7 }, "`before` doit être entre 1 et 6."],
    ["set_properties", { title: 3 }, "Aucune propriété à modifier."],
    ["sign_document", {}, "Outil inconnu : sign_document."],
  ])("%s refuses with %3$s", async (name, input, message) => {
    const refused = await run(FIVE, name, input);
    expect(refused).toMatchObject({ isError: true, json: { error: message } });
    expect(refused.proposed).toBeUndefined();
  });

  it("proposes page changes with the ids of the listed pages, sorted and without duplicates", async () => {
    expect((await run(FIVE, "delete_pages", { pages: [4, 2, 4, 3] })).proposed).toEqual({ kind: "delete", pageIds: ["p-2", "p-3", "p-4"], pages: [2, 3, 4] });
    expect((await run(FIVE, "move_pages", { pages: [1, 2], before: 6 })).proposed).toEqual({ kind: "move", pageIds: ["p-1", "p-2"], pages: [1, 2], before: 6, beforePageId: null });
    expect((await run(FIVE, "rotate_pages", { pages: [3], angle: -90 })).proposed).toEqual({ kind: "rotate", pageIds: ["p-3"], pages: [3], angle: -90 });
    expect((await run(FIVE, "add_note", { page: 2, text: "  À relire  " })).proposed).toEqual({ kind: "note", pageId: "p-2", page: 2, text: "À relire" });
    expect((await run(FIVE, "set_properties", { title: "  Bail\n commercial ", keywords: "" })).proposed).toEqual({ kind: "properties", patch: { title: "Bail commercial", keywords: "" } });
  });

  it("answers a failing read with the generic refusal", async () => {
    const { context } = pdf(FIVE);
    const broken = { ...context, pageText: async () => Promise.reject(new Error("worker gone")) };
    expect(JSON.parse((await executePdfTool(broken, "read_pages", { from: 1 })).result)).toEqual({ error: "Lecture du document impossible pour cette demande." });
  });
});
