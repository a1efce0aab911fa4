// Accepted proposals applied to a deck, in order. A proposal whose slide is gone by then
// (an earlier one of the batch deleted it) is skipped.
import type { BoxElement, DeckDocument, RichTextDoc } from "../model/types";
import { addElements, deleteElements, setElementRects, slideScope, updateElement } from "../ops/elements";
import { addSlideAfter, deleteSlide, updateSlide } from "../ops/slides";
import { alignRects, distributeRects, equalizeAndDistribute, sameSizeRects, type AlignEdge as Edge, type Rect } from "../ops/arrange";
import type { ArrangeAction, DeckProposal } from "./proposals";

const rectOf = (e: BoxElement): Rect => ({ id: e.id, x: e.x, y: e.y, w: e.w, h: e.h });

const titleDoc = (title: string): RichTextDoc => ({ type: "doc", content: [title ? { type: "paragraph", content: [{ type: "text", text: title }] } : { type: "paragraph" }] });

function addSlide(deck: DeckDocument, p: Extract<DeckProposal, { kind: "add_slide" }>): DeckDocument {
  const after = p.afterSlideId === null ? -1 : deck.slides.findIndex((s) => s.id === p.afterSlideId);
  const { deck: next, slide } = addSlideAfter(deck, after < 0 && p.afterSlideId !== null ? deck.slides.length - 1 : after, p.layout);
  const title = slide.elements.find((e) => e.kind === "text" && e.role === "title");
  const body = slide.elements.find((e) => e.kind === "text" && e.role === "body");
  let out = title ? updateElement(next, slide.id, title.id, { doc: titleDoc(p.title) }) : next;
  if (body && p.body) out = updateElement(out, slide.id, body.id, { doc: p.body });
  return out;
}

export function arrangeOnSlide(deck: DeckDocument, slideId: string, objectIds: readonly string[], action: ArrangeAction): DeckDocument {
  const wanted = new Set(objectIds);
  const rects: Rect[] = slideScope(deck, slideId)
    .filter((e): e is BoxElement => e.kind !== "line" && wanted.has(e.id))
    .map(rectOf);
  if (rects.length === 0) return deck;
  const slideFrame = { x: 0, y: 0, w: deck.size.w, h: deck.size.h };
  let placed: Rect[];
  if (action.startsWith("align_")) {
    placed = alignRects(rects, action.slice("align_".length) as Edge, rects.length === 1 ? slideFrame : undefined);
  } else if (action === "same_size" || action === "same_width" || action === "same_height") {
    placed = sameSizeRects(rects, action === "same_size" ? "both" : action === "same_width" ? "width" : "height", "largest");
  } else if (action === "distribute_horizontal" || action === "distribute_vertical") {
    placed = distributeRects(rects, action === "distribute_horizontal" ? "horizontal" : "vertical", slideFrame, true).rects;
  } else {
    placed = equalizeAndDistribute(rects, action === "equalize_and_distribute_horizontal" ? "horizontal" : "vertical", slideFrame).rects;
  }
  return setElementRects(deck, slideId, placed);
}

function applyOne(deck: DeckDocument, p: DeckProposal): DeckDocument {
  if (p.kind === "add_slide") return addSlide(deck, p);
  if (!deck.slides.some((s) => s.id === p.slideId)) return deck;
  switch (p.kind) {
    case "delete_slide":
      return deleteSlide(deck, p.slideId);
    case "set_text":
      return updateElement(deck, p.slideId, p.objectId, { doc: p.doc });
    case "set_notes":
      return updateSlide(deck, p.slideId, { notes: p.notes });
    case "add_object":
      return addElements(deck, p.slideId, [p.element]);
    case "delete_objects":
      return deleteElements(deck, p.slideId, p.objectIds);
    case "arrange":
      return arrangeOnSlide(deck, p.slideId, p.objectIds, p.action);
  }
}

export function applyDeckOps(deck: DeckDocument, proposals: readonly DeckProposal[]): DeckDocument {
  return proposals.reduce(applyOne, deck);
}
