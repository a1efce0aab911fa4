// Cut-and-paste or drag of a block of cells, and fill down or right: the cell edits each
// makes. A moved or filled formula shifts its relative references; every other formula of
// the workbook that points into a moved block follows it.
import { addressOf } from "../../../formula";
import { rewriteForMove, shiftFormula } from "../references/rewrite";
import type { Rect } from "../settings/documents";

export interface SheetTexts {
  readonly id: string;
  readonly name: string;
  /** The cell texts of the sheet by address. */
  readonly texts: ReadonlyMap<string, string>;
}

export interface SheetEdit {
  readonly sheetId: string;
  readonly row: number;
  readonly col: number;
  readonly text: string;
}

const A1 = /^([A-Z]+)(\d+)$/;
const colOf = (letters: string) => [...letters].reduce((n, ch) => n * 26 + ch.charCodeAt(0) - 64, 0) - 1;

function position(address: string): { row: number; col: number } {
  const m = A1.exec(address)!;
  return { row: Number(m[2]) - 1, col: colOf(m[1]!) };
}

const inRect = (r: Rect, row: number, col: number) => row >= r.r1 && row <= r.r2 && col >= r.c1 && col <= r.c2;

/** The edits that move `block` of sheet `sheetId` so that its top-left cell lands on `to`. */
export function moveEdits(sheets: readonly SheetTexts[], sheetId: string, block: Rect, to: { row: number; col: number }, bounds: { rows: number; cols: number }): SheetEdit[] {
  const dr = to.row - block.r1;
  const dc = to.col - block.c1;
  const sheet = sheets.find((s) => s.id === sheetId);
  if (!sheet || (dr === 0 && dc === 0)) return [];
  const dest: Rect = { r1: block.r1 + dr, r2: block.r2 + dr, c1: block.c1 + dc, c2: block.c2 + dc };
  const out = new Map<string, SheetEdit>();
  const put = (e: SheetEdit) => out.set(`${e.sheetId}|${e.row},${e.col}`, e);
  // The block's cells are cleared, then written at their new place.
  for (let row = block.r1; row <= block.r2; row++)
    for (let col = block.c1; col <= block.c2; col++) if (sheet.texts.has(addressOf(row, col))) put({ sheetId, row, col, text: "" });
  for (let row = dest.r1; row <= dest.r2; row++)
    for (let col = dest.c1; col <= dest.c2; col++) if (!inRect(block, row, col) && sheet.texts.has(addressOf(row, col))) put({ sheetId, row, col, text: "" });
  for (let row = block.r1; row <= block.r2; row++)
    for (let col = block.c1; col <= block.c2; col++) {
      const text = sheet.texts.get(addressOf(row, col));
      if (text === undefined || row + dr >= bounds.rows || col + dc >= bounds.cols) continue;
      put({ sheetId, row: row + dr, col: col + dc, text: shiftFormula(text, dr, dc) });
    }
  // Formulas elsewhere that read the block follow it.
  for (const s of sheets)
    for (const [address, text] of s.texts) {
      const { row, col } = position(address);
      if (s.id === sheetId && (inRect(block, row, col) || inRect(dest, row, col))) continue;
      const next = rewriteForMove(text, s.name, sheet.name, block, dr, dc);
      if (next !== text) put({ sheetId: s.id, row, col, text: next });
    }
  return [...out.values()];
}

/** The edits that fill `target` from its first row (down) or first column (right) of `source`. */
export function fillEdits(texts: ReadonlyMap<string, string>, source: Rect, target: Rect): { row: number; col: number; text: string }[] {
  const out: { row: number; col: number; text: string }[] = [];
  const h = source.r2 - source.r1 + 1;
  const w = source.c2 - source.c1 + 1;
  for (let row = target.r1; row <= target.r2; row++)
    for (let col = target.c1; col <= target.c2; col++) {
      if (inRect(source, row, col)) continue;
      const sr = source.r1 + ((((row - source.r1) % h) + h) % h);
      const sc = source.c1 + ((((col - source.c1) % w) + w) % w);
      const text = texts.get(addressOf(sr, sc)) ?? "";
      out.push({ row, col, text: shiftFormula(text, row - sr, col - sc) });
    }
  return out;
}
