// Finding the old text under a click of the correction tool: the text item clicked, the text
// runs (operators) that drew it, and whether those can be taken out of the file exactly.
import type { ReplaceAddition, Rotation } from "../model/types";
import type { TextItem } from "./textItems";
import type { PageRuns, TextRun } from "./textRuns";

export type Located =
  | { readonly ok: false; readonly message: "noText" | "slanted" | "scanned" }
  | { readonly ok: true; readonly correction: Omit<ReplaceAddition, "id" | "text" | "background"> };

const blank = (item: TextItem) => item.text.trim() === "";
const horizontal = (run: TextRun) => Math.abs(run.start[1] - run.end[1]) <= 0.75;
const runLeft = (run: TextRun) => Math.min(run.start[0], run.end[0]);
const runRight = (run: TextRun) => Math.max(run.start[0], run.end[0]);
const hasWidth = (run: TextRun) => Math.abs(run.end[0] - run.start[0]) >= 0.01;

interface Match {
  readonly runs: TextRun[];
  readonly removable: boolean;
  readonly partners: TextItem[];
}

function match(item: TextItem, items: readonly TextItem[], runs: readonly TextRun[]): Match {
  const b = item.y + item.h;
  const r = item.x + item.w;
  const a = Math.max(1, 0.3 * item.h);
  const u = Math.max(1, 0.35 * item.h);
  const counted: TextRun[] = [];
  const partners = new Set<TextItem>();
  let removable = true;
  for (const run of runs) {
    if (!horizontal(run) || Math.abs(run.start[1] - b) > a) continue;
    const left = runLeft(run);
    const right = runRight(run);
    const zero = !hasWidth(run);
    if (zero ? !(run.start[0] > item.x && run.start[0] < r) : Math.min(r, right) - Math.max(item.x, left) <= 0.5) continue;
    counted.push(run);
    if (run.ordinal === null) removable = false;
    if (left < item.x - u || right > r + u) {
      const others = items.filter(
        (o) => o !== item && !blank(o) && !o.slanted && Math.abs(o.y + o.h - b) <= a && Math.min(o.x + o.w, right) - Math.max(o.x, left) > 0.5 && (o.x + o.w <= item.x || o.x >= r),
      );
      if (others.length > 0) {
        removable = false;
        others.forEach((o) => partners.add(o));
      }
    }
  }
  return { runs: counted, removable, partners: [...partners] };
}

/** The item and its partners joined left to right, or null when a gap is too wide or they overlap. */
function widened(item: TextItem, partners: readonly TextItem[]): TextItem | null {
  const all = [item, ...partners].sort((p, q) => p.x - q.x);
  const height = Math.max(...all.map((p) => p.h));
  let text = all[0].text;
  for (let i = 1; i < all.length; i++) {
    const gap = all[i].x - (all[i - 1].x + all[i - 1].w);
    if (gap > 1.5 * height || gap < -1) return null;
    text += " ".repeat(Math.min(8, Math.max(1, Math.round(gap / (0.27 * height))))) + all[i].text;
  }
  const x = all[0].x;
  const y = Math.min(...all.map((p) => p.y));
  const right = Math.max(...all.map((p) => p.x + p.w));
  const bottom = Math.max(...all.map((p) => p.y + p.h));
  return { text, x, y, w: right - x, h: bottom - y, lineEnd: all[all.length - 1].lineEnd, slanted: false };
}

/**
 * What a click at (x, y) would correct. `contentCount` is the number of text-showing operators
 * of the page's content as the writer reads it (-1 when it cannot be read).
 */
export function locateCorrection(items: readonly TextItem[], runs: PageRuns, contentCount: number, x: number, y: number, rotation: Rotation): Located {
  const item = items.find((i) => !blank(i) && x >= i.x && x <= i.x + i.w && y >= i.y - 0.1 * i.h && y <= i.y + 1.25 * i.h);
  if (!item) return { ok: false, message: "noText" };
  if (item.slanted) return { ok: false, message: "slanted" };
  let chosen = item;
  let found = match(item, items, runs.runs);
  const visible = found.runs.some((run) => !run.invisible);
  if (!found.removable && found.partners.length > 0 && visible) {
    const wide = widened(item, found.partners);
    if (wide) {
      const others = items.filter((i) => i !== item && !found.partners.includes(i));
      const again = match(wide, others, runs.runs);
      if (again.removable) [chosen, found] = [wide, again];
    }
  }
  const drawn = found.runs.filter(hasWidth);
  if (drawn.length > 0 && drawn.every((run) => run.invisible)) return { ok: false, message: "scanned" };
  const ordinals = found.runs.map((run) => run.ordinal).filter((n): n is number => n !== null);
  const ops = found.removable && drawn.length > 0 && contentCount === runs.count ? [...new Set(ordinals)].sort((p, q) => p - q) : null;
  const first = drawn[0];
  return {
    ok: true,
    correction: {
      kind: "replace",
      x: chosen.x,
      y: chosen.y,
      w: chosen.w,
      h: chosen.h,
      from: chosen.text,
      size: chosen.h,
      color: first?.color ?? "#000000",
      font: first?.font ?? "sans",
      bold: first?.bold ?? false,
      italic: first?.italic ?? false,
      at: rotation,
      ops,
      opCount: runs.count,
    },
  };
}
