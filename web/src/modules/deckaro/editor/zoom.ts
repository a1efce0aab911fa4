// The canvas zoom: "fit" follows the canvas size; a factor stays between 0.1 and 4.
import type { DeckSize } from "../model/types";

export type Zoom = "fit" | number;
export const MIN_ZOOM = 0.1;
export const MAX_ZOOM = 4;

const clamp = (n: number) => Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, n));
const r2 = (n: number) => Math.round(n * 100) / 100;

/** The largest factor at which the slide and its margin on each side fit the canvas. */
export function zoomFit(canvas: { w: number; h: number }, slide: DeckSize, margin: number): number {
  if (canvas.w <= 0 || canvas.h <= 0) return 0;
  return clamp(Math.min((canvas.w - 2 * margin) / slide.w, (canvas.h - 2 * margin) / slide.h));
}

/** One step of the zoom buttons: 0.1 at a time, from 1 when at "fit". */
export const zoomStep = (zoom: Zoom, up: boolean): number => r2(clamp((zoom === "fit" ? 1 : zoom) + (up ? 0.1 : -0.1)));

export const zoomWheel = (scale: number, up: boolean): number => r2(clamp(up ? scale * 1.1 : scale / 1.1));
