// A deck holding one of every kind of element, for the exchange tests.
import { newDeck } from "../model/layouts";
import type { DeckDocument, Slide, SlideElement } from "../model/types";

// A 1×1 red PNG.
export const PNG_DATA_URL = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";

const layerId = "contenu";
const text = (id: string, words: string, extra: Partial<SlideElement> = {}): SlideElement => ({
  id, layerId, kind: "text", x: 80, y: 60, w: 800, h: 100, role: "title",
  doc: { type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: words, marks: [{ type: "bold" }] }] }] }, ...extra,
} as SlideElement);

export function exchangeDeck(): DeckDocument {
  const base = newDeck();
  const first: Slide = {
    id: "s1", layout: "blank", notes: "Notes de l'orateur",
    elements: [
      text("t1", "Cap sur 2026"),
      {
        id: "t2", layerId, kind: "text", x: 80, y: 200, w: 600, h: 200, role: "body",
        doc: { type: "doc", content: [{ type: "bulletList", content: [
          { type: "listItem", content: [{ type: "paragraph", content: [{ type: "text", text: "Premier point" }] }] },
          { type: "listItem", content: [{ type: "paragraph", content: [{ type: "text", text: "Second point" }] }] },
        ] }] },
      },
      { id: "sh1", layerId, kind: "shape", shape: "diamond", x: 900, y: 100, w: 200, h: 150, fill: "@accent", stroke: { color: "#112233", width: 2, dash: "dashed" }, rotation: 30,
        doc: { type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: "Losange" }] }] } },
      { id: "l1", layerId, kind: "line", from: { x: 100, y: 600, arrow: true }, to: { x: 500, y: 650 }, stroke: { color: "@text", width: 2, dash: "solid" }, routing: "straight" },
    ],
  };
  const second: Slide = {
    id: "s2", layout: "blank", notes: "", skipped: true,
    elements: [
      text("t3", "Tableau des ventes"),
      { id: "tb1", layerId, kind: "table", x: 80, y: 200, w: 600, h: 200, cells: [["Mois", "Ventes"], ["Janvier", "12"]], header: true, banded: false, sizePt: 14 },
      { id: "im1", layerId, kind: "image", x: 800, y: 200, w: 100, h: 100, src: PNG_DATA_URL, fit: "contain", alt: "Carré rouge" },
    ],
  };
  return { ...base, slides: [first, second] };
}
