// Text pasted onto a slide: tab-separated rows become a table, anything else a text box.
import { newId } from "../model/ids";
import { docOfLines } from "../model/text";
import type { DeckSize, TableElement, TextElement } from "../model/types";

export const PASTED_TEXT_LIMIT = 20_000;
const MAX_ROWS = 40;
const MAX_COLS = 12;

/** Rows of cells from tab-separated text; double quotes enclose a cell, two of them stand for one. */
export function parseTabbed(text: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [], cell = "", quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') (cell += '"'), i++;
      else if (c === '"') quoted = false;
      else cell += c;
    } else if (c === '"' && cell === "") quoted = true;
    else if (c === "\t") row.push(cell), (cell = "");
    else if (c === "\n") row.push(cell), rows.push(row), (row = []), (cell = "");
    else cell += c;
  }
  row.push(cell);
  rows.push(row);
  return rows;
}

export type PastedText = { kind: "table"; element: TableElement; truncated: boolean } | { kind: "text"; element: TextElement } | { kind: "nothing" };

export function elementFromPastedText(raw: string, size: DeckSize, layerId: string): PastedText {
  const lines = raw.replace(/\r\n?/g, "\n").split("\n");
  while (lines.length && lines[lines.length - 1].trim() === "") lines.pop();
  const text = lines.join("\n");
  if (text.trim() === "") return { kind: "nothing" };
  if (text.includes("\t")) {
    const rows = parseTabbed(text);
    if (rows.some((r) => r.length > 1)) {
      const kept = rows.slice(0, MAX_ROWS).map((r) => r.slice(0, MAX_COLS).map((c) => c.slice(0, 2000)));
      const cols = Math.max(...kept.map((r) => r.length));
      const cells = kept.map((r) => Array.from({ length: cols }, (_, i) => r[i] ?? ""));
      const truncated = rows.length > MAX_ROWS || rows.some((r) => r.length > MAX_COLS);
      const w = 0.7 * size.w;
      const h = Math.min(0.6 * size.h, Math.max(60, 44 * cells.length));
      const element: TableElement = {
        id: newId("e"), layerId, kind: "table", x: (size.w - w) / 2, y: (size.h - h) / 2, w, h, cells, header: true, banded: true, sizePt: cells.length > 9 ? 11 : 14,
      };
      return { kind: "table", element, truncated };
    }
  }
  const w = 0.6 * size.w;
  const element: TextElement = { id: newId("e"), layerId, kind: "text", x: (size.w - w) / 2, y: 0.4 * size.h - 60, w, h: 120, doc: docOfLines(text.slice(0, PASTED_TEXT_LIMIT)) };
  return { kind: "text", element };
}
