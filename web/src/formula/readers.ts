// Which memorised formulas read which cells: a reverse index kept beside the memo, so that an
// edit finds the formulas to recompute without looking at every formula in the memo.
import { type SheetId, parseAddress } from "./address";
import { classifyCell } from "./classify";
import { type EvaluationContext, type SheetView, splitCellKey } from "./context";
import { type ResolvedZone, zoneContains } from "./dependencies";
import { RangeCache } from "./range-cache";
import { sheetView } from "./sheet-cells";
import type { Value } from "./values";
import type { FormulaZones } from "./walk";

/** A memorised formula cell and what it reads. */
export interface Reader {
  readonly key: string;
  readonly sheet: SheetId;
  readonly row: number;
  readonly col: number;
  /** Null when a sheet it names cannot be found: then no edit can be judged. */
  readonly zones: "all" | readonly ResolvedZone[] | null;
  readonly spills: boolean;
  /** Rank in the memo's order, so dependants are taken in the order the memo holds them. */
  readonly seq: number;
}

export interface DependencyReader {
  readonly formulaZones: FormulaZones;
  maySpill(body: string, ctx: EvaluationContext): boolean;
}

/** Rectangles at most this many columns wide are filed under each of their columns. */
const NARROW = 16;

function addTo<K, V>(map: Map<K, Set<V>>, key: K, value: V): void {
  let set = map.get(key);
  if (!set) map.set(key, (set = new Set()));
  set.add(value);
}

function removeFrom<K, V>(map: Map<K, Set<V>>, key: K, value: V): void {
  const set = map.get(key);
  if (set && set.delete(value) && set.size === 0) map.delete(key);
}

export class ReaderIndex {
  private readonly byKey = new Map<string, Reader>();
  private readonly everything = new Set<Reader>();
  private readonly byCell = new Map<string, Set<Reader>>();
  private readonly byColumn = new Map<string, Set<Reader>>();
  private readonly wide = new Map<SheetId, Set<Reader>>();
  private unresolved = 0;
  private seq = 0;

  /** Number of memorised formula cells. */
  get size(): number {
    return this.byKey.size;
  }

  /** Whether some memorised formula names a sheet that cannot be found. */
  get blind(): boolean {
    return this.unresolved > 0;
  }

  has(key: string): boolean {
    return this.byKey.has(key);
  }

  add(reader: Reader): void {
    this.byKey.set(reader.key, reader);
    this.file(reader, addTo);
  }

  remove(key: string): void {
    const reader = this.byKey.get(key);
    if (!reader) return;
    this.byKey.delete(key);
    this.file(reader, removeFrom);
  }

  clear(): void {
    this.byKey.clear();
    this.everything.clear();
    this.byCell.clear();
    this.byColumn.clear();
    this.wide.clear();
    this.unresolved = 0;
  }

  nextSeq(): number {
    return this.seq++;
  }

  /** The memorised formulas that read a cell, in the memo's order. */
  readersOf(sheet: SheetId, row: number, col: number): Reader[] {
    const out: Reader[] = [...this.everything];
    // A formula filed in two places (A1 and A1:A9) must come out once.
    const seen = new Set<Reader>();
    const take = (set: Set<Reader> | undefined) => {
      if (!set) return;
      for (const r of set)
        if (!seen.has(r) && (r.zones as readonly ResolvedZone[]).some((z) => zoneContains(z, sheet, row, col))) {
          seen.add(r);
          out.push(r);
        }
    };
    take(this.byCell.get(`${sheet}!${row}:${col}`));
    take(this.byColumn.get(`${sheet}!${col}`));
    take(this.wide.get(sheet));
    if (out.length > 1) out.sort((a, b) => a.seq - b.seq);
    return out;
  }

  private file(r: Reader, op: <K>(map: Map<K, Set<Reader>>, key: K, value: Reader) => void): void {
    if (r.zones === null) {
      this.unresolved += op === addTo ? 1 : -1;
      return;
    }
    if (r.zones === "all") {
      if (op === addTo) this.everything.add(r);
      else this.everything.delete(r);
      return;
    }
    for (const z of r.zones) {
      if (z.r1 === z.r2 && z.c1 === z.c2) op(this.byCell, `${z.sheet}!${z.r1}:${z.c1}`, r);
      else if (z.c2 - z.c1 < NARROW) for (let c = z.c1; c <= z.c2; c++) op(this.byColumn, `${z.sheet}!${c}`, r);
      else op(this.wide, z.sheet, r);
    }
  }
}

/**
 * The memo's values: a map that notes the keys added since the readers were last brought up to
 * date, and drops a formula from the readers when its value leaves; the values of large ranges
 * go with it.
 */
export class MemoValues extends Map<string, Value> {
  readonly readers = new ReaderIndex();
  readonly ranges = new RangeCache();
  private added: string[] = [];

  override set(key: string, value: Value): this {
    if (!super.has(key)) this.added.push(key);
    return super.set(key, value);
  }

  /** Memorises a literal's value: no formula, so nothing to file among the readers. */
  setLiteral(key: string, value: Value): void {
    super.set(key, value);
  }

  override delete(key: string): boolean {
    this.readers.remove(key);
    return super.delete(key);
  }

  override clear(): void {
    super.clear();
    this.readers.clear();
    this.ranges.clear();
    this.added = [];
  }

  /** Files the formula cells added since the last call, in the order the memo holds them. */
  catchUp(ctx: EvaluationContext, deps: DependencyReader): void {
    // A key removed and added again stands where it was added last.
    const last = new Set<string>();
    for (let i = this.added.length - 1; i >= 0; i--) {
      const key = this.added[i]!;
      if (super.has(key) && !this.readers.has(key)) last.add(key);
    }
    this.added = [];
    for (const key of [...last].reverse()) {
      const { sheet, address } = splitCellKey(key);
      const view: SheetView | null = sheetView(sheet, ctx);
      const p = parseAddress(address)!;
      const seq = this.readers.nextSeq();
      if (!view) {
        this.readers.add({ key, sheet, row: p.row, col: p.col, zones: null, spills: false, seq });
        continue;
      }
      const cls = classifyCell(view.cellText(address));
      if (cls.kind !== "formula") continue;
      const zones = deps.formulaZones(cls.body, view, ctx);
      const spills = zones !== null && deps.maySpill(cls.body, ctx);
      this.readers.add({ key, sheet, row: p.row, col: p.col, zones, spills, seq });
    }
  }
}
