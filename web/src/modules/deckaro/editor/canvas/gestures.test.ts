import { describe, expect, it } from "vitest";
import { newDeck } from "../../model/layouts";
import type { DeckDocument, LineElement, SlideElement } from "../../model/types";
import { moveElements } from "../../ops/elements";
import { lineRoute } from "../../render/SlideView";
import { gestureStep, startDrawing, startLine } from "./gestures";

const box = (id: string, x: number, y: number, extra: object = {}): SlideElement => ({ id, layerId: "contenu", kind: "shape", shape: "rect", x, y, w: 100, h: 100, fill: null, stroke: null, ...extra });
function deckOf(elements: SlideElement[]): DeckDocument {
  const deck = newDeck();
  return { ...deck, slides: [{ ...deck.slides[0], elements }] };
}
const none = { shift: false, alt: false };
const own = (deck: DeckDocument) => deck.slides[0].elements;

describe("canvas gestures", () => {
  it("gives a click with the text or shape tool its default box centred on the click", () => {
    const deck = deckOf([]);
    const slide = deck.slides[0];
    const text = startDrawing({ kind: "text" }, { x: 400, y: 300 }, "contenu")!;
    expect(own(gestureStep(deck, slide, text, { x: 402, y: 301 }, none, 1, true).deck)[0]).toMatchObject({ kind: "text", x: 220, y: 270, w: 360, h: 60 });
    const shape = startDrawing({ kind: "shape", shape: "star" }, { x: 400, y: 300 }, "contenu")!;
    expect(own(gestureStep(deck, slide, shape, { x: 400, y: 300 }, none, 1, true).deck)[0]).toMatchObject({ shape: "star", x: 300, y: 235, w: 200, h: 130, fill: "@accent" });
    expect(own(gestureStep(deck, slide, shape, { x: 300, y: 380 }, { shift: true, alt: false }, 1, true).deck)[0]).toMatchObject({ x: 300, y: 300, w: 100, h: 100 });
  });

  it("keeps a picture's proportions from a corner without Shift, not from a side", () => {
    const picture: SlideElement = { id: "p", layerId: "contenu", kind: "image", x: 0, y: 0, w: 200, h: 100, src: "data:image/png;base64,AA==", fit: "contain" };
    const deck = deckOf([picture]);
    const corner = { kind: "resize" as const, start: { x: 200, y: 100 }, element: picture, handle: "se" as const };
    expect(own(gestureStep(deck, deck.slides[0], corner, { x: 400, y: 110 }, none, 1).deck)[0]).toMatchObject({ w: 400, h: 200 });
    const side = { ...corner, handle: "e" as const };
    expect(own(gestureStep(deck, deck.slides[0], side, { x: 400, y: 110 }, none, 1).deck)[0]).toMatchObject({ w: 400, h: 100 });
  });

  it("snaps a move to the slide centre unless Alt is held", () => {
    const deck = deckOf([box("a", 100, 100)]);
    const move = { kind: "move" as const, start: { x: 150, y: 150 }, ids: ["a"] };
    const snapped = gestureStep(deck, deck.slides[0], move, { x: 637, y: 150 }, none, 1);
    expect([own(snapped.deck)[0], snapped.guides]).toMatchObject([{ x: 590 }, [{ axis: "x", at: 640 }]]);
    expect(own(gestureStep(deck, deck.slides[0], move, { x: 637, y: 150 }, { shift: false, alt: true }, 1).deck)[0]).toMatchObject({ x: 587 });
  });

  it("attaches a drawn line's end near a box's top centre, and the end follows the box", () => {
    const deck = deckOf([box("a", 500, 300)]);
    const slide = deck.slides[0];
    const g = startLine({ kind: "line", arrow: true, elbow: false }, { x: 100, y: 100 }, "contenu", deck, slide, 2);
    const drawn = gestureStep(deck, slide, g, { x: 545, y: 303 }, none, 2, true).deck;
    const line = own(drawn).find((e): e is LineElement => e.kind === "line")!;
    expect(line.to).toEqual({ x: 550, y: 300, attach: { id: "a", anchor: "top" }, arrow: true });
    const moved = moveElements(drawn, slide.id, ["a"], 40, 0);
    expect(lineRoute(line, own(moved))[1]).toEqual({ x: 590, y: 300 });
    const short = own(gestureStep(deck, slide, g, { x: 103, y: 100 }, none, 1, true).deck)[1] as LineElement;
    expect(short.to).toMatchObject({ x: 300, y: 100 });
  });

  it("selects what a frame wholly holds, widened to groups, and nothing for a tiny frame", () => {
    const deck = deckOf([box("a", 100, 100, { groupId: "g" }), box("b", 600, 100, { groupId: "g" }), box("c", 300, 300)]);
    const frame = { kind: "frame" as const, start: { x: 50, y: 50 }, base: [] };
    expect(gestureStep(deck, deck.slides[0], frame, { x: 250, y: 250 }, none, 1, true).selection).toEqual(["a", "b"]);
    expect(gestureStep(deck, deck.slides[0], frame, { x: 52, y: 52 }, none, 1, true).selection).toEqual([]);
  });
});
