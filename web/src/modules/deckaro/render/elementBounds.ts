// Where an element sits on the slide: a box's own rectangle, a line's the one its resolved ends span.
import type { SlideElement } from "../model/types";
import { lineRoute } from "./SlideView";

export interface Bounds {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}

export function elementBounds(element: SlideElement, candidates: readonly SlideElement[]): Bounds {
  if (element.kind !== "line") return { x: element.x, y: element.y, w: element.w, h: element.h };
  const points = lineRoute(element, candidates);
  const xs = points.map((p) => p.x), ys = points.map((p) => p.y);
  const x = Math.min(...xs), y = Math.min(...ys);
  return { x, y, w: Math.max(...xs) - x, h: Math.max(...ys) - y };
}
