// Cells found on no reference loop, in the order they can be computed (each after the cells it
// reads), with the text and class the search read: flat lists that grow in place, where an object
// per cell would leave thousands behind for the collector on each edit down a long chain.
import type { CellClass } from "./classify";
import type { SheetView } from "./context";

export class SettledCells {
  size = 0;
  private sheets: SheetView[] = [];
  private rows = new Int32Array(16);
  private cols = new Int32Array(16);
  private texts: (string | null)[] = [];
  private classes: (CellClass | null)[] = [];

  push(sheet: SheetView, row: number, col: number, text: string | null, cls: CellClass | null): void {
    const i = this.size++;
    if (i === this.rows.length) this.grow();
    this.sheets[i] = sheet;
    this.rows[i] = row;
    this.cols[i] = col;
    this.texts[i] = text;
    this.classes[i] = cls;
  }

  sheet(i: number): SheetView {
    return this.sheets[i]!;
  }

  row(i: number): number {
    return this.rows[i]!;
  }

  col(i: number): number {
    return this.cols[i]!;
  }

  text(i: number): string | null {
    return this.texts[i]!;
  }

  cls(i: number): CellClass | null {
    return this.classes[i]!;
  }

  /** Empties the list, letting go of the sheets and texts it held. */
  clear(): void {
    if (this.size === 0) return;
    this.sheets.fill(null as unknown as SheetView, 0, this.size);
    this.texts.fill(null, 0, this.size);
    this.classes.fill(null, 0, this.size);
    this.size = 0;
  }

  private grow(): void {
    const rows = new Int32Array(this.rows.length * 2);
    rows.set(this.rows);
    this.rows = rows;
    const cols = new Int32Array(this.cols.length * 2);
    cols.set(this.cols);
    this.cols = cols;
  }
}
