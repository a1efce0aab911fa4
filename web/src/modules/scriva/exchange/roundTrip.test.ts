// @vitest-environment jsdom
// Documents that come back as they left. A document the office suite writes as DOCX, ODT and
// FODT from one flat fixture is imported, exported as DOCX and ODT, and every export is read
// back by the office suite (converted to its flat XML, read again) and, for DOCX, by the
// independent reader python-docx: each element is there, in order, with its text.
import type { Node as ProseNode } from "prosemirror-model";
import { describe, expect, it } from "vitest";
import { convert, convertAll, docxOutline, docxReaderAvailable, officeAvailable, type DocxParagraph, type DocxTable } from "../../../test/office";
import { DEFAULT_PAGE_PROPERTIES } from "./pageProperties";
import { readDocumentFile, type ImportedDocument } from "./readDocument";
import { FIXTURE_FODT } from "./testing/fixtureDocument";
import { documentToDocx, documentToOdt } from "./writeDocument";

type Json = { type: string; attrs?: Record<string, unknown>; content?: Json[]; text?: string; marks?: { type: string; attrs?: Record<string, unknown> }[] };

/** The document as a reader sees it: blocks in order with their text, marks by text, tables by cell. */
function outline(doc: ProseNode): unknown[] {
  const out: unknown[] = [];
  const inline = (n: Json): string =>
    n.type === "text" ? `${(n.marks ?? []).map((m) => (m.type === "link" ? `link(${String(m.attrs?.href)})` : m.type)).sort().map((m) => `${m}:`).join("")}${n.text}` : n.type === "footnote" ? `[note:${(n.content ?? []).map(inline).join("")}]` : n.type === "image" ? "[image]" : n.type === "hard_break" ? "\n" : "";
  const walk = (n: Json, depth: number) => {
    switch (n.type) {
      case "table":
        out.push(["table", (n.content ?? []).map((row) => (row.content ?? []).map((cell) => `${cell.type === "table_header" ? "th" : "td"}${Number(cell.attrs?.colspan) > 1 ? `*${String(cell.attrs?.colspan)}` : ""}${Number(cell.attrs?.rowspan) > 1 ? `^${String(cell.attrs?.rowspan)}` : ""}:${(cell.content ?? []).map((p) => (p.content ?? []).map(inline).join("")).join(" ")}`))]);
        return;
      case "bullet_list":
      case "ordered_list":
        for (const item of n.content ?? []) for (const c of item.content ?? []) walk(c.type === "paragraph" ? { ...c, type: `${n.type}${depth}` } : c, depth + 1);
        return;
      case "page_break":
        out.push(["page_break"]);
        return;
      default: {
        if (n.content === undefined && n.type === "paragraph") return;
        const text = (n.content ?? []).map(inline);
        out.push([n.type === "heading" ? `h${String(n.attrs?.level)}` : n.type, ...text.filter((t) => t !== "")]);
      }
    }
  };
  for (const b of (doc.toJSON() as Json).content ?? []) walk(b, 0);
  return out;
}

const EXPECTED = [
  ["h1", "Rapport annuel"],
  ["paragraph", "Un texte ", "strong:gras", ", ", "em:italique", ", ", "underline:souligné", " et ", "strike:barré", " avec une note", "[note:Source : enquête interne.]", " et un ", "link(https://example.org/):lien", "."],
  ["h2", "Objectifs"],
  ["bullet_list0", "Premier point"],
  ["bullet_list1", "Sous-point"],
  ["bullet_list0", "Second point"],
  ["ordered_list0", "Étape une"],
  ["table", [["th:Mois", "th:Ventes", "th:Marge"], ["td:Janvier", "td:1200", "td:15 %"], ["td:Février", "td*2:Non publié"]]],
  ["paragraph", "[image]"],
  ["page_break"],
  ["paragraph", "Après le saut de page."],
];
const PAGE = { header: "Rapport annuel 2026", footer: "Confidentiel", pageNumbers: true };

describe.runIf(officeAvailable)("documents through the office suite and back", async () => {
  const made = convert("rapport.fodt", FIXTURE_FODT, ["docx", "odt"]);
  const sources: Record<string, Uint8Array> = { docx: made.docx!, odt: made.odt!, fodt: new TextEncoder().encode(FIXTURE_FODT) };
  const imported: Record<string, ImportedDocument> = {};
  for (const [format, bytes] of Object.entries(sources)) imported[format] = await readDocumentFile(bytes, `rapport.${format}`);
  const exports: Record<string, Uint8Array> = {};
  for (const [format, { doc, page }] of Object.entries(imported)) {
    const settings = { ...DEFAULT_PAGE_PROPERTIES, ...page };
    exports[`${format}-out.docx`] = await documentToDocx(doc, "Rapport", settings);
    exports[`${format}-out-odt.odt`] = await documentToOdt(doc, "Rapport", settings);
  }
  // One run of the office suite reads every export back.
  const readBack = convertAll(exports, "fodt");

  it.each(Object.keys(sources))("the %s file lands with every element and its page settings", (format) => {
    expect(outline(imported[format]!.doc)).toEqual(EXPECTED);
    expect(imported[format]!.page).toEqual(PAGE);
    expect(imported[format]!.dropped).toEqual({});
  });

  it.each(Object.keys(exports))("the office suite reads %s back whole", async (name) => {
    const back = await readDocumentFile(readBack[name]!, "back.fodt");
    // The office suite writes the break as the next paragraph's; an empty paragraph it may add is not content.
    expect(outline(back.doc)).toEqual(EXPECTED);
    expect(back.page).toEqual(PAGE);
  });

  describe.runIf(docxReaderAvailable)("read by python-docx", () => {
    it.each(Object.keys(sources))("the DOCX exported from %s holds every element in order", (format) => {
      const read = docxOutline(exports[`${format}-out.docx`]!);
      const paragraphs = read.body.filter((b): b is DocxParagraph => b.kind === "p");
      expect(read.body.map((b) => (b.kind === "table" ? "table" : `${b.style}|${b.text}`)).filter((b) => b !== "Normal|")).toEqual([
        "Heading 1|Rapport annuel",
        "Normal|Un texte gras, italique, souligné et barré avec une note et un lien.",
        "Heading 2|Objectifs",
        "List Paragraph|Premier point",
        "List Paragraph|Sous-point",
        "List Paragraph|Second point",
        "List Paragraph|Étape une",
        "table",
        "Normal|Après le saut de page.",
      ]);
      const marked = paragraphs[1]!.runs.filter(([, marks]) => marks.length > 0);
      expect(marked).toEqual([
        ["gras", ["bold"]],
        ["italique", ["italic"]],
        ["souligné", ["underline"]],
        ["barré", ["strike"]],
        ["", ["footnote"]],
      ]);
      expect(paragraphs[1]!.links).toEqual([["https://example.org/", "lien"]]);
      expect(paragraphs.slice(3, 7).map((p) => p.level)).toEqual([0, 1, 0, 0]);
      const table = read.body.find((b): b is DocxTable => b.kind === "table")!;
      expect(table.rows.map((r) => [r.header, ...r.cells.map((c) => `${c.text}${c.span > 1 ? `*${c.span}` : ""}`)])).toEqual([
        [true, "Mois", "Ventes", "Marge"],
        [false, "Janvier", "1200", "15 %"],
        [false, "Février", "Non publié*2"],
      ]);
      expect(paragraphs.some((p) => p.runs.some(([, marks]) => marks.includes("image")))).toBe(true);
      const breakAt = paragraphs.findIndex((p) => p.runs.some(([, marks]) => marks.includes("pageBreak")));
      expect(breakAt).toBeGreaterThan(6);
      expect(paragraphs.findIndex((p) => p.text === "Après le saut de page.")).toBeGreaterThan(breakAt);
      expect(read.footnotes).toEqual(["Source : enquête interne."]);
      expect(read.header).toEqual({ text: "Rapport annuel 2026", page: false });
      expect(read.footer.page).toBe(true);
      expect(read.footer.text).toMatch(/^Confidentiel — /);
    });
  });
});
