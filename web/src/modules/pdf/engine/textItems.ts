// The text pieces of a page as pdf.js extracts them, each with its box on the displayed page,
// and the ways the page joins them into text (search, copy, the assistant).
import type { PDFPageProxy } from "pdfjs-dist/legacy/build/pdf.mjs";
import type { PdfSource, ReplaceAddition, Rotation } from "../model/types";
import { onSourceReleased, sourceDocument } from "./pdfjs";

export interface TextItem {
  readonly text: string;
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
  readonly lineEnd: boolean;
  /** True when the text does not run left to right horizontally. */
  readonly slanted: boolean;
}

const MAX_ITEMS = 20_000;

type TextPiece = Awaited<ReturnType<PDFPageProxy["getTextContent"]>>["items"][number];

/**
 * The page's text pieces, read from pdf.js's stream with a reader: the program's web view
 * cannot iterate a stream with for await, which pdf.js's own getTextContent does.
 */
async function readTextPieces(page: PDFPageProxy): Promise<TextPiece[]> {
  const reader = page.streamTextContent().getReader();
  const pieces: TextPiece[] = [];
  for (;;) {
    const { value, done } = await reader.read();
    if (done) return pieces;
    pieces.push(...(value as { items: TextPiece[] }).items);
    if (pieces.length > MAX_ITEMS * 2) {
      await reader.cancel();
      return pieces;
    }
  }
}

export async function pageTextItems(page: PDFPageProxy, userRotation: Rotation): Promise<TextItem[]> {
  const viewport = page.getViewport({ scale: 1, rotation: (page.rotate + userRotation) % 360 });
  const [va, vb, vc, vd] = viewport.transform;
  const items: TextItem[] = [];
  for (const raw of await readTextPieces(page)) {
    if (items.length >= MAX_ITEMS) break;
    if (!("str" in raw) || raw.str === "") continue;
    const [a, b, c, d, e, f] = raw.transform as number[];
    const fontHeight = Math.hypot(c, d) || raw.height;
    const start = viewport.convertToViewportPoint(e, f);
    // The run's direction and its upward direction on the displayed page.
    const dx = va * a + vc * b;
    const dy = vb * a + vd * b;
    const length = Math.hypot(dx, dy) || 1;
    const slanted = Math.abs(dy / length) > 0.02 || dx < 0;
    const ux = va * c + vc * d;
    const uy = vb * c + vd * d;
    const up = Math.hypot(ux, uy) || 1;
    const top = [start[0] + (ux / up) * fontHeight, start[1] + (uy / up) * fontHeight];
    const end = [start[0] + (dx / length) * raw.width, start[1] + (dy / length) * raw.width];
    const xs = [start[0], top[0], end[0]];
    const ys = [start[1], top[1], end[1]];
    const x = Math.min(...xs);
    const y = Math.min(...ys);
    items.push({ text: raw.str, x, y, w: Math.max(...xs) - x || 0.01, h: Math.max(...ys) - y || 0.01, lineEnd: raw.hasEOL, slanted });
  }
  return items;
}

const cache = new Map<string, Promise<TextItem[]>>();
onSourceReleased((id) => {
  for (const key of cache.keys()) if (key.startsWith(`${id}/`)) cache.delete(key);
});

export function textItemsOf(source: PdfSource, index: number, userRotation: Rotation): Promise<TextItem[]> {
  const key = `${source.id}/${index}/${userRotation}`;
  let items = cache.get(key);
  if (!items) {
    items = sourceDocument(source.id, source.bytes).then(async (doc) => pageTextItems(await doc.getPage(index + 1), userRotation));
    cache.set(key, items);
    items.catch(() => cache.delete(key));
  }
  return items;
}

const inside = (item: TextItem, box: { x: number; y: number; w: number; h: number }) => {
  const cx = item.x + item.w / 2;
  const cy = item.y + item.h / 2;
  return cx >= box.x && cx <= box.x + box.w && cy >= box.y && cy <= box.y + box.h;
};

/** The items with corrections applied: the first item under a correction becomes its text and box, the others go. */
export function withCorrections(items: readonly TextItem[], corrections: readonly ReplaceAddition[]): TextItem[] {
  if (corrections.length === 0) return [...items];
  const used = new Set<string>();
  const out: TextItem[] = [];
  for (const item of items) {
    const c = corrections.find((r) => inside(item, r));
    if (!c) {
      out.push(item);
      continue;
    }
    if (!used.has(c.id)) {
      used.add(c.id);
      out.push({ ...item, text: c.text, x: c.x, y: c.y, w: c.w, h: c.h });
    } else if (item.lineEnd && out.length > 0) {
      out[out.length - 1] = { ...out[out.length - 1], lineEnd: true };
    }
  }
  return out;
}

/** Items joined into text: a line break after a line's end, else a space unless one is there already. */
export function joinItems(items: readonly TextItem[]): string {
  let text = "";
  for (const item of items) {
    text += item.text;
    if (item.lineEnd) text += "\n";
    else if (item.text !== "" && !/\s$/.test(text)) text += " ";
  }
  return text.replace(/[ \t]+\n/g, "\n").trim();
}

/** The items a picked rectangle takes: centre inside, or more than half of the item's area inside. */
export function pickedItems(items: readonly TextItem[], box: { x: number; y: number; w: number; h: number }): TextItem[] {
  return items.filter((item) => {
    if (item.text.trim() === "") return false;
    if (inside(item, box)) return true;
    const ox = Math.max(0, Math.min(item.x + item.w, box.x + box.w) - Math.max(item.x, box.x));
    const oy = Math.max(0, Math.min(item.y + item.h, box.y + box.h) - Math.max(item.y, box.y));
    return ox * oy > (item.w * item.h) / 2;
  });
}

/** Picked items merged into one rectangle per line. */
export function lineRects(items: readonly TextItem[]): { x: number; y: number; w: number; h: number }[] {
  const rects: { x: number; y: number; w: number; h: number }[] = [];
  for (const item of items) {
    const last = rects[rects.length - 1];
    const limit = Math.max(2, item.h / 2);
    if (last && Math.abs(last.y - item.y) < limit && Math.abs(last.h - item.h) < limit && item.x >= last.x) {
      const right = Math.max(last.x + last.w, item.x + item.w);
      rects[rects.length - 1] = { ...last, w: right - last.x };
    } else rects.push({ x: item.x, y: item.y, w: item.w, h: item.h });
  }
  return rects;
}
