// Moving between the cells of a table under editing, and the cells it hands back when it closes.
import { normalizeCells } from "../model/normalize";

export interface CellAt {
  readonly row: number;
  readonly col: number;
}

/** Tab goes to the next cell in reading order, Shift+Tab to the previous one, Enter to the cell below. */
export type CellStep = "next" | "previous" | "below";

/** The cell a step reaches in a grid of `rows` x `cols`, or nothing when it would leave the grid. */
export function cellStep(rows: number, cols: number, at: CellAt, step: CellStep): CellAt | null {
  const index = at.row * cols + at.col;
  if (step === "below") return at.row + 1 < rows ? { row: at.row + 1, col: at.col } : null;
  const target = step === "next" ? index + 1 : index - 1;
  if (target < 0 || target >= rows * cols) return null;
  return { row: Math.floor(target / cols), col: target % cols };
}

/**
 * The cells typed in the grid, each without the line break a text area may leave at its end,
 * normalised; nothing when they equal the stored cells, so that closing an untouched grid
 * records no change.
 */
export function editedCells(stored: readonly (readonly string[])[], typed: readonly (readonly string[])[]): string[][] | null {
  const cells = normalizeCells(typed.map((row) => row.map((text) => text.replace(/\r\n?/g, "\n").replace(/\n$/, ""))));
  const same = cells.length === stored.length && cells.every((row, r) => row.length === stored[r].length && row.every((text, c) => text === stored[r][c]));
  return same ? null : cells;
}
