import { describe, expect, it } from "vitest";
import { newDeck } from "../model/layouts";
import type { DeckDocument, SlideElement } from "../model/types";
import { addElements, deleteElements, moveElements, reorderElements } from "./elements";
import { applyLayout } from "./layout";
import { deleteSlide, duplicateSlide, moveSlide, addSlideAfter } from "./slides";
import { docOfLines } from "../model/text";

const box = (id: string, extra: object = {}): SlideElement => ({ id, layerId: "contenu", kind: "shape", shape: "rect", x: 100, y: 100, w: 200, h: 100, fill: null, stroke: null, ...extra });
const line = (id: string, attachTo: string, extra: object = {}): SlideElement => ({
  id, layerId: "contenu", kind: "line", routing: "straight", stroke: { color: "@text", width: 2, dash: "solid" },
  from: { x: 0, y: 0, attach: { id: attachTo, anchor: "top" } }, to: { x: 50, y: 50, arrow: true }, ...extra,
});

function deckOf(elements: SlideElement[]): DeckDocument {
  const deck = newDeck();
  return { ...deck, slides: [{ ...deck.slides[0], elements }] };
}

describe("slide operations", () => {
  it("moves slides with the index clamped", () => {
    let deck: DeckDocument = addSlideAfter(addSlideAfter(newDeck(), 0).deck, 1).deck;
    const [a, b, c] = deck.slides.map((s) => s.id);
    expect(moveSlide(deck, a, 99).slides.map((s) => s.id)).toEqual([b, c, a]);
    expect(moveSlide(deck, c, -5).slides.map((s) => s.id)).toEqual([c, a, b]);
    deck = deleteSlide(deleteSlide(deleteSlide(deck, a), b), c);
    expect(deck.slides).toHaveLength(1);
    expect(deck.slides[0].layout).toBe("title");
  });

  it("duplicates a slide with lines re-attached to the copies and groups renewed together", () => {
    const deck = deckOf([box("b1", { groupId: "g1" }), box("b2", { groupId: "g1" }), line("l1", "b1")]);
    const { deck: next, slide } = duplicateSlide(deck, deck.slides[0].id);
    const [c1, c2, l] = slide!.elements;
    expect(next.slides[1]).toBe(slide);
    expect([c1.id, c2.id]).not.toContain("b1");
    expect(c1.groupId).toBe(c2.groupId);
    expect(c1.groupId).not.toBe("g1");
    expect(l.kind === "line" && l.from.attach?.id).toBe(c1.id);
  });
});

describe("element operations", () => {
  it("leaves a line end at the anchor of a deleted box, keeping its arrow", () => {
    const deck = deckOf([box("b1"), line("l1", "b1", { to: { x: 9, y: 9, attach: { id: "b1", anchor: "right" }, arrow: true } })]);
    const [l] = deleteElements(deck, deck.slides[0].id, ["b1"]).slides[0].elements;
    expect(l.kind === "line" && [l.from, l.to]).toEqual([{ x: 200, y: 100 }, { x: 300, y: 150, arrow: true }]);
  });

  it("moves boxes and free line ends, never attached ends", () => {
    const deck = deckOf([box("b1"), line("l1", "b1")]);
    const [b, l] = moveElements(deck, deck.slides[0].id, ["b1", "l1"], 10, -5).slides[0].elements;
    expect(b).toMatchObject({ x: 110, y: 95 });
    expect(l.kind === "line" && [l.from.x, l.to.x, l.to.y]).toEqual([0, 60, 45]);
  });

  it("puts shared-layer elements in the shared list and reorders within each list", () => {
    const deck = addElements(deckOf([box("a"), box("b"), box("c")]), newDeck().slides[0].id, []);
    const id = deck.slides[0].id;
    expect(reorderElements(deck, id, ["a"], "front").slides[0].elements.map((e) => e.id)).toEqual(["b", "c", "a"]);
    const withShared = addElements(deck, id, [box("f", { layerId: "fond" })]);
    expect(withShared.shared.map((e) => e.id)).toEqual(["f"]);
  });

  it("applies a layout: empty placeholders go, filled ones stay where they were", () => {
    const deck = newDeck();
    const slide = addSlideAfter(deck, 0).slide;
    const base = { ...deck, slides: [slide] };
    expect(applyLayout(base, slide.id, "titleOnly").slides[0].elements.map((e) => e.kind === "text" && e.role)).toEqual(["title"]);
    const filled = { ...base, slides: [{ ...slide, elements: slide.elements.map((e) => (e.kind === "text" && e.role === "body" ? { ...e, doc: docOfLines("gardé") } : e)) }] };
    const body = applyLayout(filled, slide.id, "titleOnly").slides[0].elements[1];
    expect(body).toMatchObject({ role: "body", x: 90, y: 202 });
  });
});
