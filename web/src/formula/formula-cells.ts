// Where the formula cells of a sheet are, by column with sorted rows, so the cells that a zone
// reads can be listed without visiting every cell of the zone or of the sheet.
import { classifyCell } from "./classify";
import type { Memo, SheetView } from "./context";
import { eachFormulaText } from "./sheet-cells";

export function isFormulaText(text: string | null | undefined): boolean {
  if (!text) return false;
  const first = text.charCodeAt(0);
  // Only "=", "+" and "-" can open a formula, "=" always does; the classification settles "-3 ± 1".
  return first === 61 || ((first === 43 || first === 45) && classifyCell(text).kind === "formula");
}

/** First index of a sorted list whose value is at least `x`. */
function lowerBound(list: readonly number[], x: number): number {
  let lo = 0;
  let hi = list.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (list[mid]! < x) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

export class FormulaCellIndex {
  /** The sorted rows of each column's formula cells, by column. */
  private readonly rowsByColumn: (number[] | undefined)[] = [];
  /** The columns that hold a formula, sorted: a wide zone looks only at those. */
  private readonly columns: number[] = [];

  constructor(view: SheetView) {
    let sorted = true;
    eachFormulaText(view, (row, col, text) => {
      if (!isFormulaText(text)) return;
      const rows = this.rowsOf(col);
      if (rows.length > 0 && rows[rows.length - 1]! > row) sorted = false;
      rows.push(row);
    });
    if (!sorted) for (const col of this.columns) this.rowsByColumn[col]!.sort((a, b) => a - b);
  }

  private rowsOf(col: number): number[] {
    let rows = this.rowsByColumn[col];
    if (!rows) {
      this.rowsByColumn[col] = rows = [];
      this.columns.splice(lowerBound(this.columns, col), 0, col);
    }
    return rows;
  }

  /** Records the new text of a cell. */
  update(row: number, col: number, text: string | null): void {
    const rows = this.rowsByColumn[col];
    const i = rows ? lowerBound(rows, row) : 0;
    const present = rows !== undefined && rows[i] === row;
    const formula = isFormulaText(text);
    if (formula && !present) this.rowsOf(col).splice(i, 0, row);
    else if (!formula && present) rows!.splice(i, 1);
  }

  /** Calls `f` for each formula cell of the rectangle, column by column. */
  forEachIn(r1: number, c1: number, r2: number, c2: number, f: (row: number, col: number) => void): void {
    const columns = this.columns;
    if (c2 - c1 + 1 > columns.length) {
      for (let i = lowerBound(columns, c1); i < columns.length && columns[i]! <= c2; i++) this.rowsIn(this.rowsByColumn[columns[i]!]!, columns[i]!, r1, r2, f);
      return;
    }
    for (let col = c1; col <= c2; col++) {
      const rows = this.rowsByColumn[col];
      if (rows) this.rowsIn(rows, col, r1, r2, f);
    }
  }

  /** Whether the rectangle holds a formula cell. */
  anyIn(r1: number, c1: number, r2: number, c2: number): boolean {
    // Mostly one cell, in a column of no formula.
    if (c1 === c2 && this.rowsByColumn[c1] === undefined) return false;
    const columns = this.columns;
    for (let i = lowerBound(columns, c1); i < columns.length && columns[i]! <= c2; i++) {
      const rows = this.rowsByColumn[columns[i]!]!;
      const at = lowerBound(rows, r1);
      if (at < rows.length && rows[at]! <= r2) return true;
    }
    return false;
  }

  private rowsIn(rows: readonly number[], col: number, r1: number, r2: number, f: (row: number, col: number) => void): void {
    for (let i = lowerBound(rows, r1); i < rows.length && rows[i]! <= r2; i++) f(rows[i]!, col);
  }
}

/** The memo's index of a sheet's formula cells, built on first need; null when the sheet cannot list its cells. */
export function formulaCellIndex(memo: Memo, view: SheetView): FormulaCellIndex | null {
  if (!view.listCells) return null;
  let index = memo.formulaCells.get(view.id);
  if (!index) memo.formulaCells.set(view.id, (index = new FormulaCellIndex(view)));
  return index;
}
