// @vitest-environment jsdom
// Slides scaled for their views: thumbnails of the rail show what printing leaves out, every
// other scaled slide leaves it out and fits its container both ways, centred.
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../../test/renderScreen";
import { docOfLines } from "../model/text";
import { newDeck } from "../model/layouts";
import type { DeckDocument, RichTextDoc } from "../model/types";
import { ScaledSlide, SlideThumbnail } from "./SlideView";

function deckWithNote(): DeckDocument {
  const deck = newDeck();
  const layers = [...deck.layers, { id: "consignes", name: "Consignes", visible: true, locked: false, shared: false, print: false }];
  const note = { id: "note", layerId: "consignes", kind: "text" as const, x: 10, y: 10, w: 300, h: 60, doc: docOfLines("Remplacer la photo") as RichTextDoc };
  return { ...deck, layers, slides: [{ ...deck.slides[0], elements: [...deck.slides[0].elements, note] }] };
}

afterEach(() => vi.restoreAllMocks());

describe("scaled slides", () => {
  it("shows a layer that does not print on the rail's thumbnail, 148 pixels wide", async () => {
    const deck = deckWithNote();
    const { host } = await renderScreen(<SlideThumbnail deck={deck} slide={deck.slides[0]} width={148} />);
    expect(host.querySelector('[data-element-id="note"]')).not.toBeNull();
    const box = host.firstElementChild as HTMLElement;
    expect([box.style.width, box.style.height]).toEqual(["148px", "83px"]);
  });

  it.each([
    ["a wide container", 1000, 300, 0.4166, 500 - 266.67, 0],
    ["a tall container", 640, 900, 0.5, 0, 270],
  ])("fits %s both ways, centred, without what does not print", async (_name, w, h, scale, left, top) => {
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(w);
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(h);
    const deck = deckWithNote();
    const { host } = await renderScreen(<ScaledSlide deck={deck} slide={deck.slides[0]} />);
    const placed = host.querySelector<HTMLElement>('[data-testid="scaled-slide"]')!;
    const scaled = placed.firstElementChild as HTMLElement;
    expect(Number(/scale\(([\d.]+)\)/.exec(scaled.style.transform)![1])).toBeCloseTo(scale, 3);
    expect(Number.parseFloat(placed.style.left)).toBeCloseTo(left, 1);
    expect(Number.parseFloat(placed.style.top)).toBeCloseTo(top, 1);
    expect(host.querySelector('[data-element-id="note"]')).toBeNull();
  });
});
