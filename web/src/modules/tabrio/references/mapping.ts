// Where a row or column index, or a span of them, lands after rows or columns are inserted
// or deleted; null when the band that was deleted swallowed it.

/** The change the back end applies to one sheet. */
export interface StructuralChange {
  readonly axis: "row" | "col";
  readonly mode: "insert" | "delete";
  readonly index: number;
  readonly count: number;
}

export function mapIndex(c: StructuralChange, i: number): number | null {
  if (i < c.index) return i;
  if (c.mode === "insert") return i + c.count;
  if (i < c.index + c.count) return null;
  return i - c.count;
}

export function mapInterval(c: StructuralChange, lo: number, hi: number): { lo: number; hi: number } | null {
  if (c.mode === "insert") return { lo: mapIndex(c, lo)!, hi: mapIndex(c, hi)! };
  const b1 = c.index;
  const b2 = c.index + c.count - 1;
  if (b1 <= lo && hi <= b2) return null;
  const newLo = lo < b1 ? lo : lo <= b2 ? b1 : lo - c.count;
  const newHi = hi < b1 ? hi : hi <= b2 ? b1 - 1 : hi - c.count;
  return { lo: newLo, hi: newHi };
}

/** The same change with insert and delete swapped. */
export const inverseChange = (c: StructuralChange): StructuralChange => ({ ...c, mode: c.mode === "insert" ? "delete" : "insert" });
