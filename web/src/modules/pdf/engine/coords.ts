// From a point of the displayed page (top-left origin, y down) to PDF user space, given the
// page's crop box and its total rotation.
import type { Rotation } from "../model/types";

export interface CropBox {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

export function toPdfPoint(box: CropBox, rotation: Rotation, x: number, y: number): { x: number; y: number } {
  switch (rotation) {
    case 0:
      return { x: box.x + x, y: box.y + box.height - y };
    case 90:
      return { x: box.x + y, y: box.y + x };
    case 180:
      return { x: box.x + box.width - x, y: box.y + y };
    case 270:
      return { x: box.x + box.width - y, y: box.y + box.height - x };
  }
}

export function normalRotation(degrees: number): Rotation {
  return ((((Math.round(degrees / 90) * 90) % 360) + 360) % 360) as Rotation;
}

/** The inverse of toPdfPoint: a point of PDF user space on the displayed page. */
export function fromPdfPoint(box: CropBox, rotation: Rotation, px: number, py: number): { x: number; y: number } {
  switch (rotation) {
    case 0:
      return { x: px - box.x, y: box.y + box.height - py };
    case 90:
      return { x: py - box.y, y: px - box.x };
    case 180:
      return { x: box.x + box.width - px, y: py - box.y };
    case 270:
      return { x: box.y + box.height - py, y: box.x + box.width - px };
  }
}
