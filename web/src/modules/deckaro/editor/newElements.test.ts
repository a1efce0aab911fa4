import { describe, expect, it } from "vitest";
import { newDeck } from "../model/layouts";
import { docOfLines } from "../model/text";
import type { DeckDocument, RichTextDoc, TextElement } from "../model/types";
import { inFreeSpace, newChart, newTextBox } from "./newElements";

const text = (id: string, x: number, y: number, w: number, h: number, words: string): TextElement => ({ id, layerId: "contenu", kind: "text", x, y, w, h, doc: docOfLines(words) as RichTextDoc });

function deckWith(...elements: TextElement[]): DeckDocument {
  const deck = newDeck();
  return { ...deck, slides: [{ ...deck.slides[0], elements }] };
}

const covered = (a: { x: number; y: number; w: number; h: number }, b: { x: number; y: number; w: number; h: number }) =>
  Math.max(0, Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x)) * Math.max(0, Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y));

describe("new objects in free space", () => {
  const body = text("body", 64, 160, 600, 500, "Le premier point");
  it.each([
    ["an empty slide keeps the centred place", deckWith(), true],
    ["an empty placeholder is room, not an obstacle", deckWith(text("ph", 64, 160, 1152, 500, "")), true],
    ["a text box leaves the body text for the free half", deckWith(body), false],
  ])("%s", (_name, deck, unmoved) => {
    const made = newTextBox(deck, "contenu");
    const placed = inFreeSpace(deck, deck.slides[0], made);
    const filled = deck.slides[0].elements.filter((e): e is TextElement => e.kind === "text" && e.id !== "ph");
    expect(filled.map((e) => covered(placed, e))).toEqual(filled.map(() => 0));
    expect(placed.x === made.x && placed.y === made.y).toBe(unmoved);
    expect(placed.x).toBeGreaterThanOrEqual(0);
    expect(placed.x + placed.w).toBeLessThanOrEqual(deck.size.w);
    expect(placed.y + placed.h).toBeLessThanOrEqual(deck.size.h);
  });

  it("makes a chart too large for the free room smaller so that it hides no text", () => {
    const deck = deckWith(body);
    const chart = newChart(deck, "contenu", (n) => `Série ${n}`);
    const placed = inFreeSpace(deck, deck.slides[0], chart);
    expect(covered(placed, body)).toBe(0);
    expect(placed.w / placed.h).toBeCloseTo(chart.w / chart.h, 1);
    expect(placed.w).toBeGreaterThanOrEqual(chart.w / 2);
    expect(placed.x + placed.w).toBeLessThanOrEqual(deck.size.w);
  });

  it("puts a chart where it covers the least of the text when even half its size hides some", () => {
    const wide = text("wide", 64, 100, 1152, 300, "Le premier point");
    const low = text("low", 64, 420, 1152, 280, "Le second point");
    const deck = deckWith(wide, low);
    const chart = newChart(deck, "contenu", (n) => `Série ${n}`);
    const placed = inFreeSpace(deck, deck.slides[0], chart);
    expect(placed.w).toBe(chart.w);
    expect(covered(placed, wide) + covered(placed, low)).toBeLessThanOrEqual(covered(chart, wide) + covered(chart, low));
  });
});
