// Formula cells taken out of the memo by edits, in an order they can be computed in, and the
// stacks of the walk that lists them. An edit down a long chain lists thousands of cells: the
// lists keep their room from one edit to the next, where emptying an array gives it up.
import type { SheetId } from "./address";

/** A cell by sheet id, row and column (0-based). */
export interface DroppedCell {
  readonly sheet: SheetId;
  readonly row: number;
  readonly col: number;
}

/** A list of cells that keeps its room; `size` first entries are the list. */
export class CellList {
  size = 0;
  /** Entries before it are done with: a list worked through in parts goes on from there. */
  first = 0;
  private readonly cells: (DroppedCell | null)[] = [];

  push(cell: DroppedCell): void {
    this.cells[this.size++] = cell;
  }

  at(i: number): DroppedCell {
    return this.cells[i]!;
  }

  pop(): DroppedCell {
    const cell = this.cells[--this.size]!;
    this.cells[this.size] = null;
    return cell;
  }

  /** Empties the list, letting go of the cells it held. */
  clear(): void {
    this.first = 0;
    if (this.size === 0) return;
    this.cells.fill(null, 0, this.size);
    this.size = 0;
  }
}

/** What the walk does with an entry of its stack. */
export const ENTER_IF_HELD = 0;
export const ENTER = 1;
export const LEAVE = 2;

/** The walk's stack of cells with what to do with each, and the cells in the order it leaves them. */
export class DropWalk {
  readonly stack = new CellList();
  private what = new Uint8Array(64);
  readonly left = new CellList();

  push(cell: DroppedCell, what: number): void {
    const i = this.stack.size;
    if (i === this.what.length) {
      const grown = new Uint8Array(i * 2);
      grown.set(this.what);
      this.what = grown;
    }
    this.what[i] = what;
    this.stack.push(cell);
  }

  /** What to do with the top entry; `stack.pop()` then takes its cell. */
  topWhat(): number {
    return this.what[this.stack.size - 1]!;
  }

  clear(): void {
    this.stack.clear();
    this.left.clear();
  }
}
