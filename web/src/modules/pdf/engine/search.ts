// Finding a query in the text of the pages, accents and case aside, with the rectangles of
// each occurrence on its page.
import type { TextItem } from "./textItems";

export interface Rect {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}

export const MAX_PER_PAGE = 500;
export const MAX_RESULTS = 5000;

/** Accents stripped and lower-cased, character by character, without changing the length (offsets stay aligned). */
export function fold(text: string): string {
  let out = "";
  for (const c of text) {
    const folded = c.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase();
    if (folded.length === c.length) out += folded;
    else {
      const lower = c.toLowerCase();
      out += lower.length === c.length ? lower : c;
    }
  }
  return out;
}

/** The part of an item's box between two character offsets of its text. */
function slice(item: TextItem, from: number, to: number): Rect {
  const n = Math.max(1, item.text.length);
  if (item.h > item.w) return { x: item.x, y: item.y + (item.h * from) / n, w: item.w, h: (item.h * (to - from)) / n };
  return { x: item.x + (item.w * from) / n, y: item.y, w: (item.w * (to - from)) / n, h: item.h };
}

/** Each occurrence of `query` (already folded, at least 2 characters) in the page: one rectangle per item it covers. */
export function findInItems(items: readonly TextItem[], query: string, limit = MAX_PER_PAGE): Rect[][] {
  let joined = "";
  const starts: number[] = [];
  items.forEach((item, i) => {
    if (i > 0 && !/\s$/.test(joined) && !/^\s/.test(item.text)) joined += " ";
    starts.push(joined.length);
    joined += item.text;
  });
  const haystack = fold(joined);
  const results: Rect[][] = [];
  for (let at = haystack.indexOf(query); at >= 0 && results.length < limit; at = haystack.indexOf(query, at + query.length)) {
    const end = at + query.length;
    const rects: Rect[] = [];
    items.forEach((item, i) => {
      const from = Math.max(at, starts[i]);
      const to = Math.min(end, starts[i] + item.text.length);
      if (to > from) rects.push(slice(item, from - starts[i], to - starts[i]));
    });
    if (rects.length > 0) results.push(rects);
  }
  return results;
}
