// Slide layouts: where their placeholders sit, and new slides and decks built from them.
import { newId } from "./ids";
import { BUILT_IN_THEMES } from "./themes";
import { DEFAULT_SIZE, type DeckDocument, type DeckLayer, type DeckSize, type DeckTheme, type Layout, type RichTextDoc, type Slide, type TextElement, type TextRole } from "./types";

export interface LayoutBox {
  readonly role: TextRole;
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}

export const emptyDoc = (): RichTextDoc => ({ type: "doc", content: [{ type: "paragraph" }] });

export function layoutBoxes(layout: Layout, { w: W, h: H }: DeckSize): LayoutBox[] {
  const r = Math.round;
  const o = r(0.07 * W), s = r(0.09 * H), i = r(0.16 * H);
  const a = s + i + r(0.03 * H), l = H - a - r(0.1 * H), d = r(0.03 * W), u = W - 2 * o, m = r((u - d) / 2);
  const box = (role: TextRole, x: number, y: number, w: number, h: number) => ({ role, x, y, w, h });
  switch (layout) {
    case "title":
      return [box("title", o, r(0.3 * H), u, r(0.22 * H)), box("subtitle", o, r(0.54 * H), u, r(0.12 * H))];
    case "section":
      return [box("title", o, r(0.38 * H), u, r(0.2 * H)), box("subtitle", o, r(0.6 * H), u, r(0.1 * H))];
    case "titleContent":
      return [box("title", o, s, u, i), box("body", o, a, u, l)];
    case "twoContent":
      return [box("title", o, s, u, i), box("body", o, a, m, l), box("body2", o + m + d, a, m, l)];
    case "titleOnly":
      return [box("title", o, s, u, i)];
    case "blank":
      return [];
  }
}

export function placeholderElement(layout: Layout, b: LayoutBox, layerId: string): TextElement {
  const bottom = b.role === "title" && (layout === "title" || layout === "section");
  return { id: newId("e"), layerId, kind: "text", role: b.role, x: b.x, y: b.y, w: b.w, h: b.h, doc: emptyDoc(), vAlign: bottom ? "bottom" : "top" };
}

export function newSlide(layout: Layout, size: DeckSize = DEFAULT_SIZE, layerId = "contenu"): Slide {
  return { id: newId("s"), layout, elements: layoutBoxes(layout, size).map((b) => placeholderElement(layout, b, layerId)), notes: "" };
}

export const DEFAULT_LAYERS: readonly DeckLayer[] = [
  { id: "fond", name: "Fond commun", visible: true, locked: false, shared: true, print: true },
  { id: "contenu", name: "Contenu", visible: true, locked: false, shared: false, print: true },
];

export function newDeck(theme: DeckTheme = BUILT_IN_THEMES[0], size: DeckSize = DEFAULT_SIZE): DeckDocument {
  return { version: 1, size, theme, layers: DEFAULT_LAYERS, shared: [], slides: [newSlide("title", size)] };
}
