// Where a correction's cover lies and where its text starts, on the displayed page, given how
// far the page turned since the correction was made; and how much its text is squeezed or
// stretched to take the old text's place.
import type { ReplaceAddition, Rotation } from "../model/types";
import { normalRotation } from "./coords";

export interface CorrectionLayout {
  /** Turn of the page since the correction was made: the text runs at this angle. */
  readonly d: Rotation;
  readonly start: { readonly x: number; readonly y: number };
  readonly cover: { readonly x: number; readonly y: number; readonly w: number; readonly h: number };
}

export function correctionLayout(c: ReplaceAddition, pageRotation: Rotation): CorrectionLayout {
  const d = normalRotation(pageRotation - c.at);
  const { x, y, w, h } = c;
  switch (d) {
    case 0:
      return { d, start: { x, y: y + h }, cover: { x, y: y - 0.08 * h, w, h: 1.36 * h } };
    case 90:
      return { d, start: { x, y }, cover: { x: x - 0.28 * w, y, w: 1.36 * w, h } };
    case 180:
      return { d, start: { x: x + w, y }, cover: { x, y: y - 0.28 * h, w, h: 1.36 * h } };
    case 270:
      return { d, start: { x: x + w, y: y + h }, cover: { x: x - 0.08 * w, y, w: 1.36 * w, h } };
  }
}

/** The horizontal scale of the new text; `measure` gives a text's width at the correction's size. */
export function fitFactor(c: ReplaceAddition, d: Rotation, measure: (text: string) => number): number {
  if (c.from === "") return 1;
  const length = d % 180 === 0 ? c.w : c.h;
  const old = measure(c.from);
  if (!(old > 0) || !(length > 0)) return 1;
  const a = Math.min(1.3, Math.max(0.5, length / old));
  const n = measure(c.text) * a;
  return n <= length ? a : Math.max(0.8 * a, (a * length) / n);
}
