// Arrangement geometry on plain rectangles: alignment, equal sizes and equal gaps. Every
// computed coordinate and size is rounded to two decimals.
import type { BoxElement, DeckDocument } from "../model/types";

export interface Rect {
  readonly id: string;
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}
export type Edge = "left" | "center" | "right" | "top" | "middle" | "bottom";
export type Direction = "horizontal" | "vertical";
export type Frame = Omit<Rect, "id">;

const r2 = (n: number) => Math.round(n * 100) / 100;

export function boundingBox(rects: readonly Rect[]): Frame {
  const x = Math.min(...rects.map((r) => r.x));
  const y = Math.min(...rects.map((r) => r.y));
  return { x, y, w: Math.max(...rects.map((r) => r.x + r.w)) - x, h: Math.max(...rects.map((r) => r.y + r.h)) - y };
}

export function alignRects(rects: readonly Rect[], edge: Edge, frame: Frame = boundingBox(rects)): Rect[] {
  return rects.map((r) => {
    switch (edge) {
      case "left":
        return { ...r, x: r2(frame.x) };
      case "center":
        return { ...r, x: r2(frame.x + (frame.w - r.w) / 2) };
      case "right":
        return { ...r, x: r2(frame.x + frame.w - r.w) };
      case "top":
        return { ...r, y: r2(frame.y) };
      case "middle":
        return { ...r, y: r2(frame.y + (frame.h - r.h) / 2) };
      case "bottom":
        return { ...r, y: r2(frame.y + frame.h - r.h) };
    }
  });
}

export function sameSizeRects(rects: readonly Rect[], dimension: "width" | "height" | "both", pick: "largest" | "smallest" | "first" = "largest"): Rect[] {
  if (rects.length < 2) return [...rects];
  const choose = (values: number[]) => (pick === "largest" ? Math.max(...values) : pick === "smallest" ? Math.min(...values) : values[0]);
  const w = choose(rects.map((r) => r.w));
  const h = choose(rects.map((r) => r.h));
  return rects.map((r) => {
    const nw = dimension === "height" ? r.w : w;
    const nh = dimension === "width" ? r.h : h;
    return { ...r, x: r2(r.x + (r.w - nw) / 2), y: r2(r.y + (r.h - nh) / 2), w: r2(nw), h: r2(nh) };
  });
}

export function distributeRects(rects: readonly Rect[], direction: Direction, frame?: Frame, margins = true): { rects: Rect[]; gap: number } {
  if (rects.length === 0 || (!frame && rects.length < 3)) return { rects: [...rects], gap: 0 };
  const horizontal = direction === "horizontal";
  const start = (r: Frame) => (horizontal ? r.x : r.y);
  const size = (r: Frame) => (horizontal ? r.w : r.h);
  const sorted = [...rects].sort((a, b) => start(a) + size(a) / 2 - (start(b) + size(b) / 2));
  const total = sorted.reduce((sum, r) => sum + size(r), 0);
  const n = sorted.length;
  let gap: number;
  let at: number;
  if (!frame) {
    const last = sorted[n - 1];
    gap = (start(last) + size(last) - start(sorted[0]) - total) / (n - 1);
    at = start(sorted[0]);
  } else if (margins || n === 1) {
    gap = (size(frame) - total) / (n + 1);
    at = start(frame) + gap;
  } else {
    gap = (size(frame) - total) / (n - 1);
    at = start(frame);
  }
  const placed = new Map<string, Rect>();
  for (const r of sorted) {
    placed.set(r.id, horizontal ? { ...r, x: r2(at) } : { ...r, y: r2(at) });
    at += size(r) + gap;
  }
  return { rects: rects.map((r) => placed.get(r.id)!), gap: r2(gap) };
}

export function equalizeAndDistribute(rects: readonly Rect[], direction: Direction, frame: Frame): { rects: Rect[]; gap: number } {
  const sized = sameSizeRects(rects, "both", "largest");
  if (sized.length === 0) return { rects: sized, gap: 0 };
  const horizontal = direction === "horizontal";
  const centres = sized.map((r) => (horizontal ? r.y + r.h / 2 : r.x + r.w / 2));
  const mean = centres.reduce((a, b) => a + b, 0) / centres.length;
  const centred = sized.map((r) => (horizontal ? { ...r, y: r2(mean - r.h / 2) } : { ...r, x: r2(mean - r.w / 2) }));
  return distributeRects(centred, direction, frame, true);
}

/** Writes the rectangles back onto the box elements with their ids; lines are left as they are. */
export function setElementRects(deck: DeckDocument, slideId: string, rects: readonly Rect[]): DeckDocument {
  const byId = new Map(rects.map((r) => [r.id, r]));
  const place = <E extends { id: string; kind: string }>(e: E): E => {
    const r = byId.get(e.id);
    return r && e.kind !== "line" ? ({ ...e, x: r.x, y: r.y, w: r.w, h: r.h } as E) : e;
  };
  return {
    ...deck,
    shared: deck.shared.map(place),
    slides: deck.slides.map((s) => (s.id === slideId ? { ...s, elements: s.elements.map(place) } : s)),
  };
}

export const rectOf = (e: BoxElement): Rect => ({ id: e.id, x: e.x, y: e.y, w: e.w, h: e.h });
