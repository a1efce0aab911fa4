import { describe, expect, it } from "vitest";
import { normalizeDeck } from "../model/normalize";
import { slideElements } from "../model/drawing";
import { DECK_TEMPLATES } from "./templates";

const ids = (deck: ReturnType<(typeof DECK_TEMPLATES)[number]["build"]>) => [...deck.slides.map((s) => s.id), ...deck.slides.flatMap((s) => s.elements.map((e) => e.id)), ...deck.shared.map((e) => e.id)];

describe.each(DECK_TEMPLATES.map((t) => [t.id, t] as const))("template %s", (_, template) => {
  it("comes back whole from a save and a reload", () => {
    const deck = template.build();
    expect(normalizeDeck(JSON.parse(JSON.stringify(deck)))).toEqual(deck);
  });

  it("gets new ids each time it is chosen", () => {
    const first = new Set(ids(template.build()));
    expect(ids(template.build()).filter((id) => first.has(id))).toEqual([]);
  });
});

it("gives each template its slide count, and prints the pitch without tips and with the footer inside only", () => {
  expect(DECK_TEMPLATES.map((t) => t.build().slides.length)).toEqual([10, 7, 8, 10]);
  const pitch = DECK_TEMPLATES[0].build();
  const printed = pitch.slides.map((s) => slideElements(pitch, s, { forPrint: true }));
  expect(printed.flat().some((e) => e.layerId === "consignes")).toBe(false);
  expect(printed.map((list) => list.some((e) => e.layerId === "pied"))).toEqual([false, true, true, true, true, true, true, true, true, false]);
});
