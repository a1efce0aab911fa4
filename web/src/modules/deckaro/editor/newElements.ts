// The elements the toolbar inserts, centred on the slide, then moved into free space.
import { emptyDoc } from "../model/layouts";
import { newId } from "../model/ids";
import type { BoxElement, ChartElement, DeckDocument, ShapeElement, ShapeKind, Slide, TableElement, TextElement } from "../model/types";
import { slideElements } from "../model/drawing";
import { isDocEmpty } from "../model/text";
import { elementBounds, type Bounds } from "../render/elementBounds";
import { emptyGrid } from "../model/normalize";

/** Where new objects go: the current layer when it exists and is not locked, else "contenu". */
export function insertLayer(deck: DeckDocument, current: string | null): string {
  const layer = deck.layers.find((l) => l.id === current);
  return layer && !layer.locked ? layer.id : "contenu";
}

const centred = (deck: DeckDocument, w: number, h: number) => ({ x: (deck.size.w - w) / 2, y: (deck.size.h - h) / 2, w, h });

export const newTextBox = (deck: DeckDocument, layerId: string): TextElement => ({ id: newId("e"), layerId, kind: "text", ...centred(deck, 360, 60), doc: emptyDoc() });

export const newShape = (deck: DeckDocument, layerId: string, shape: ShapeKind): ShapeElement => ({
  id: newId("e"), layerId, kind: "shape", ...centred(deck, 200, 130), shape, fill: "@accent", stroke: null, doc: emptyDoc(),
});

export const newTable = (deck: DeckDocument, layerId: string): TableElement => ({
  id: newId("e"), layerId, kind: "table", ...centred(deck, 0.6 * deck.size.w, 0.3 * deck.size.h), cells: emptyGrid(3, 3), header: true, banded: true, sizePt: 14,
});

export const newChart = (deck: DeckDocument, layerId: string, seriesName: (n: number) => string): ChartElement => ({
  id: newId("e"), layerId, kind: "chart", ...centred(deck, 0.55 * deck.size.w, 0.5 * deck.size.h), chart: "bar",
  cells: [["", seriesName(1), seriesName(2)], ["A", "12", "8"], ["B", "19", "14"], ["C", "9", "17"]], legend: true, sizePt: 12,
});

const SCAN_STEP = 16;
const MARGIN = 24;
const NUDGE = 24;

const overlap = (a: Bounds, b: Bounds) => Math.max(0, Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x)) * Math.max(0, Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y));

/** What a new object should keep clear of: drawn objects, not empty text boxes nor backdrops covering most of the slide. */
function occupied(deck: DeckDocument, slide: Slide): Bounds[] {
  const drawn = slideElements(deck, slide);
  const area = deck.size.w * deck.size.h;
  return drawn
    .filter((e) => !(e.kind === "text" && isDocEmpty(e.doc)))
    .map((e) => elementBounds(e, drawn))
    .filter((b) => b.w * b.h < 0.6 * area);
}

/** The free place nearest to (cx, cy) for a box of w × h, or the one that covers the least. */
function bestPlace(deck: DeckDocument, taken: readonly Bounds[], at: Bounds): { x: number; y: number; covered: number } {
  const covered = (b: Bounds) => taken.reduce((sum, t) => sum + overlap(b, t), 0);
  const { w, h } = at;
  const cx = at.x + w / 2, cy = at.y + h / 2;
  let best = { x: at.x, y: at.y, covered: covered(at), d: 0 };
  if (best.covered === 0) return best;
  for (let y = MARGIN; y + h <= deck.size.h - MARGIN; y += SCAN_STEP)
    for (let x = MARGIN; x + w <= deck.size.w - MARGIN; x += SCAN_STEP) {
      const c = covered({ x, y, w, h });
      const d = (x + w / 2 - cx) ** 2 + (y + h / 2 - cy) ** 2;
      if (c < best.covered || (c === best.covered && d < best.d)) best = { x, y, covered: c, d };
    }
  return best;
}

/** The smallest share of its size a new chart is drawn at to find a place that hides nothing. */
const CHART_SMALLEST = 0.5;

/**
 * A new box element moved off what the slide already shows: the place nearest to where it was
 * put that covers the least of the other objects (none when there is room); when that is
 * where it already stands on another object's corner, it is offset by 24 pixels, as pasting does.
 * A chart too large for the free room is first made smaller, to half its size at the least, so
 * that it hides nothing when a smaller chart can.
 */
export function inFreeSpace<T extends BoxElement>(deck: DeckDocument, slide: Slide, element: T): T {
  const taken = occupied(deck, slide);
  let placed = element;
  let best = bestPlace(deck, taken, element);
  if (best.covered > 0 && element.kind === "chart")
    for (let scale = 0.9; scale >= CHART_SMALLEST - 1e-9; scale -= 0.1) {
      const w = Math.round(element.w * scale), h = Math.round(element.h * scale);
      const smaller = { ...element, x: element.x + (element.w - w) / 2, y: element.y + (element.h - h) / 2, w, h };
      const place = bestPlace(deck, taken, smaller);
      if (place.covered > 0) continue;
      placed = smaller;
      best = place;
      break;
    }
  let { x, y } = best;
  const { w, h } = placed;
  const same = () => slide.elements.some((e) => e.kind !== "line" && e.x === x && e.y === y);
  while (same() && x + NUDGE + w <= deck.size.w && y + NUDGE + h <= deck.size.h) {
    x += NUDGE;
    y += NUDGE;
  }
  return { ...placed, x, y };
}
