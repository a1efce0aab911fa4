// Documents turned into decks, slides and their text exports.
import { describe, expect, it } from "vitest";
import { docText } from "../model/text";
import type { Slide, SlideElement } from "../model/types";
import { documentSections, readDocumentNodes } from "./documentNodes";
import { bullets, code, doc, h, image, p, PNG, quote, table, text } from "./documentFixture";
import { exportFileName } from "./exportName";
import { slidesToMarkdown } from "./markdown";
import { scrivaToDeck } from "./scrivaToDeck";
import { slidesToHtml } from "./slidesHtml";
import { slidesToNotes } from "./speakerNotes";
import { parseSlideOverlay } from "../overlays/read";
import { SLIDE_THEMES } from "./themes";
import { documentSchema } from "../../scriva";

const role = (slide: Slide, r: string) => slide.elements.find((e) => e.kind === "text" && e.role === r) as Extract<SlideElement, { kind: "text" }> | undefined;
const titleOf = (slide: Slide) => docText(role(slide, "title")?.doc);
const kinds = (slide: Slide) => slide.elements.map((e) => e.kind).join(",");

describe("reading a document", () => {
  it.each(["", "not json", JSON.stringify({ type: "paragraph" })])("gives no node for %j", (content) => {
    expect(readDocumentNodes(content, "T").nodes).toEqual([]);
  });

  it("clamps heading levels and keeps marks, breaks, merge fields and footnotes as runs", () => {
    const content = JSON.stringify({
      type: "doc",
      content: [
        { type: "heading", attrs: { level: 9 }, content: [text("H")] },
        { type: "heading", content: [text("H1")] },
        { type: "paragraph", content: [text("a", "bold"), { type: "hardBreak" }, { type: "mergeField", attrs: { name: "nom" } }, { type: "footnote", content: [p("note")] }] },
        { type: "image", attrs: { src: "" } },
        { type: "mystery" },
      ],
    });
    expect(readDocumentNodes(content, "T").nodes).toEqual([
      { kind: "heading", level: 6, runs: [{ text: "H" }] },
      { kind: "heading", level: 1, runs: [{ text: "H1" }] },
      { kind: "paragraph", runs: [{ text: "a", bold: true }, { text: "\n" }, { text: "«nom»" }, { text: " [note]", italic: true }] },
    ]);
  });

  it("reads a document as the document editor stores it: its lists, tables, marks, breaks and rules", () => {
    const s = documentSchema;
    const para = (...content: Parameters<typeof s.text>[0][]) => s.node("paragraph", null, content.map((c) => s.text(c)));
    const stored = s.node("doc", null, [
      s.node("paragraph", null, [s.text("gras", [s.mark("strong")]), s.node("hard_break"), s.text("penché", [s.mark("em")])]),
      s.node("bullet_list", null, [s.node("list_item", null, [para("un")]), s.node("list_item", null, [para("deux")])]),
      s.node("ordered_list", null, [s.node("list_item", null, [para("premier")])]),
      s.node("table", null, [s.node("table_row", null, [s.node("table_header", null, [para("A")]), s.node("table_cell", null, [para("B")])])]),
      s.node("code_block", null, [s.text("x = 1")]),
      s.node("horizontal_rule"),
      s.node("page_break"),
    ]);
    expect(readDocumentNodes(JSON.stringify(stored.toJSON()), "T").nodes).toEqual([
      { kind: "paragraph", runs: [{ text: "gras", bold: true }, { text: "\n" }, { text: "penché", italic: true }] },
      { kind: "list", ordered: false, items: [[{ kind: "paragraph", runs: [{ text: "un" }] }], [{ kind: "paragraph", runs: [{ text: "deux" }] }]] },
      { kind: "list", ordered: true, items: [[{ kind: "paragraph", runs: [{ text: "premier" }] }]] },
      { kind: "table", rows: [[[{ text: "A" }], [{ text: "B" }]]] },
      { kind: "code", text: "x = 1" },
      { kind: "hr" },
      { kind: "pageBreak" },
    ]);
  });

  it("cuts sections at level-1 headings, everything under the fallback title without one", () => {
    const flat = readDocumentNodes(doc(p("a"), h(2, "b")), "Doc").nodes;
    expect(documentSections(flat, "Doc")).toEqual([{ title: [{ text: "Doc" }], content: flat }]);
    const cut = documentSections(readDocumentNodes(doc(p("intro"), h(1, "Un"), p("x"), h(1, "")), "Doc").nodes, "Doc");
    expect(cut.map((s) => s.title)).toEqual([[{ text: "Doc" }], [{ text: "Un" }], [{ text: "" }]]);
  });
});

describe("scrivaToDeck", () => {
  it("makes one slide titled with the document when it has no level-1 heading", () => {
    const { deck } = scrivaToDeck(doc(p("Bonjour")), "Mon document");
    expect(deck.slides.map(titleOf)).toEqual(["Mon document", "Mon document"]);
    expect(deck.slides[0].layout).toBe("title");
  });

  it("takes a single leading level-1 heading as the deck title and cuts at level 2", () => {
    const { deck } = scrivaToDeck(doc(h(1, "Rapport"), h(2, "Contexte"), p("a"), h(2, "Suite"), p("b")), "Fichier");
    expect(deck.slides.map(titleOf)).toEqual(["Rapport", "Contexte", "Suite"]);
  });

  it("runs a long section on over continuation slides of six 2-weight paragraphs", () => {
    const paragraphs = Array.from({ length: 20 }, (_, i) => p(`${i}`.padEnd(100, "x")));
    const { deck, notes } = scrivaToDeck(doc(h(1, "Long"), ...paragraphs, h(1, "Autre")), "D", undefined, "(suite)");
    const bodies = deck.slides.slice(1, 5).map((s) => role(s, "body")!.doc.content!.length);
    expect(bodies).toEqual([6, 6, 6, 2]);
    expect(deck.slides.slice(1, 5).map(titleOf)).toEqual(["Long", "Long (suite)", "Long (suite)", "Long (suite)"]);
    expect(notes.continued).toBe(3);
  });

  it("gives a table between two paragraphs a slide of its own", () => {
    const { deck, notes } = scrivaToDeck(doc(h(1, "T"), p("avant"), table(["A", "B"], ["1", "2"]), p("après"), h(1, "Z")), "D");
    const [, first, middle, last] = deck.slides;
    expect([docText(role(first, "body")!.doc), docText(role(last, "body")!.doc)]).toEqual(["avant", "après"]);
    const grid = middle.elements.find((e) => e.kind === "table");
    expect(grid).toMatchObject({ cells: [["A", "B"], ["1", "2"]], header: true, banded: true, sizePt: 14, h: 88 });
    expect(notes.tables).toBe(1);
  });

  it("places each image right of the text on its own slide and counts file links as skipped", () => {
    const { deck, notes } = scrivaToDeck(doc(h(1, "I"), p("texte"), image(PNG, "un"), image(PNG), image("file:///tmp/x.png"), h(1, "Z")), "D");
    const slides = deck.slides.filter((s) => titleOf(s).startsWith("I"));
    expect(slides.map(kinds)).toEqual(["text,text,image", "text,text,image"]);
    const body = role(slides[0], "body")!;
    const picture = slides[0].elements.find((e) => e.kind === "image")!;
    expect(body.w).toBe(Math.round(1100 * 0.52));
    expect(picture).toMatchObject({ x: body.x + body.w + 38, y: body.y, h: body.h, fit: "contain", alt: "un", layerId: body.layerId });
    expect(picture.kind === "image" && picture.x + picture.w).toBe(1280 - 90);
    expect(notes.imagesSkipped).toBe(1);
  });

  it("keeps an empty level-1 heading as a slide with an empty title and merges adjacent lists", () => {
    const { deck } = scrivaToDeck(doc(h(1, "A"), h(1, ""), bullets("un", "deux"), quote("q"), code("l1\n\nl3", "js")), "D");
    expect(deck.slides.map(titleOf)).toEqual(["D", "A", ""]);
    const body = role(deck.slides[2], "body")!.doc.content!;
    expect(body.map((n) => n.type)).toEqual(["bulletList", "paragraph", "paragraph", "paragraph", "paragraph"]);
    expect(body[0].content).toHaveLength(2);
    expect(body[1].content![0].marks).toEqual([{ type: "italic" }]);
    expect(body[3]).toEqual({ type: "paragraph" });
  });

  it("drops unsafe links and keeps web and mail links", () => {
    const link = (href: string) => ({ type: "text", text: href, marks: [{ type: "link", attrs: { href } }] });
    const { deck } = scrivaToDeck(doc(p(link("javascript:alert(1)"), link("https://a.fr"), link("mailto:a@b.fr"))), "D");
    const marks = role(deck.slides[1], "body")!.doc.content![0].content!.map((t) => t.marks?.map((m) => m.attrs?.href));
    expect(marks).toEqual([undefined, ["https://a.fr"], ["mailto:a@b.fr"]]);
  });
});

const sectionsOf = (content: string, title = "Doc") => documentSections(readDocumentNodes(content, title).nodes, title);

describe("text exports of the slides", () => {
  it("writes Markdown with escaped text, marks, lists, code, tables and breaks", () => {
    const md = slidesToMarkdown(sectionsOf(doc(h(1, "Prix 1.5+"), p(text("gras", "bold"), " et 1.5"), bullets("a", "b"), code("x", "ts"), table(["A", "B"], ["1", "2"]), { type: "pageBreak" }, h(1, ""))));
    expect(md).toBe(
      ["# Prix 1.5+", "**gras** et 1\\.5", "- a\n- b", "```ts\nx\n```", "| A | B |\n| --- | --- |\n| 1 | 2 |", "\n<!-- pagebreak -->\n\n---"].join("\n\n") + "\n\n---\n\n# Slide 2",
    );
  });

  it("escapes every overlay value and document text in the HTML page", () => {
    const stored = {
      shapes: [
        { id: "s1", type: "rect", x: 10, y: 10, width: '20"/><script>', height: 10, fillColor: 'red" onload="x', strokeColor: "00FF00", strokeWidth: 0.2, text: "<b>a</b>", textColor: "1\"/>" },
        { id: "s2", type: "image", x: 1, y: 1, width: 5, height: 5, fillColor: "FFFFFF", strokeColor: "000000", strokeWidth: 0, imageData: 'data:image/png;base64,AAA" onerror="x' },
      ],
      connectors: [{ id: "c", from: { shapeId: "s1", anchor: "top" }, to: { shapeId: "s1", anchor: '"><x' }, style: "arrow", strokeColor: "zz", strokeWidth: "1e9", label: "<i>" }],
    };
    const overlays = { slides: { 0: parseSlideOverlay(JSON.stringify(stored))! }, masterId: null };
    const html = slidesToHtml(sectionsOf(doc(h(1, "A <b>"), code("<x>", 'js"><script>'))), SLIDE_THEMES[2], "T & <t>", overlays);
    expect(html).not.toMatch(/<script|onload|onerror|<b>|<i>|<x/);
    expect(html).toContain(`class="language-js&quot;&gt;&lt;script&gt;"`);
    expect(html).toContain("<title>T &amp; &lt;t&gt;</title>");
    expect(html).toContain(`fill="#FFFFFF"`);
    expect(html).toContain("&lt;b&gt;a&lt;/b&gt;");
    expect(html).toContain('<html lang="fr">');
  });

  it("lists every slide in the speaker notes, with or without notes", () => {
    const notes = slidesToNotes(sectionsOf(doc(h(1, "Un"), h(1, ""))), { slides: { 1: { shapes: [], connectors: [], notes: "Dire bonjour" } }, masterId: null }, "Doc");
    const rule = "=".repeat(60);
    expect(notes.split("\n").slice(4)).toEqual([rule, "Slide 1 : Un", rule, "", "(aucune note)", "", rule, "Slide 2 : (sans titre)", rule, "", "Dire bonjour", ""]);
  });

  it.each([
    ['Rapport: "final" / v2?', ".pdf", "Rapport final v2.pdf"],
    ["  <>|*  ", ".md", "document.md"],
    ["Notes\t\n de  cours", " — notes.txt", "Notes de cours — notes.txt"],
  ])("proposes %j as a file name", (title, extension, expected) => {
    expect(exportFileName(title, extension)).toBe(expected);
  });
});
