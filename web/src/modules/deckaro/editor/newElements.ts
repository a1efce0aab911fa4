// The elements the toolbar inserts, centred on the slide.
import { emptyDoc } from "../model/layouts";
import { newId } from "../model/ids";
import type { ChartElement, DeckDocument, ShapeElement, ShapeKind, TableElement, TextElement } from "../model/types";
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
