// Reference loops, found from the formulas' texts before a cell is computed: every formula cell
// on a loop fails with the loop error, whichever cell is read first and whatever catches errors
// along the loop (IFERROR would otherwise make the values depend on the reading order).
import { type SheetId, addressOf } from "./address";
import { CellMap } from "./cell-map";
import { type CellClass, type FormulaClass, classifyCell } from "./classify";
import type { EvaluationContext, Memo, SheetView } from "./context";
import { type FormulaCellIndex, formulaCellIndex } from "./formula-cells";
import { type Zone, type Zones, zoneSheet } from "./dependencies";
import { formulaCellsIn, sheetIdsByName, sheetView } from "./sheet-cells";
import { SettledCells } from "./settled-cells";
import { errorValue } from "./values";

/** The zones a formula text reads, their sheets as written. */
export type TextZones = (formula: FormulaClass, ctx: EvaluationContext) => Zones;

/**
 * Whether the zones whose values a formula of `sheet` reads are on that sheet and hold no cell of
 * `index` still to settle; told without making its zones.
 */
export type ReadsNoFormula = (formula: FormulaClass, ctx: EvaluationContext, index: FormulaCellIndex, sheet: SheetId) => boolean;

/** Zones of at least this many cells are marked once every formula cell in them is settled. */
const LARGE_ZONE = 256;

const ON_COMPONENT = 1;
const SELF_LOOP = 2;
const LISTED = 4;

function grown(a: Int32Array<ArrayBuffer>, size: number): Int32Array<ArrayBuffer> {
  if (size <= a.length) return a;
  const b = new Int32Array(Math.max(size, a.length * 2));
  b.set(a);
  return b;
}

function grownFlags(a: Uint8Array<ArrayBuffer>, size: number): Uint8Array<ArrayBuffer> {
  if (size <= a.length) return a;
  const b = new Uint8Array(Math.max(size, a.length * 2));
  b.set(a);
  return b;
}

/**
 * The cells one search meets, by number, in flat arrays kept for the next search: a long chain
 * is searched again after each edit, and an object per cell would be garbage each time.
 */
export class LoopSearch {
  private count = 0;
  private readonly sheets: (SheetView | null)[] = [];
  private readonly texts: (string | null)[] = [];
  private readonly classes: (CellClass | null)[] = [];
  private rows = new Int32Array(16);
  private cols = new Int32Array(16);
  private index = new Int32Array(16);
  private low = new Int32Array(16);
  private flags = new Uint8Array(16);
  /** Each cell's successors are edges[nextFrom .. nextTo), listed when it is first entered. */
  private nextFrom = new Int32Array(16);
  private nextTo = new Int32Array(16);
  private nextAt = new Int32Array(16);
  private edges = new Int32Array(64);
  private edgeCount = 0;
  /** The number of each cell met; an entry counts only if that number's cell is the same in this search. */
  private readonly numbers = new CellMap<number>();
  /** The reading path and the component stack, as stacks of cell numbers that keep their room. */
  private path = new Int32Array(16);
  private component = new Int32Array(16);
  private busy = false;
  // The cell whose successors are being listed, for the one callback made for the search's life.
  private ctx: EvaluationContext | null = null;
  private memo: Memo | null = null;
  private readsNone: ReadsNoFormula | null = null;
  private from = 0;
  private listedView: SheetView | null = null;
  private readonly visit = (row: number, col: number): void => this.met(row, col);
  /** Lists of settled cells given back, lent again with their room. */
  private readonly spareLists: SettledCells[] = [];

  /** A list for the cells searches settle: one given back earlier when there is one, never one lent and not given back. */
  lendList(): SettledCells {
    return this.spareLists.pop() ?? new SettledCells();
  }

  giveBack(list: SettledCells): void {
    list.clear();
    if (this.spareLists.length < 2) this.spareLists.push(list);
  }

  /**
   * Settles the formula cells reachable from a cell through cells not computed yet: those on a
   * loop get the loop error in the memo, the others are recorded as loop-free. Strongly connected
   * components (Tarjan), with an explicit stack so a long chain does not exhaust the call stack.
   * Answers how many formulas still to compute the deepest reading path it went down holds, and
   * adds to `finished` the cells found on no loop, each after the cells it reads.
   */
  settle(
    sheet: SheetView,
    row: number,
    col: number,
    ctx: EvaluationContext,
    memo: Memo,
    valueZones: TextZones,
    startClass: CellClass | null,
    finished: SettledCells | null,
    markAlone: boolean,
    readsNone: ReadsNoFormula | null = null,
  ): number {
    // Listing a cell's reads computes nothing, so a search never starts inside another; this is a guard.
    if (this.busy) return new LoopSearch().settle(sheet, row, col, ctx, memo, valueZones, startClass, finished, markAlone, readsNone);
    this.busy = true;
    this.ctx = ctx;
    this.memo = memo;
    this.readsNone = readsNone;
    try {
      this.count = 0;
      this.edgeCount = 0;
      const first = this.add(sheet, row, col);
      this.list(first, valueZones, startClass);
      // Most formulas read no formula that is still to compute: nothing to search. Such a formula
      // is computed right after; marked when asked (a computation after an edit, likely to come
      // again), it is not searched the next time an edit takes its value out.
      if (this.nextTo[first] === this.nextFrom[first]) {
        if (this.flags[first]! & SELF_LOOP) memo.values.set(sheet.id, row, col, this.loopError(first));
        else if (markAlone) memo.loopFree.set(sheet.id, row, col, true);
        return 1;
      }
      this.numbers.set(sheet.id, row, col, first);
      return this.searchComponents(first, valueZones, finished);
    } finally {
      this.release();
    }
  }

  private searchComponents(first: number, valueZones: TextZones, finished: SettledCells | null): number {
    const memo = this.memo!;
    let pathSize = 0;
    let componentSize = 0;
    let counter = 0;
    let deepest = 0;
    const enter = (v: number): void => {
      this.index[v] = this.low[v] = counter++;
      this.flags[v]! |= ON_COMPONENT;
      if (componentSize === this.component.length) this.component = grown(this.component, componentSize + 1);
      if (pathSize === this.path.length) this.path = grown(this.path, pathSize + 1);
      this.component[componentSize++] = v;
      this.path[pathSize++] = v;
      if (pathSize > deepest) deepest = pathSize;
    };
    enter(first);
    while (pathSize > 0) {
      const v = this.path[pathSize - 1]!;
      if (!(this.flags[v]! & LISTED)) this.list(v, valueZones, null);
      if (this.nextFrom[v]! + this.nextAt[v]! < this.nextTo[v]!) {
        const w = this.edges[this.nextFrom[v]! + this.nextAt[v]!++]!;
        if (this.index[w] === -1) enter(w);
        else if (this.flags[w]! & ON_COMPONENT) this.low[v] = Math.min(this.low[v]!, this.index[w]!);
        continue;
      }
      pathSize--;
      if (pathSize > 0) {
        const parent = this.path[pathSize - 1]!;
        this.low[parent] = Math.min(this.low[parent]!, this.low[v]!);
      }
      if (this.low[v] !== this.index[v]) continue;
      // v roots a component: everything above it on the component stack belongs to it.
      const from = this.component.lastIndexOf(v, componentSize - 1);
      const loop = componentSize - from > 1 || (this.flags[v]! & SELF_LOOP) !== 0;
      for (let i = from; i < componentSize; i++) {
        const m = this.component[i]!;
        this.flags[m]! &= ~ON_COMPONENT;
        const sheet = this.sheets[m]!;
        if (loop) memo.values.set(sheet.id, this.rows[m]!, this.cols[m]!, this.loopError(m));
        else {
          memo.loopFree.set(sheet.id, this.rows[m]!, this.cols[m]!, true);
          finished?.push(sheet, this.rows[m]!, this.cols[m]!, this.texts[m]!, this.classes[m]!);
        }
      }
      componentSize = from;
    }
    return deepest;
  }

  /** A new number for a cell, not yet entered. */
  private add(sheet: SheetView, row: number, col: number): number {
    const n = this.count++;
    if (n === this.rows.length) this.grow(n + 1);
    this.sheets[n] = sheet;
    this.texts[n] = null;
    this.classes[n] = null;
    this.rows[n] = row;
    this.cols[n] = col;
    this.index[n] = -1;
    this.low[n] = -1;
    this.flags[n] = 0;
    this.nextAt[n] = 0;
    this.nextFrom[n] = this.nextTo[n] = 0;
    return n;
  }

  private grow(size: number): void {
    this.rows = grown(this.rows, size);
    this.cols = grown(this.cols, size);
    this.index = grown(this.index, size);
    this.low = grown(this.low, size);
    this.nextFrom = grown(this.nextFrom, size);
    this.nextTo = grown(this.nextTo, size);
    this.nextAt = grown(this.nextAt, size);
    this.flags = grownFlags(this.flags, size);
  }

  /** Lists the formula cells still to compute that a cell reads; notes whether it reads itself. */
  private list(v: number, valueZones: TextZones, known: CellClass | null): void {
    this.flags[v]! |= LISTED;
    this.nextFrom[v] = this.nextTo[v] = this.edgeCount;
    const sheet = this.sheets[v]!;
    if (!known) this.texts[v] = sheet.textAt(this.rows[v]!, this.cols[v]!);
    // The sheet's own class of the cell, when it keeps one, is the one its computation takes, with what was learnt of it.
    const cls = (this.classes[v] = known ?? (sheet.classAt ? sheet.classAt(this.rows[v]!, this.cols[v]!) : classifyCell(this.texts[v])));
    if (cls.kind !== "formula") return;
    const ctx = this.ctx!;
    // A table's cells that read only numbers, met by the thousand, need no zones to say they read no formula.
    if (this.readsNone !== null) {
      const index = formulaCellIndex(this.memo!, sheet);
      if (index !== null && this.readsNone(cls, ctx, index, sheet.id)) return;
    }
    const zones = valueZones(cls, ctx);
    // Unknowable reads (INDIRECT, spill references…) are watched while computing instead, as are
    // those of a formula naming a sheet that cannot be found.
    if (zones === "all") return;
    // Resolved as they are read, without a list: a formula is searched again on each computation.
    const home = sheet.id;
    const named = namesSheet(zones);
    const byName = named ? sheetIdsByName(ctx) : null;
    if (named && zones.some((z) => zoneSheet(z, home, byName) === null)) return;
    this.from = v;
    const settledZones = this.memo!.values.settledZones;
    for (const z of zones) {
      const view = sheetView(zoneSheet(z, home, byName)!, ctx);
      if (!view) continue;
      const large = (z.r2 - z.r1 + 1) * (z.c2 - z.c1 + 1) >= LARGE_ZONE;
      const key = large ? `${view.id}!${z.r1}:${z.c1}:${z.r2}:${z.c2}` : "";
      if (large && settledZones.has(key)) continue;
      const edgesBefore = this.edgeCount;
      this.listedView = view;
      formulaCellsIn(view, z, formulaCellIndex(this.memo!, view), this.visit);
      if (large && this.edgeCount === edgesBefore && !(this.flags[v]! & SELF_LOOP)) settledZones.add(key);
    }
    this.listedView = null;
  }

  /** A formula cell read by the cell being listed. */
  private met(row: number, col: number): void {
    const v = this.from;
    const view = this.listedView!;
    if (view.id === this.sheets[v]!.id && row === this.rows[v] && col === this.cols[v]) {
      this.flags[v]! |= SELF_LOOP;
      return;
    }
    if (settled(this.memo!, view.id, row, col)) return;
    let w = this.numbers.get(view.id, row, col);
    if (w === undefined || w >= this.count || this.rows[w] !== row || this.cols[w] !== col || this.sheets[w]!.id !== view.id) {
      w = this.add(view, row, col);
      this.numbers.set(view.id, row, col, w);
    }
    if (this.edgeCount === this.edges.length) this.edges = grown(this.edges, this.edgeCount + 1);
    this.edges[this.edgeCount++] = w;
    this.nextTo[v]!++;
  }

  private loopError(v: number) {
    return errorValue("#REF!", `Circular reference at ${addressOf(this.rows[v]!, this.cols[v]!)}`);
  }

  /** Lets go of the sheets, texts and memo of the search, which the arrays would otherwise keep. */
  private release(): void {
    this.sheets.fill(null, 0, this.count);
    this.texts.fill(null, 0, this.count);
    this.classes.fill(null, 0, this.count);
    this.ctx = null;
    this.memo = null;
    this.readsNone = null;
    this.busy = false;
  }
}

/** Whether a formula cell holds its value or is known to lie on no loop: a search goes no further through it. */
export function settled(memo: Memo, sheet: SheetId, row: number, col: number): boolean {
  return memo.loopFree.has(sheet, row, col) || memo.values.has(sheet, row, col);
}

function namesSheet(zones: readonly Zone[]): boolean {
  for (const z of zones) if (z.sheetName !== null) return true;
  return false;
}

/** Settles the loops reachable from a cell with the memo's search; see `LoopSearch.settle`. */
export function settleLoops(
  sheet: SheetView,
  row: number,
  col: number,
  ctx: EvaluationContext,
  memo: Memo,
  valueZones: TextZones,
  startClass: CellClass | null = null,
  finished: SettledCells | null = null,
  markAlone = false,
  readsNone: ReadsNoFormula | null = null,
): number {
  if (settled(memo, sheet.id, row, col)) return 0;
  return memo.loopSearch.settle(sheet, row, col, ctx, memo, valueZones, startClass, finished, markAlone, readsNone);
}
