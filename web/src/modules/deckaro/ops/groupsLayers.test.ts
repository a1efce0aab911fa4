import { describe, expect, it } from "vitest";
import { newDeck } from "../model/layouts";
import type { DeckDocument, SlideElement } from "../model/types";
import { duplicateElements, expandToGroups, groupElements, moveElementsToLayer, reorderElements, ungroupElements } from "./elements";
import { addLayer, countLayerElements, deleteLayer, moveLayer, toggleLayerOnSlide, updateLayer } from "./layers";

const box = (id: string, extra: object = {}): SlideElement => ({ id, layerId: "contenu", kind: "shape", shape: "rect", x: 100, y: 100, w: 200, h: 100, fill: null, stroke: null, ...extra });

function deckOf(elements: SlideElement[]): DeckDocument {
  const deck = newDeck();
  return { ...deck, slides: [{ ...deck.slides[0], elements }] };
}
const ids = (deck: DeckDocument) => deck.slides[0].elements.map((e) => e.id);

describe("groups, order and copies", () => {
  it("groups two or more, ungroups whole groups, and widens a selection to its groups", () => {
    const deck = deckOf([box("a"), box("b"), box("c")]);
    const s = deck.slides[0].id;
    expect(groupElements(deck, s, ["a"])).toBe(deck);
    const grouped = groupElements(deck, s, ["a", "b", "c"]);
    expect(new Set(grouped.slides[0].elements.map((e) => e.groupId)).size).toBe(1);
    expect(expandToGroups(grouped, s, ["c"])).toEqual(["a", "b", "c"]);
    expect(ungroupElements(grouped, s, ["b"]).slides[0].elements.every((e) => e.groupId === undefined)).toBe(true);
  });

  it.each([
    ["forward", ["c", "d"], ["a", "b", "c", "d"]],
    ["forward", ["a"], ["b", "a", "c", "d"]],
    ["backward", ["c"], ["a", "c", "b", "d"]],
    ["back", ["c", "d"], ["c", "d", "a", "b"]],
  ] as const)("reorders %s %j", (order, listed, expected) => {
    const deck = deckOf(["a", "b", "c", "d"].map((id) => box(id)));
    expect(ids(reorderElements(deck, deck.slides[0].id, listed, order))).toEqual(expected);
  });

  it("duplicates with an offset and fresh ids; a copied line keeps an outside attachment", () => {
    const line: SlideElement = { id: "l", layerId: "contenu", kind: "line", routing: "straight", stroke: { color: "@text", width: 2, dash: "solid" }, from: { x: 0, y: 0, attach: { id: "a", anchor: "top" } }, to: { x: 10, y: 10 } };
    const deck = deckOf([box("a"), line]);
    const made = duplicateElements(deck, deck.slides[0].id, ["l"]);
    const copy = made.deck.slides[0].elements.find((e) => e.id === made.ids[0]);
    expect(copy).toMatchObject({ kind: "line", from: { attach: { id: "a" } }, to: { x: 34, y: 34 } });
  });

  it("moves elements onto a shared layer into the shared list", () => {
    const deck = deckOf([box("a"), box("b")]);
    const moved = moveElementsToLayer(deck, deck.slides[0].id, ["a"], "fond");
    expect([moved.shared.map((e) => e.id), ids(moved)]).toEqual([["a"], ["b"]]);
    expect(moveElementsToLayer(deck, deck.slides[0].id, ["a"], "nowhere")).toBe(deck);
  });
});

describe("layers", () => {
  it("refuses to delete the last content layer, and a deleted layer takes its objects from every slide", () => {
    const deck = deckOf([box("a")]);
    expect(deleteLayer(deck, "contenu")).toBe(deck);
    const { deck: withLayer, layer } = addLayer(deck, "  ", false);
    expect(layer.name).toBe("Calque");
    const placed = moveElementsToLayer(withLayer, deck.slides[0].id, ["a"], layer.id);
    expect(countLayerElements(placed, layer.id)).toBe(1);
    expect(ids(deleteLayer(placed, layer.id))).toEqual([]);
    const sharedGone = deleteLayer(toggleLayerOnSlide(deck, deck.slides[0].id, "fond"), "fond");
    expect([sharedGone.layers.map((l) => l.id), sharedGone.slides[0].hiddenLayers]).toEqual([["contenu"], undefined]);
  });

  it("moves layers within bounds, renames with the 40-character cap, and toggles a shared layer per slide", () => {
    const deck = newDeck();
    expect(moveLayer(deck, "contenu", 1)).toBe(deck);
    expect(moveLayer(deck, "contenu", -1).layers.map((l) => l.id)).toEqual(["contenu", "fond"]);
    expect(updateLayer(deck, "fond", { name: "x".repeat(50) }).layers[0].name).toHaveLength(40);
    const s = deck.slides[0].id;
    expect(toggleLayerOnSlide(toggleLayerOnSlide(deck, s, "fond"), s, "fond").slides[0].hiddenLayers).toBeUndefined();
  });
});
