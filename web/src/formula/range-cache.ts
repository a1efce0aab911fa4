// Values of large ranges kept between reads until a cell inside them changes, so that a table
// read by thousands of formulas is read once (and a lookup index over it can be kept too).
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

interface Entry extends RangeKey {
  readonly id: string;
  readonly value: ArrayValue;
}

function idOf(r: RangeKey): string {
  return `${r.sheet}!${r.row}:${r.col}:${r.rows}:${r.cols}`;
}

export class RangeCache {
  private readonly entries = new Map<string, Entry>();
  /** Entries by "{sheet}!{column}", and wide ones by "{sheet}!wide". */
  private readonly byPlace = new Map<string, Set<Entry>>();
  private kept = 0;

  get(r: RangeKey): ArrayValue | undefined {
    if (r.rows * r.cols < MIN_CELLS) return undefined;
    return this.entries.get(idOf(r))?.value;
  }

  put(r: RangeKey, value: ArrayValue): void {
    const cells = r.rows * r.cols;
    if (cells < MIN_CELLS) return;
    if (this.kept + cells > MAX_KEPT) this.clear();
    if (cells > MAX_KEPT) return;
    const entry: Entry = { sheet: r.sheet, row: r.row, col: r.col, rows: r.rows, cols: r.cols, id: idOf(r), value };
    if (this.entries.has(entry.id)) return;
    this.entries.set(entry.id, entry);
    this.kept += cells;
    for (const place of this.places(entry)) {
      let set = this.byPlace.get(place);
      if (!set) this.byPlace.set(place, (set = new Set()));
      set.add(entry);
    }
  }

  /** Forgets every range holding the cell. */
  dropContaining(sheet: SheetId, row: number, col: number): void {
    if (this.entries.size === 0) return;
    const hit: Entry[] = [];
    for (const set of [this.byPlace.get(`${sheet}!${col}`), this.byPlace.get(`${sheet}!wide`)])
      if (set) for (const e of set) if (row >= e.row && row < e.row + e.rows && col >= e.col && col < e.col + e.cols) hit.push(e);
    for (const e of hit) this.drop(e);
  }

  clear(): void {
    this.entries.clear();
    this.byPlace.clear();
    this.kept = 0;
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
