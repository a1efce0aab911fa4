// The positions of a sheet's rows or columns when some have their own size and some are
// hidden (size 0). Only the exceptions are kept, so a sheet of a million rows costs nothing
// more than its sized rows; every position is found by binary search.
export class Axis {
  private readonly indexes: number[];
  /** Sum of (size - default) over the exceptions up to and including each one. */
  private readonly shift: number[];

  constructor(
    readonly count: number,
    readonly defaultSize: number,
    sizes: ReadonlyMap<number, number>,
  ) {
    this.indexes = [...sizes.keys()].filter((i) => i >= 0 && i < count).sort((a, b) => a - b);
    let total = 0;
    this.shift = this.indexes.map((i) => (total += sizes.get(i)! - defaultSize));
    this.sizes = sizes;
  }

  private readonly sizes: ReadonlyMap<number, number>;

  /** The same axis with one index given another size. */
  withSize(i: number, size: number): Axis {
    return new Axis(this.count, this.defaultSize, new Map([...this.sizes, [i, size]]));
  }

  size(i: number): number {
    return this.sizes.get(i) ?? this.defaultSize;
  }

  /** How many exceptions lie before index i. */
  private before(i: number): number {
    let lo = 0;
    let hi = this.indexes.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (this.indexes[mid]! < i) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

  /** Where index i starts. */
  offset(i: number): number {
    const k = this.before(i);
    return i * this.defaultSize + (k === 0 ? 0 : this.shift[k - 1]!);
  }

  get total(): number {
    return this.offset(this.count);
  }

  /** The visible index under a position (clamped to the axis). */
  indexAt(px: number): number {
    let lo = 0;
    let hi = this.count - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (this.offset(mid) <= px) lo = mid;
      else hi = mid - 1;
    }
    while (lo > 0 && this.size(lo) === 0) lo--;
    return lo;
  }

  /** The indexes in [from, to) pixels with a margin, as [first, last]. */
  span(from: number, to: number, margin = 2): [number, number] {
    return [Math.max(0, this.indexAt(from) - margin), Math.min(this.count - 1, this.indexAt(to) + margin)];
  }
}
