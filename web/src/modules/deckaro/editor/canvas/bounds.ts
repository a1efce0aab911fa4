// Where an element sits on the slide, lines included (through their resolved ends).
import type { SlideElement } from "../../model/types";
import type { Frame } from "../../ops/arrange";
import { lineRoute } from "../../render/SlideView";

export function elementFrame(element: SlideElement, candidates: readonly SlideElement[]): Frame {
  if (element.kind !== "line") return { x: element.x, y: element.y, w: element.w, h: element.h };
  const points = lineRoute(element, candidates);
  const xs = points.map((p) => p.x), ys = points.map((p) => p.y);
  const x = Math.min(...xs), y = Math.min(...ys);
  return { x, y, w: Math.max(...xs) - x, h: Math.max(...ys) - y };
}

export const inside = (inner: Frame, outer: Frame) => inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w && inner.y + inner.h <= outer.y + outer.h;

export function frameOf(a: { x: number; y: number }, b: { x: number; y: number }): Frame {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), w: Math.abs(b.x - a.x), h: Math.abs(b.y - a.y) };
}
