// Values by sheet, then column, then row: arrays instead of keys built from addresses, so a read
// costs two indexings and a large sheet's values take little room.
import { type SheetId, addressOf } from "./address";
import { MAX_COLS } from "./limits";

interface SheetCells<V> {
  /** Rows of each column; a cell without a value holds undefined or is a hole. */
  readonly columns: (V | undefined)[][];
  count: number;
}

export class CellMap<V> {
  private readonly sheets = new Map<SheetId, SheetCells<V>>();
  private count = 0;
  // Reads come in runs on one sheet: its cells are kept at hand.
  private lastId: SheetId | null = null;
  private lastCells: SheetCells<V> | undefined = undefined;

  get size(): number {
    return this.count;
  }

  /** How many cells of one sheet hold a value. */
  sizeOf(sheet: SheetId): number {
    return this.cellsOf(sheet)?.count ?? 0;
  }

  // Reads come in runs on one sheet: its cells are looked up only when the sheet changes.
  get(sheet: SheetId, row: number, col: number): V | undefined {
    const cells = sheet === this.lastId ? this.lastCells : this.cellsOf(sheet);
    return cells?.columns[col]?.[row];
  }

  has(sheet: SheetId, row: number, col: number): boolean {
    const cells = sheet === this.lastId ? this.lastCells : this.cellsOf(sheet);
    return cells?.columns[col]?.[row] !== undefined;
  }

  /** Stores a value (never undefined); answers whether the cell was new. */
  set(sheet: SheetId, row: number, col: number, value: V): boolean {
    let cells = this.cellsOf(sheet);
    if (!cells) {
      cells = { columns: [], count: 0 };
      this.sheets.set(sheet, cells);
      this.lastId = sheet;
      this.lastCells = cells;
    }
    const rows = (cells.columns[col] ??= []);
    const added = rows[row] === undefined;
    rows[row] = value;
    if (added) {
      cells.count++;
      this.count++;
    }
    return added;
  }

  delete(sheet: SheetId, row: number, col: number): boolean {
    const cells = this.cellsOf(sheet);
    const rows = cells?.columns[col];
    if (!rows || rows[row] === undefined) return false;
    rows[row] = undefined;
    cells!.count--;
    this.count--;
    return true;
  }

  clear(): void {
    // The cells in progress are emptied before every computation of a long chain: with none
    // left, the arrays stay for the next one instead of being made again.
    if (this.count === 0) return;
    this.sheets.clear();
    this.count = 0;
    this.lastId = null;
    this.lastCells = undefined;
  }

  /** A copy of a sheet's columns of rows, holes where cells hold no value. */
  copyColumns(sheet: SheetId): (V | undefined)[][] {
    const columns = this.cellsOf(sheet)?.columns ?? [];
    const out: (V | undefined)[][] = new Array(columns.length);
    for (let col = 0; col < columns.length; col++) if (columns[col]) out[col] = columns[col]!.slice();
    return out;
  }

  /** Calls `f` for each cell of a sheet holding a value, column by column. */
  forEachIn(sheet: SheetId, f: (row: number, col: number, value: V) => void): void {
    const cells = this.cellsOf(sheet);
    if (!cells) return;
    cells.columns.forEach((rows, col) =>
      rows.forEach((value, row) => {
        if (value !== undefined) f(row, col, value);
      }),
    );
  }

  /** "{sheet id}!{address}" of every cell holding a value. */
  *keys(): IterableIterator<string> {
    for (const sheet of this.sheets.keys()) {
      const found: string[] = [];
      this.forEachIn(sheet, (row, col) => found.push(`${sheet}!${addressOf(row, col)}`));
      yield* found;
    }
  }

  private cellsOf(sheet: SheetId): SheetCells<V> | undefined {
    if (sheet === this.lastId) return this.lastCells;
    const cells = this.sheets.get(sheet);
    if (cells) {
      this.lastId = sheet;
      this.lastCells = cells;
    }
    return cells;
  }
}

/**
 * A few cells in any order (the cells on the evaluation stack, those met by a search): keyed by
 * position, where the arrays of CellMap would turn sparse.
 */
export class SparseCellMap<V> {
  private readonly sheets = new Map<SheetId, Map<number, V>>();
  private count = 0;

  get size(): number {
    return this.count;
  }

  get(sheet: SheetId, row: number, col: number): V | undefined {
    return this.sheets.get(sheet)?.get(row * MAX_COLS + col);
  }

  has(sheet: SheetId, row: number, col: number): boolean {
    return this.get(sheet, row, col) !== undefined;
  }

  set(sheet: SheetId, row: number, col: number, value: V): void {
    let cells = this.sheets.get(sheet);
    if (!cells) this.sheets.set(sheet, (cells = new Map()));
    const size = cells.size;
    cells.set(row * MAX_COLS + col, value);
    this.count += cells.size - size;
  }

  delete(sheet: SheetId, row: number, col: number): boolean {
    const gone = this.sheets.get(sheet)?.delete(row * MAX_COLS + col) ?? false;
    if (gone) this.count--;
    return gone;
  }

  clear(): void {
    // Emptied maps are left as they are: clearing one allocates its table again.
    if (this.count === 0) return;
    for (const cells of this.sheets.values()) if (cells.size > 0) cells.clear();
    this.count = 0;
  }
}
