// Rectangles of the selection frame: the one two pointer positions span, and what lies wholly inside it.
import type { Frame } from "../../ops/arrange";

export const inside = (inner: Frame, outer: Frame) => inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w && inner.y + inner.h <= outer.y + outer.h;

export function frameOf(a: { x: number; y: number }, b: { x: number; y: number }): Frame {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), w: Math.abs(b.x - a.x), h: Math.abs(b.y - a.y) };
}
