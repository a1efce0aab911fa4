import { describe, expect, it } from "vitest";
import { normalizeDeck, normalizeDoc, parseDeckJson } from "./normalize";
import { chartData, parseCellNumber } from "../../../ui/chart/chartData";
import { docText } from "./text";
import { resolveColor } from "./drawing";
import { BUILT_IN_THEMES } from "./themes";
import { layoutBoxes } from "./layouts";

const slideWith = (elements: unknown[], extra: object = {}) => ({ id: "s1", layout: "blank", elements, ...extra });
const deckWith = (over: object) => normalizeDeck({ layers: [{ id: "fond", shared: true }, { id: "contenu" }], slides: [slideWith([])], ...over });

describe("normalizeDeck", () => {
  it.each([null, [], "text", 3])("turns %j into a default deck with one title slide on 'contenu'", (value) => {
    const deck = normalizeDeck(value);
    expect(deck.slides).toHaveLength(1);
    expect(deck.slides[0].layout).toBe("title");
    expect(deck.slides[0].elements.map((e) => e.layerId)).toEqual(["contenu", "contenu"]);
  });

  it("keeps only the content layer when none are given and drops shared elements", () => {
    const deck = normalizeDeck({ shared: [{ kind: "text", id: "a" }], slides: [slideWith([])] });
    expect(deck.layers.map((l) => l.id)).toEqual(["contenu"]);
    expect(deck.shared).toEqual([]);
  });

  it("renews duplicate slide ids and duplicate element ids within a list only", () => {
    const e = { kind: "text", id: "e1" };
    const deck = normalizeDeck({ slides: [slideWith([e, e]), { ...slideWith([e]), id: "s1" }] });
    expect(deck.slides[1].id).not.toBe("s1");
    expect(deck.slides[0].elements[1].id).not.toBe("e1");
    expect(deck.slides[1].elements[0].id).toBe("e1");
  });

  it("moves elements to the layer of the right sort and unknown layouts to blank", () => {
    const deck = deckWith({ shared: [{ kind: "text", id: "a", layerId: "contenu" }], slides: [{ id: "s", layout: "comparison", elements: [{ kind: "text", id: "b", layerId: "fond" }] }] });
    expect(deck.shared[0].layerId).toBe("fond");
    expect(deck.slides[0].elements[0].layerId).toBe("contenu");
    expect(deck.slides[0].layout).toBe("blank");
  });

  it("repairs element fields", () => {
    const deck = deckWith({
      slides: [slideWith([
        { kind: "image", id: "i1", src: "https://example.com/a.png" },
        { kind: "image", id: "i2", src: "data:image/png;base64,AAAA", fit: "fill" },
        { kind: "shape", id: "s1", shape: "octagon", stroke: { color: "red" }, rotation: 400, w: 0, x: "12" },
        { kind: "text", id: "t1", rotation: 0 },
        { kind: "line", id: "l1" },
        { kind: "table", id: "tb", cells: [["a", "b", "c"], [1], [true, null]], colWidths: [1, 2] },
      ])],
    });
    const [image, shape, text, line, table] = deck.slides[0].elements as never as Record<string, unknown>[];
    expect(image).toMatchObject({ id: "i2", fit: "contain" });
    expect(shape).toMatchObject({ shape: "rect", stroke: null, fill: null, rotation: 360, w: 1, x: 0 });
    expect(text).not.toHaveProperty("rotation");
    expect(text).not.toHaveProperty("fill");
    expect(line).toMatchObject({ stroke: { color: "@text", width: 1.5, dash: "solid" } });
    expect(table.cells).toEqual([["a", "b", "c"], ["1", "", ""], ["true", "", ""]]);
    expect(table).not.toHaveProperty("colWidths");
  });

  it("keeps a template's own theme", () => {
    const theme = { id: "tableau-de-bord", name: "Tableau de bord", colors: { background: "#f4f5f1", text: "#151a21", muted: "#626b77", accent: "#151a21", accent2: "#4d6b00", surface: "#e7e9e3" }, fonts: { heading: "manrope", body: "inter" } };
    expect(normalizeDeck({ theme, slides: [slideWith([])] }).theme).toEqual(theme);
  });

  it.each(["{nope", "[]", "42", '{"version":1}'])("reads the stored text %j as no deck at all", (text) => expect(parseDeckJson(text)).toBeNull());

  it("reads a damaged deck element by element", () => expect(parseDeckJson('{"slides":[{"elements":[{"kind":"blob"},{"kind":"text"}]}]}')?.slides[0].elements).toHaveLength(1));
});

describe("normalizeDoc", () => {
  it("repairs text nodes and marks", () => {
    const doc = normalizeDoc({
      type: "doc",
      content: [{ type: "paragraph", content: [
        { type: "text", text: "", marks: [{ type: "bold" }] },
        { type: "text", text: "a", marks: [{ type: "textStyle", attrs: { color: "@accent" } }, { type: "highlight", attrs: { color: "@accent" } }, { type: "link", attrs: { href: "javascript:alert(1)" } }] },
      ] }],
    });
    expect(doc.content![0].content).toEqual([{ type: "text", text: " " }, { type: "text", text: "a", marks: [{ type: "highlight", attrs: { color: "@accent" } }] }]);
  });
});

describe("plain text and numbers", () => {
  it("joins paragraphs and list items with line breaks", () => {
    const p = (text: string) => ({ type: "paragraph", content: [{ type: "text", text }] });
    expect(docText({ type: "doc", content: [p("un"), p("deux")] })).toBe("un\ndeux");
    expect(docText({ type: "bulletList", content: [{ type: "listItem", content: [p("a")] }, { type: "listItem", content: [p("b")] }] })).toBe("a\nb");
  });

  it.each([
    ["1 234,5 €", 1234.5],
    ["12 %", 12],
    ["\u22123,5", -3.5],
    ["1.000,5", undefined],
    ["1e3", 1000],
    ["n/a", undefined],
  ])("parseCellNumber(%j) = %j", (text, value) => expect(parseCellNumber(text)).toBe(value));

  it("reads chart cells as categories and series", () => {
    expect(chartData([["", "2024", "2025"], ["Nord", "1 200", "1 350"], ["Sud", "n/a", "900"]])).toEqual({
      categories: ["Nord", "Sud"],
      series: [{ name: "2024", values: [1200, undefined] }, { name: "2025", values: [1350, 900] }],
    });
    expect(chartData([["Ventes"], ["5"], ["7"]])).toEqual({ categories: ["1", "2"], series: [{ name: "Ventes", values: [5, 7] }] });
  });

  it("resolves slot colours through the theme", () => {
    const encre = BUILT_IN_THEMES[1];
    expect(resolveColor(encre, "@accent2")).toBe("#fbbf24");
    expect(resolveColor(encre, "@nothing")).toBe(encre.colors.text);
    expect(resolveColor(encre, "red")).toBeUndefined();
  });

  it("places the two-content boxes on a 1280 x 720 slide", () => {
    expect(layoutBoxes("twoContent", { w: 1280, h: 720 }).map(({ x, y, w, h }) => [x, y, w, h])).toEqual([[90, 65, 1100, 115], [90, 202, 531, 446], [659, 202, 531, 446]]);
  });
});
