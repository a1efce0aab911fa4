// Boxes of DrawingML shapes in slide pixels, through the coordinate spaces of their groups.
import { EMU_PER_PX } from "./pptxStyle";
import { attr, child } from "./xml";

export interface PxBox {
  x: number;
  y: number;
  w: number;
  h: number;
  rotation: number;
  flipH: boolean;
  flipV: boolean;
}

const px = (emu: string | null) => Math.round((Number(emu) / EMU_PER_PX) * 100) / 100;
const defined = (...values: (string | null)[]) => values.every((v) => v !== null && Number.isFinite(Number(v)));

/** The box of an `a:xfrm` (or `p:xfrm`), or null without offset and extent. */
export function boxOfXfrm(xfrm: Element | null): PxBox | null {
  const off = child(xfrm, "a:off"), ext = child(xfrm, "a:ext");
  if (!off || !ext || !defined(attr(off, "x"), attr(off, "y"), attr(ext, "cx"), attr(ext, "cy"))) return null;
  return {
    x: px(attr(off, "x")), y: px(attr(off, "y")), w: px(attr(ext, "cx")), h: px(attr(ext, "cy")),
    rotation: Math.round(Number(attr(xfrm, "rot") ?? 0) / 60_000) || 0,
    flipH: attr(xfrm, "flipH") === "1", flipV: attr(xfrm, "flipV") === "1",
  };
}

/** Maps a box from a group's child space to where it sits on the slide. */
export type GroupMapping = (box: PxBox) => PxBox;

export const identity: GroupMapping = (box) => box;

/** The mapping of a group (`p:grpSpPr/a:xfrm`), composed with its parent's. */
export function groupMapping(xfrm: Element | null, parent: GroupMapping): GroupMapping {
  const off = child(xfrm, "a:off"), ext = child(xfrm, "a:ext"), chOff = child(xfrm, "a:chOff"), chExt = child(xfrm, "a:chExt");
  if (!off || !ext || !chOff || !chExt) return parent;
  const o = { x: px(attr(off, "x")), y: px(attr(off, "y")) }, e = { w: px(attr(ext, "cx")), h: px(attr(ext, "cy")) };
  const co = { x: px(attr(chOff, "x")), y: px(attr(chOff, "y")) }, ce = { w: px(attr(chExt, "cx")) || 1, h: px(attr(chExt, "cy")) || 1 };
  const sx = e.w / ce.w, sy = e.h / ce.h;
  return (b) => parent({ ...b, x: o.x + (b.x - co.x) * sx, y: o.y + (b.y - co.y) * sy, w: b.w * sx, h: b.h * sy });
}
