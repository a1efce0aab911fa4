// The selected rectangle of the grid: the active cell and the opposite corner that Shift
// moves; pure, so keyboard moves and the copied block can be tested without the page.
import { shiftFormula } from "../references/rewrite";
import type { CellEdit } from "./session";

export interface CellPos {
  readonly row: number;
  readonly col: number;
}

export interface Selection {
  readonly active: CellPos;
  readonly corner: CellPos;
}

export interface Bounds {
  readonly rows: number;
  readonly cols: number;
}

export const single = (p: CellPos): Selection => ({ active: p, corner: p });

export function rectOf(s: Selection) {
  return {
    r1: Math.min(s.active.row, s.corner.row),
    r2: Math.max(s.active.row, s.corner.row),
    c1: Math.min(s.active.col, s.corner.col),
    c2: Math.max(s.active.col, s.corner.col),
  };
}

const clampPos = (p: CellPos, b: Bounds): CellPos => ({
  row: Math.min(Math.max(p.row, 0), b.rows - 1),
  col: Math.min(Math.max(p.col, 0), b.cols - 1),
});

/** The selection after an arrow move; with `extend` only the corner moves. */
export function moveSelection(s: Selection, dr: number, dc: number, extend: boolean, b: Bounds): Selection {
  if (extend) return { active: s.active, corner: clampPos({ row: s.corner.row + dr, col: s.corner.col + dc }, b) };
  return single(clampPos({ row: s.active.row + dr, col: s.active.col + dc }, b));
}

/** A block of copied cell texts and where it was copied from. */
export interface CopiedBlock {
  readonly origin: CellPos;
  readonly texts: readonly (readonly string[])[];
}

export const blockAsTsv = (b: CopiedBlock) => b.texts.map((row) => row.join("\t")).join("\n");

export function tsvAsTexts(tsv: string): string[][] {
  const lines = tsv.replace(/\r\n?/g, "\n").replace(/\n$/, "").split("\n");
  return lines.map((l) => l.split("\t"));
}

/** The cell edits that paste a block at `at`; formulas copied on the page shift their references. */
export function pasteEdits(block: CopiedBlock, at: CellPos, b: Bounds, shiftFormulas: boolean): CellEdit[] {
  const edits: CellEdit[] = [];
  const dr = at.row - block.origin.row;
  const dc = at.col - block.origin.col;
  block.texts.forEach((rowTexts, i) =>
    rowTexts.forEach((text, j) => {
      const row = at.row + i;
      const col = at.col + j;
      if (row >= b.rows || col >= b.cols) return;
      edits.push({ row, col, text: shiftFormulas ? shiftFormula(text, dr, dc) : text });
    }),
  );
  return edits;
}
