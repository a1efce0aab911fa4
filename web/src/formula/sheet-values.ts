// The values of a sheet read whole, by column then row as the memo holds them: a large sheet's
// values are copied column by column instead of being filed one by one under address keys, which
// cost more than computing what an edit changed.
import { type CellAddress, addressOf, parseAddress } from "./address";
import type { Value } from "./values";

export class SheetValues implements ReadonlyMap<CellAddress, Value> {
  /** Rows of each column; a cell without a value holds undefined or is a hole. */
  private readonly columns: (Value | undefined)[][];
  private count: number;

  /** Takes the columns as they are: the caller hands over arrays that nothing else changes. */
  constructor(columns: (Value | undefined)[][] = [], count = 0) {
    this.columns = columns;
    this.count = count;
  }

  get size(): number {
    return this.count;
  }

  get [Symbol.toStringTag](): string {
    return "SheetValues";
  }

  /** Records a cell's value while the values are gathered. */
  set(row: number, col: number, value: Value): void {
    const rows = (this.columns[col] ??= []);
    if (rows[row] === undefined) this.count++;
    rows[row] = value;
  }

  get(address: CellAddress): Value | undefined {
    const p = parseAddress(address);
    // Keys are written as the sheet writes them ("B7"): "b7" or "$B$7" is no key, as in a map.
    if (!p || addressOf(p.row, p.col) !== address) return undefined;
    return this.columns[p.col]?.[p.row];
  }

  has(address: CellAddress): boolean {
    return this.get(address) !== undefined;
  }

  forEach(f: (value: Value, address: CellAddress, map: ReadonlyMap<CellAddress, Value>) => void, thisArg?: unknown): void {
    for (const [address, value] of this.entries()) f.call(thisArg, value, address, this);
  }

  *entries(): MapIterator<[CellAddress, Value]> {
    const columns = this.columns;
    for (let col = 0; col < columns.length; col++) {
      const rows = columns[col];
      if (!rows) continue;
      for (let row = 0; row < rows.length; row++) {
        const value = rows[row];
        if (value !== undefined) yield [addressOf(row, col), value];
      }
    }
  }

  *keys(): MapIterator<CellAddress> {
    for (const [address] of this.entries()) yield address;
  }

  *values(): MapIterator<Value> {
    for (const [, value] of this.entries()) yield value;
  }

  [Symbol.iterator](): MapIterator<[CellAddress, Value]> {
    return this.entries();
  }
}
