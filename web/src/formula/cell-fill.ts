// A sheet's texts read into columns apart from the sheet, then handed to it at once: a large
// sheet can be read in turns while the sheet keeps what it held (and is shown from it).
import { readAddress } from "./address";
import { opensFormula } from "./sheet-cells";

export class CellFill {
  readonly columns: (string | undefined)[][] = [];
  /** The columns that hold a text that may be a formula. */
  readonly formulaColumns: boolean[] = [];
  count = 0;
  rows = 0;
  cols = 0;
  private readonly p = { row: 0, col: 0 };

  /** Adds one cell's text; an empty text is no cell, a later text of an address wins. */
  put(address: string, text: string): void {
    const p = this.p;
    if (!readAddress(address, p)) throw new Error(`not a cell address: ${address}`);
    if (text === "") return;
    const column = (this.columns[p.col] ??= []);
    if (column[p.row] === undefined) this.count++;
    column[p.row] = text;
    if (opensFormula(text)) this.formulaColumns[p.col] = true;
    if (p.row >= this.rows) this.rows = p.row + 1;
    if (p.col >= this.cols) this.cols = p.col + 1;
  }

  /** Adds every cell given. */
  putAll(cells: Iterable<readonly [string, string]>): this {
    // By index where it can: until the loop is compiled, an iterator would make an object for
    // each cell (hundreds of thousands in a large sheet).
    if (Array.isArray(cells)) {
      const list = cells as readonly (readonly [string, string])[];
      for (let i = 0; i < list.length; i++) this.put(list[i]![0], list[i]![1]);
    } else for (const cell of cells) this.put(cell[0], cell[1]);
    return this;
  }
}

/** How many cells are read between two looks at the clock. */
const CELLS_PER_LOOK = 2048;

/**
 * Reads every cell given into a fill, in turns of about `turnMs` of the thread each, awaiting
 * `pause` between two turns so that the page answers meanwhile.
 */
export async function fillInTurns(
  cells: Iterable<readonly [string, string]>,
  pause: () => Promise<void>,
  turnMs: number,
  now: () => number = () => performance.now(),
): Promise<CellFill> {
  const fill = new CellFill();
  const list = Array.isArray(cells) ? (cells as readonly (readonly [string, string])[]) : null;
  const iterator = list ? null : cells[Symbol.iterator]();
  let index = 0;
  for (;;) {
    const until = now() + turnMs;
    do {
      if (list) {
        const end = Math.min(list.length, index + CELLS_PER_LOOK);
        for (; index < end; index++) fill.put(list[index]![0], list[index]![1]);
        if (index >= list.length) return fill;
      } else {
        for (let n = 0; n < CELLS_PER_LOOK; n++) {
          const next = iterator!.next();
          if (next.done) return fill;
          fill.put(next.value[0], next.value[1]);
        }
      }
    } while (now() < until);
    await pause();
  }
}
