// A slide given another layout: its placeholders move into the new boxes, empty ones go.
import { newId } from "../model/ids";
import { emptyDoc, layoutBoxes } from "../model/layouts";
import { isDocEmpty } from "../model/text";
import type { DeckDocument, Layout, SlideElement, TextElement } from "../model/types";
import { placeholderLayer } from "./slides";

export function applyLayout(deck: DeckDocument, slideId: string, layout: Layout): DeckDocument {
  const layerId = placeholderLayer(deck);
  return {
    ...deck,
    slides: deck.slides.map((slide) => {
      if (slide.id !== slideId) return slide;
      const taken = new Set<string>();
      const placeholders: SlideElement[] = layoutBoxes(layout, deck.size).map((b) => {
        const found = slide.elements.find((e): e is TextElement => e.kind === "text" && e.role === b.role && !taken.has(e.id));
        if (found) {
          taken.add(found.id);
          return { ...found, x: b.x, y: b.y, w: b.w, h: b.h };
        }
        return { id: newId("e"), layerId, kind: "text", role: b.role, x: b.x, y: b.y, w: b.w, h: b.h, doc: emptyDoc(), vAlign: "top" };
      });
      const kept = slide.elements.filter((e) => !taken.has(e.id) && !(e.kind === "text" && e.role && isDocEmpty(e.doc)));
      return { ...slide, layout, elements: [...placeholders, ...kept] };
    }),
  };
}
