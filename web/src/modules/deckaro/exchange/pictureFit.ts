// Pictures written to PPTX and ODP as the slide shows them. Office programs stretch a picture
// to its frame, while a slide scales it with "contain" or "cover" and keeps its proportions:
// an SVG gets the frame's proportions and the fit as its own aspect rule, a bitmap in
// "contain" a frame of its own proportions centred in the box, and a bitmap in "cover" the
// crop of its sides that the slide hides.
import type { ImageElement } from "../model/types";
import { base64ToBytes, bytesToBase64 } from "./zipRead";

export interface Box {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
  readonly rotation?: number;
}

/** Fractions of the picture's width and height cut from each side. */
export interface Crop {
  readonly left: number;
  readonly right: number;
  readonly top: number;
  readonly bottom: number;
}

/** A picture's size in pixels and, for bitmaps, its resolution in dots per inch when it states one. */
export interface PictureSize {
  readonly w: number;
  readonly h: number;
  readonly dpiX?: number;
  readonly dpiY?: number;
}

export interface FittedPicture {
  readonly mediaType: string;
  readonly bytes: Uint8Array;
  /** Where the frame goes (the element's box, or the part of it a "contain" bitmap fills). */
  readonly frame: Box;
  /** The sides a "cover" bitmap loses; null when nothing is cut. */
  readonly crop: Crop | null;
  /** The picture's own size, when it could be read. */
  readonly size: PictureSize | null;
}

const DATA_URL = /^data:(image\/(?:png|jpeg|gif|webp|svg\+xml));base64,([A-Za-z0-9+/=\s]*)$/;

const u16be = (b: Uint8Array, i: number) => (b[i] << 8) | b[i + 1];
const u32be = (b: Uint8Array, i: number) => ((b[i] << 24) >>> 0) + (b[i + 1] << 16) + (b[i + 2] << 8) + b[i + 3];
const u16le = (b: Uint8Array, i: number) => b[i] | (b[i + 1] << 8);
const u24le = (b: Uint8Array, i: number) => b[i] | (b[i + 1] << 8) | (b[i + 2] << 16);
const ascii = (b: Uint8Array, i: number, n: number) => String.fromCharCode(...b.subarray(i, i + n));

function pngSize(b: Uint8Array): PictureSize | null {
  if (b.length < 24 || ascii(b, 12, 4) !== "IHDR") return null;
  const size = { w: u32be(b, 16), h: u32be(b, 20) };
  // A pHYs chunk in metres gives the resolution office programs size the picture by.
  for (let i = 8; i + 12 <= b.length; ) {
    const length = u32be(b, i);
    const type = ascii(b, i + 4, 4);
    if (type === "pHYs" && length >= 9 && b[i + 16] === 1) return { ...size, dpiX: u32be(b, i + 8) * 0.0254, dpiY: u32be(b, i + 12) * 0.0254 };
    if (type === "IDAT" || type === "IEND") break;
    i += 12 + length;
  }
  return size;
}

function jpegSize(b: Uint8Array): PictureSize | null {
  let dpi: { dpiX: number; dpiY: number } | null = null;
  for (let i = 2; i + 9 < b.length; ) {
    if (b[i] !== 0xff) return null;
    const marker = b[i + 1];
    const length = u16be(b, i + 2);
    if (marker === 0xe0 && ascii(b, i + 4, 5) === "JFIF\0") {
      const unit = b[i + 11], x = u16be(b, i + 12), y = u16be(b, i + 14);
      if (unit === 1 && x && y) dpi = { dpiX: x, dpiY: y };
      else if (unit === 2 && x && y) dpi = { dpiX: x * 2.54, dpiY: y * 2.54 };
    }
    if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) return { w: u16be(b, i + 7), h: u16be(b, i + 5), ...dpi };
    i += 2 + length;
  }
  return null;
}

function webpSize(b: Uint8Array): PictureSize | null {
  if (b.length < 30 || ascii(b, 0, 4) !== "RIFF" || ascii(b, 8, 4) !== "WEBP") return null;
  const chunk = ascii(b, 12, 4);
  if (chunk === "VP8 ") return { w: u16le(b, 26) & 0x3fff, h: u16le(b, 28) & 0x3fff };
  if (chunk === "VP8L") {
    const bits = b[21] | (b[22] << 8) | (b[23] << 16) | (b[24] << 24);
    return { w: (bits & 0x3fff) + 1, h: ((bits >> 14) & 0x3fff) + 1 };
  }
  if (chunk === "VP8X") return { w: u24le(b, 24) + 1, h: u24le(b, 27) + 1 };
  return null;
}

const svgRoot = (text: string) => /<svg\b[^>]*>/i.exec(text);
const attribute = (tag: string, name: string) => new RegExp(`\\s${name}\\s*=\\s*["']([^"']*)["']`, "i").exec(tag)?.[1];

function svgSize(text: string): PictureSize | null {
  const root = svgRoot(text)?.[0];
  if (!root) return null;
  const box = attribute(root, "viewBox")?.trim().split(/[\s,]+/).map(Number);
  const length = (name: string) => {
    const v = attribute(root, name);
    return v && /^\s*[\d.]+\s*(px)?\s*$/.test(v) ? Number.parseFloat(v) : null;
  };
  const w = length("width") ?? (box?.length === 4 ? box[2] : null);
  const h = length("height") ?? (box?.length === 4 ? box[3] : null);
  return w && h && w > 0 && h > 0 ? { w, h } : null;
}

/** The picture's own size, read from its header; null for a format or a file it cannot read. */
export function pictureSize(mediaType: string, bytes: Uint8Array): PictureSize | null {
  const size =
    mediaType === "image/png" ? pngSize(bytes)
    : mediaType === "image/jpeg" ? jpegSize(bytes)
    : mediaType === "image/gif" ? (bytes.length >= 10 && ascii(bytes, 0, 3) === "GIF" ? { w: u16le(bytes, 6), h: u16le(bytes, 8) } : null)
    : mediaType === "image/webp" ? webpSize(bytes)
    : mediaType === "image/svg+xml" ? svgSize(new TextDecoder().decode(bytes))
    : null;
  return size && size.w > 0 && size.h > 0 ? size : null;
}

/** The part of the box a picture of this size fills when it is contained, centred. */
export function containedFrame(box: Box, size: { w: number; h: number }): Box {
  const scale = Math.min(box.w / size.w, box.h / size.h);
  const w = size.w * scale, h = size.h * scale;
  return { ...box, x: box.x + (box.w - w) / 2, y: box.y + (box.h - h) / 2, w, h };
}

/** The sides a picture of this size loses when it covers the box, centred. */
export function coverCrop(box: { w: number; h: number }, size: { w: number; h: number }): Crop | null {
  const picture = size.w / size.h, frame = box.w / box.h;
  if (Math.abs(picture - frame) < 1e-6) return null;
  if (picture > frame) {
    const side = (1 - frame / picture) / 2;
    return { left: side, right: side, top: 0, bottom: 0 };
  }
  const side = (1 - picture / frame) / 2;
  return { left: 0, right: 0, top: side, bottom: side };
}

/** An SVG made to the box's proportions, drawing as the slide does with this fit. */
function svgForBox(text: string, box: Box, size: PictureSize, fit: ImageElement["fit"]): string {
  const root = svgRoot(text);
  if (!root) return text;
  let tag = root[0];
  if (!attribute(tag, "viewBox")) tag = tag.replace(/<svg\b/i, `<svg viewBox="0 0 ${size.w} ${size.h}"`);
  tag = tag.replace(/\s(width|height|preserveAspectRatio)\s*=\s*["'][^"']*["']/gi, "");
  tag = tag.replace(/<svg\b/i, `<svg width="${round(box.w)}" height="${round(box.h)}" preserveAspectRatio="xMidYMid ${fit === "cover" ? "slice" : "meet"}"`);
  return text.slice(0, root.index) + tag + text.slice(root.index + root[0].length);
}

const round = (v: number) => Math.round(v * 100) / 100;

/** How an image element is written, or null when its source is not a picture the deck holds. */
export function fitPicture(e: ImageElement): FittedPicture | null {
  const m = DATA_URL.exec(e.src);
  if (!m) return null;
  let bytes: Uint8Array;
  try {
    bytes = base64ToBytes(m[2].replace(/\s/g, ""));
  } catch {
    return null;
  }
  const mediaType = m[1];
  const size = pictureSize(mediaType, bytes);
  const box: Box = { x: e.x, y: e.y, w: e.w, h: e.h, ...(e.rotation && { rotation: e.rotation }) };
  if (!size || e.w <= 0 || e.h <= 0) return { mediaType, bytes, frame: box, crop: null, size };
  if (mediaType === "image/svg+xml") {
    const svg = svgForBox(new TextDecoder().decode(bytes), box, size, e.fit);
    return { mediaType, bytes: new TextEncoder().encode(svg), frame: box, crop: null, size: { w: box.w, h: box.h } };
  }
  if (e.fit === "contain") return { mediaType, bytes, frame: containedFrame(box, size), crop: null, size };
  return { mediaType, bytes, frame: box, crop: coverCrop(box, size), size };
}

/** The picture again as a data URL (an SVG may have been rewritten). */
export const pictureDataUrl = (p: FittedPicture) => `data:${p.mediaType};base64,${bytesToBase64(p.bytes)}`;
