// The geometry of lining objects up: alignment, equal sizes, even spacing and snapping.
// Every computed coordinate and size is rounded to two decimals so stored decks stay tidy.
import type { DeckSize } from "../model/types";

export interface Rect {
  readonly id: string;
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}
export interface Frame {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}
export type AlignEdge = "left" | "center" | "right" | "top" | "middle" | "bottom";
export type Direction = "horizontal" | "vertical";
export interface Guide {
  readonly axis: "x" | "y";
  readonly at: number;
}

const r2 = (n: number) => Math.round(n * 100) / 100;

export function boundingFrame(rects: readonly Frame[]): Frame {
  if (rects.length === 0) return { x: 0, y: 0, w: 0, h: 0 };
  const x = Math.min(...rects.map((r) => r.x)), y = Math.min(...rects.map((r) => r.y));
  const right = Math.max(...rects.map((r) => r.x + r.w)), bottom = Math.max(...rects.map((r) => r.y + r.h));
  return { x, y, w: right - x, h: bottom - y };
}

export function alignRects(rects: readonly Rect[], edge: AlignEdge, frame: Frame = boundingFrame(rects)): Rect[] {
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
  const w = choose(rects.map((r) => r.w)), h = choose(rects.map((r) => r.h));
  return rects.map((r) => {
    const nw = dimension === "height" ? r.w : w, nh = dimension === "width" ? r.h : h;
    return { ...r, x: r2(r.x + (r.w - nw) / 2), y: r2(r.y + (r.h - nh) / 2), w: r2(nw), h: r2(nh) };
  });
}

export function distributeRects(rects: readonly Rect[], direction: Direction, frame?: Frame, margins = true): { rects: Rect[]; gap: number } {
  if (rects.length === 0 || (!frame && rects.length < 3)) return { rects: [...rects], gap: 0 };
  const h = direction === "horizontal";
  const start = (r: Frame) => (h ? r.x : r.y), size = (r: Frame) => (h ? r.w : r.h);
  const sorted = [...rects].sort((a, b) => start(a) + size(a) / 2 - (start(b) + size(b) / 2));
  const total = sorted.reduce((sum, r) => sum + size(r), 0);
  const n = sorted.length;
  let gap: number, at: number;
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
  const placed = new Map<Rect, Rect>();
  for (const r of sorted) {
    placed.set(r, h ? { ...r, x: r2(at) } : { ...r, y: r2(at) });
    at += size(r) + gap;
  }
  return { rects: rects.map((r) => placed.get(r)!), gap: r2(gap) };
}

export function equalizeAndDistribute(rects: readonly Rect[], direction: Direction, frame: Frame): { rects: Rect[]; gap: number } {
  const sized = sameSizeRects(rects, "both", "largest");
  if (sized.length === 0) return { rects: [], gap: 0 };
  const h = direction === "horizontal";
  const meanCentre = sized.reduce((sum, r) => sum + (h ? r.y + r.h / 2 : r.x + r.w / 2), 0) / sized.length;
  const centred = sized.map((r) => (h ? { ...r, y: r2(meanCentre - r.h / 2) } : { ...r, x: r2(meanCentre - r.w / 2) }));
  return distributeRects(centred, direction, frame, true);
}

function nearest(edges: readonly number[], candidates: readonly number[], threshold: number): { delta: number; at: number } | undefined {
  let best: { delta: number; at: number } | undefined;
  for (const edge of edges)
    for (const c of candidates) {
      const delta = c - edge;
      if (Math.abs(delta) <= threshold && (!best || Math.abs(delta) < Math.abs(best.delta))) best = { delta, at: c };
    }
  return best;
}

export function snapRect(rect: Frame, others: readonly Frame[], size: DeckSize, threshold: number): { dx: number; dy: number; guides: Guide[] } {
  const xs = [0, size.w / 2, size.w, ...others.flatMap((o) => [o.x, o.x + o.w / 2, o.x + o.w])];
  const ys = [0, size.h / 2, size.h, ...others.flatMap((o) => [o.y, o.y + o.h / 2, o.y + o.h])];
  const sx = nearest([rect.x, rect.x + rect.w / 2, rect.x + rect.w], xs, threshold);
  const sy = nearest([rect.y, rect.y + rect.h / 2, rect.y + rect.h], ys, threshold);
  const guides: Guide[] = [];
  if (sx) guides.push({ axis: "x", at: sx.at });
  if (sy) guides.push({ axis: "y", at: sy.at });
  return { dx: sx?.delta ?? 0, dy: sy?.delta ?? 0, guides };
}
