// Moving and resizing an addition with the select tool.
import type { PdfAddition } from "./types";

export function movedAddition(a: PdfAddition, dx: number, dy: number): PdfAddition {
  if (a.kind === "stroke") return { ...a, points: a.points.map(([x, y]) => [x + dx, y + dy] as const) };
  return { ...a, x: a.x + dx, y: a.y + dy };
}

export const RESIZABLE = new Set<PdfAddition["kind"]>(["highlight", "cover", "image"]);
const MIN_SIDE = 6;

/** The addition with its lower-right corner dragged by (dx, dy); an image keeps its proportions. */
export function resizedAddition(a: PdfAddition, dx: number, dy: number): PdfAddition {
  if (a.kind !== "highlight" && a.kind !== "cover" && a.kind !== "image") return a;
  let w = Math.max(MIN_SIDE, a.w + dx);
  let h = Math.max(MIN_SIDE, a.h + dy);
  if (a.kind === "image") {
    const ratio = a.w / a.h;
    if (w / ratio >= MIN_SIDE && Math.abs(dx) >= Math.abs(dy)) h = w / ratio;
    else w = h * ratio;
    if (w < MIN_SIDE) [w, h] = [MIN_SIDE, MIN_SIDE / ratio];
    if (h < MIN_SIDE) [w, h] = [MIN_SIDE * ratio, MIN_SIDE];
  }
  return { ...a, w, h };
}

/** A signature stamp centred on the click: width the smaller of 160 and half the page, its corner not below 0. */
export function stampAt(x: number, y: number, pageWidth: number, ratio: number, dataUrl: string) {
  const w = Math.min(160, pageWidth / 2);
  const h = w / ratio;
  return { kind: "image" as const, x: Math.max(0, x - w / 2), y: Math.max(0, y - h / 2), w, h, dataUrl };
}
