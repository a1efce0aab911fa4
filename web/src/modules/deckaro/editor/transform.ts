// Resizing and turning one box from the canvas handles. A rotated box is resized in its own
// frame, so the side opposite the dragged handle stays where it is on the slide.
import type { Point } from "../ops/geometry";

export const MIN_BOX = 8;
export const ROTATION_STEP = 15;
export type Handle = "nw" | "n" | "ne" | "e" | "se" | "s" | "sw" | "w";
export const HANDLES: readonly Handle[] = ["nw", "n", "ne", "e", "se", "s", "sw", "w"];

export interface BoxGeometry {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
  readonly rotation?: number;
}

const rotate = (p: Point, degrees: number): Point => {
  const a = (degrees * Math.PI) / 180, c = Math.cos(a), s = Math.sin(a);
  return { x: p.x * c - p.y * s, y: p.x * s + p.y * c };
};

/** The box after dragging `handle` by `delta` slide pixels; `keepRatio` holds the proportions (corners only). */
export function resizeBox(box: BoxGeometry, handle: Handle, delta: Point, keepRatio: boolean): { x: number; y: number; w: number; h: number } {
  const turn = box.rotation ?? 0;
  const d = rotate(delta, -turn);
  let left = -box.w / 2, right = box.w / 2, top = -box.h / 2, bottom = box.h / 2;
  const west = handle.includes("w"), east = handle.includes("e"), north = handle.startsWith("n"), south = handle.startsWith("s");
  if (west) left = Math.min(right - MIN_BOX, left + d.x);
  if (east) right = Math.max(left + MIN_BOX, right + d.x);
  if (north) top = Math.min(bottom - MIN_BOX, top + d.y);
  if (south) bottom = Math.max(top + MIN_BOX, bottom + d.y);
  if (keepRatio && handle.length === 2) {
    const ratio = box.w / box.h;
    let w = right - left, h = bottom - top;
    if (w / h > ratio) h = w / ratio;
    else w = h * ratio;
    if (w < MIN_BOX || h < MIN_BOX) {
      const grow = Math.max(MIN_BOX / w, MIN_BOX / h);
      w *= grow;
      h *= grow;
    }
    if (west) left = right - w;
    else right = left + w;
    if (north) top = bottom - h;
    else bottom = top + h;
  }
  const w = right - left, h = bottom - top;
  const centre = rotate({ x: (left + right) / 2, y: (top + bottom) / 2 }, turn);
  const cx = box.x + box.w / 2 + centre.x, cy = box.y + box.h / 2 + centre.y;
  return { x: Math.round(cx - w / 2), y: Math.round(cy - h / 2), w: Math.round(w), h: Math.round(h) };
}

/** The rotation for a pointer seen from the box centre: whole steps of 15 degrees unless `free`; 0 means none. */
export function rotationAt(box: BoxGeometry, pointer: Point, free: boolean): number | undefined {
  const angle = (Math.atan2(pointer.y - (box.y + box.h / 2), pointer.x - (box.x + box.w / 2)) * 180) / Math.PI + 90;
  const stepped = free ? Math.round(angle) : Math.round(angle / ROTATION_STEP) * ROTATION_STEP;
  const turned = ((stepped % 360) + 360) % 360;
  return turned === 0 ? undefined : turned;
}
