// Where a dragged line end lands: on the nearest side centre of a box close enough, which it
// then follows, or free at the pointer.
import { isElementEditable } from "../model/drawing";
import type { DeckDocument, LineEnd, Slide, SlideElement } from "../model/types";
import { anchorPoint, type Point } from "../ops/geometry";

export const ATTACH_RADIUS = 14;
const ANCHORS = ["top", "right", "bottom", "left"] as const;

/** Boxes a line end may attach to on this slide: editable, on a visible layer, not a shared layer hidden here. */
export function attachTargets(deck: DeckDocument, slide: Slide, scope: readonly SlideElement[], exceptId?: string): SlideElement[] {
  return scope.filter((e) => e.kind !== "line" && e.id !== exceptId && isElementEditable(deck, e) && !slide.hiddenLayers?.includes(e.layerId));
}

/** The end at `pointer`, attached when an anchor lies within `radius` slide pixels; its arrow is kept. */
export function placeLineEnd(pointer: Point, targets: readonly SlideElement[], radius: number, arrow?: true): LineEnd {
  let best: { d: number; id: string; anchor: (typeof ANCHORS)[number] } | undefined;
  for (const t of targets) {
    if (t.kind === "line") continue;
    for (const anchor of ANCHORS) {
      const p = anchorPoint(t, anchor);
      const d = Math.hypot(p.x - pointer.x, p.y - pointer.y);
      if (d <= radius && (!best || d < best.d)) best = { d, id: t.id, anchor };
    }
  }
  const at = best ? anchorPoint(targets.find((t) => t.id === best!.id) as Point & { w: number; h: number }, best.anchor) : pointer;
  return { x: Math.round(at.x), y: Math.round(at.y), ...(best && { attach: { id: best.id, anchor: best.anchor } }), ...(arrow && { arrow }) };
}
