// Values of large ranges kept between reads, so that a table read by thousands of formulas is read
// once (and a lookup index over it can be kept too). A change inside a range is noted, and the
// next read takes only the changed cells again.
import type { SheetId } from "./address";
import type { ArrayValue } from "./values";

/** Smaller ranges are read again each time: keeping them would cost more than reading them. */
const MIN_CELLS = 64;
/** Elements kept in all; past it the cache is emptied, as the engine's other caches are. */
const MAX_KEPT = 2_097_152;
/** Ranges at most this many columns wide are filed under each of their columns. */
const NARROW = 16;

export interface RangeKey {
  readonly sheet: SheetId;
  readonly row: number;
  readonly col: number;
  readonly rows: number;
  readonly cols: number;
}

/** Kept values and the cells changed since, as row, column pairs. */
export interface KeptRange {
  readonly value: ArrayValue;
  readonly changed: readonly number[];
}

interface Entry extends RangeKey, KeptRange {
  readonly id: string;
  value: ArrayValue;
  changed: number[];
}

/** Past this share of changed cells, reading the range again costs less than patching it. */
const MAX_CHANGED_SHARE = 1 / 16;

function idOf(r: RangeKey): string {
  return `${r.sheet}!${r.row}:${r.col}:${r.rows}:${r.cols}`;
}

/** Sums kept in all; past it they are let go, as the kept values are. */
const MAX_SUMS = 1_048_576;

/** A kept sum's range within its column is `top * SPAN + rows`: one number, where a key of text would be made for each read. */
const SPAN = 2 ** 21;

export class RangeCache {
  private readonly entries = new Map<string, Entry>();
  /**
   * SUMs of single-column ranges, so that a running total (each row summing from a fixed top
   * down to itself) costs one cell a row: the sum one row shorter plus the new cell. By sheet,
   * then column, then range within the column (see SPAN).
   */
  private readonly sums = new Map<SheetId, Map<number, Map<number, number>>>();
  private sumCount = 0;
  /** Entries by "{sheet}!{column}", and wide ones by "{sheet}!wide". */
  private readonly byPlace = new Map<string, Set<Entry>>();
  private kept = 0;

  get(r: RangeKey): KeptRange | undefined {
    if (r.rows * r.cols < MIN_CELLS) return undefined;
    return this.entries.get(idOf(r));
  }

  /** The values of a range with its changed cells read again. */
  refresh(r: RangeKey, value: ArrayValue): void {
    const entry = this.entries.get(idOf(r));
    if (!entry) return;
    entry.value = value;
    entry.changed = [];
  }

  forget(r: RangeKey): void {
    const entry = this.entries.get(idOf(r));
    if (entry) this.drop(entry);
  }

  put(r: RangeKey, value: ArrayValue): void {
    const cells = r.rows * r.cols;
    if (cells < MIN_CELLS) return;
    if (this.kept + cells > MAX_KEPT) this.clear();
    if (cells > MAX_KEPT) return;
    const entry: Entry = { sheet: r.sheet, row: r.row, col: r.col, rows: r.rows, cols: r.cols, id: idOf(r), value, changed: [] };
    if (this.entries.has(entry.id)) return;
    this.entries.set(entry.id, entry);
    this.kept += cells;
    for (const place of this.places(entry)) {
      let set = this.byPlace.get(place);
      if (!set) this.byPlace.set(place, (set = new Set()));
      set.add(entry);
    }
  }

  /** The kept sum of the `rows` cells of column `col` from row `row` down. */
  sumOf(sheet: SheetId, row: number, col: number, rows: number): number | undefined {
    return this.sums.get(sheet)?.get(col)?.get(row * SPAN + rows);
  }

  putSum(sheet: SheetId, row: number, col: number, rows: number, sum: number): void {
    const id = row * SPAN + rows;
    let columns = this.sums.get(sheet);
    let column = columns?.get(col);
    if (column?.has(id)) return;
    if (this.sumCount >= MAX_SUMS) {
      this.clearSums();
      columns = column = undefined;
    }
    if (!columns) this.sums.set(sheet, (columns = new Map()));
    if (!column) columns.set(col, (column = new Map()));
    column.set(id, sum);
    this.sumCount++;
  }

  /** Notes a change in every range holding the cell; a range changed in many cells is forgotten. */
  changeInside(sheet: SheetId, row: number, col: number): void {
    if (this.sumCount > 0) this.dropSumsHolding(sheet, row, col);
    if (this.entries.size === 0) return;
    const tooMany: Entry[] = [];
    for (const set of [this.byPlace.get(`${sheet}!${col}`), this.byPlace.get(`${sheet}!wide`)])
      if (set)
        for (const e of set) {
          if (row < e.row || row >= e.row + e.rows || col < e.col || col >= e.col + e.cols) continue;
          e.changed.push(row, col);
          if (e.changed.length / 2 > e.rows * e.cols * MAX_CHANGED_SHARE) tooMany.push(e);
        }
    for (const e of tooMany) this.drop(e);
  }

  clear(): void {
    this.entries.clear();
    this.byPlace.clear();
    this.kept = 0;
    this.clearSums();
  }

  private clearSums(): void {
    this.sums.clear();
    this.sumCount = 0;
  }

  private dropSumsHolding(sheet: SheetId, row: number, col: number): void {
    const columns = this.sums.get(sheet);
    const column = columns?.get(col);
    if (!column) return;
    for (const id of column.keys()) {
      const top = Math.floor(id / SPAN);
      if (row >= top && row < top + (id - top * SPAN)) {
        column.delete(id);
        this.sumCount--;
      }
    }
    if (column.size === 0) columns!.delete(col);
  }

  private drop(e: Entry): void {
    if (!this.entries.delete(e.id)) return;
    this.kept -= e.rows * e.cols;
    for (const place of this.places(e)) {
      const set = this.byPlace.get(place)!;
      set.delete(e);
      if (set.size === 0) this.byPlace.delete(place);
    }
  }

  private places(e: Entry): string[] {
    if (e.cols > NARROW) return [`${e.sheet}!wide`];
    const out: string[] = [];
    for (let c = e.col; c < e.col + e.cols; c++) out.push(`${e.sheet}!${c}`);
    return out;
  }
}
