// Values by sheet then address. Addresses come from the shared address strings, whose hashes are
// computed once, so a read finds its cell without building a key.
import type { CellAddress, SheetId } from "./address";

export class CellMap<V> {
  private readonly sheets = new Map<SheetId, Map<CellAddress, V>>();
  private count = 0;

  get size(): number {
    return this.count;
  }

  /** The cells of one sheet; undefined when none is held. */
  sheet(sheet: SheetId): ReadonlyMap<CellAddress, V> | undefined {
    return this.sheets.get(sheet);
  }

  get(sheet: SheetId, address: CellAddress): V | undefined {
    return this.sheets.get(sheet)?.get(address);
  }

  has(sheet: SheetId, address: CellAddress): boolean {
    return this.sheets.get(sheet)?.has(address) ?? false;
  }

  /** Stores a value; answers whether the cell was new. */
  set(sheet: SheetId, address: CellAddress, value: V): boolean {
    let cells = this.sheets.get(sheet);
    if (!cells) this.sheets.set(sheet, (cells = new Map()));
    const size = cells.size;
    cells.set(address, value);
    if (cells.size === size) return false;
    this.count++;
    return true;
  }

  delete(sheet: SheetId, address: CellAddress): boolean {
    const cells = this.sheets.get(sheet);
    if (!cells || !cells.delete(address)) return false;
    this.count--;
    return true;
  }

  clear(): void {
    this.sheets.clear();
    this.count = 0;
  }

  /** "{sheet id}!{address}" of every cell held, sheet by sheet. */
  *keys(): IterableIterator<string> {
    for (const [sheet, cells] of this.sheets) for (const address of cells.keys()) yield `${sheet}!${address}`;
  }
}
