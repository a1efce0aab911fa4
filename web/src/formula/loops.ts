// Reference loops, found from the formulas' texts before a cell is computed: every formula cell
// on a loop fails with the loop error, whichever cell is read first and whatever catches errors
// along the loop (IFERROR would otherwise make the values depend on the reading order).
import { type CellAddress, type SheetId, addressOf } from "./address";
import { CellMap } from "./cell-map";
import { type CellClass, type FormulaClass, classifyCell } from "./classify";
import type { EvaluationContext, Memo, SheetView } from "./context";
import { formulaCellIndex } from "./formula-cells";
import { type Zone, type Zones, zoneSheet } from "./dependencies";
import { formulaCellsIn, sheetIdsByName, sheetView } from "./sheet-cells";
import { errorValue } from "./values";
import type { WalkRoot } from "./walk";

/** The zones a formula text reads, their sheets as written. */
export type TextZones = (formula: FormulaClass, ctx: EvaluationContext) => Zones;

interface Vertex {
  readonly sheet: SheetView;
  readonly address: CellAddress;
  readonly row: number;
  readonly col: number;
  index: number;
  low: number;
  onComponent: boolean;
  selfLoop: boolean;
  /** Successors, listed when the vertex is first entered. */
  next: readonly Vertex[] | null;
  nextAt: number;
  text: string | null;
  cls: CellClass | null;
}

/** A cell found on no loop, with its text and class when the search read them. */
export interface SettledCell extends WalkRoot {
  readonly text: string | null;
  readonly cls: CellClass | null;
}

function vertex(sheet: SheetView, address: CellAddress, row: number, col: number): Vertex {
  return { sheet, address, row, col, index: -1, low: -1, onComponent: false, selfLoop: false, next: null, nextAt: 0, text: null, cls: null };
}

interface Search {
  readonly ctx: EvaluationContext;
  readonly memo: Memo;
  readonly valueZones: TextZones;
  /** Set up only when the first cell reads a formula still to compute, as few do. */
  seen: CellMap<Vertex> | null;
}

function settled(memo: Memo, sheet: SheetId, row: number, col: number): boolean {
  return memo.loopFree.has(sheet, row, col) || memo.values.has(sheet, row, col);
}

function loopError(v: Vertex) {
  return errorValue("#REF!", `Circular reference at ${v.address}`);
}

/** What most formulas read: no formula still to compute. Never written to. */
const NONE: readonly Vertex[] = [];

function namesSheet(zones: readonly Zone[]): boolean {
  for (const z of zones) if (z.sheetName !== null) return true;
  return false;
}

/** The formula cells still to compute that a vertex reads; notes whether it reads itself. */
function successors(search: Search, v: Vertex, known: CellClass | null = null): readonly Vertex[] {
  if (!known) v.text = v.sheet.cellText(v.address);
  const cls = (v.cls = known ?? classifyCell(v.text));
  if (cls.kind !== "formula") return NONE;
  const ctx = search.ctx;
  const zones = search.valueZones(cls, ctx);
  // Unknowable reads (INDIRECT, spill references…) are watched while computing instead, as are
  // those of a formula naming a sheet that cannot be found.
  if (zones === "all") return NONE;
  // Resolved as they are read, without a list: a formula is searched again on each computation.
  const home = v.sheet.id;
  const named = namesSheet(zones);
  const byName = named ? sheetIdsByName(ctx) : null;
  if (named && zones.some((z) => zoneSheet(z, home, byName) === null)) return NONE;
  const memo = search.memo;
  let out: Vertex[] | null = null;
  for (const z of zones) {
    const view = sheetView(zoneSheet(z, home, byName)!, ctx);
    if (!view) continue;
    formulaCellsIn(view, z, formulaCellIndex(memo, view), (row, col) => {
      if (view.id === v.sheet.id && row === v.row && col === v.col) v.selfLoop = true;
      else if (!settled(memo, view.id, row, col)) {
        const w = search.seen?.get(view.id, row, col) ?? vertex(view, addressOf(row, col), row, col);
        // Most formulas of a chain read one formula: a list of its exact size.
        if (out === null) out = [w];
        else out.push(w);
      }
    });
  }
  // Filled by the callback, which the narrowing of `out` does not follow.
  return (out as Vertex[] | null) ?? NONE;
}

/**
 * Settles the formula cells reachable from a cell through cells not computed yet: those on a
 * loop get the loop error in the memo, the others are recorded as loop-free. Strongly connected
 * components (Tarjan), with an explicit stack so a long chain does not exhaust the call stack.
 * Answers how many formulas still to compute the deepest reading path it went down holds, and
 * adds to `finished` the cells found on no loop, each after the cells it reads.
 */
export function settleLoops(
  sheet: SheetView,
  row: number,
  col: number,
  ctx: EvaluationContext,
  memo: Memo,
  valueZones: TextZones,
  startClass: CellClass | null = null,
  finished: SettledCell[] | null = null,
): number {
  if (settled(memo, sheet.id, row, col)) return 0;
  const search: Search = { ctx, memo, valueZones, seen: null };
  const first = vertex(sheet, addressOf(row, col), row, col);
  first.next = successors(search, first, startClass);
  // Most formulas read no formula that is still to compute: nothing to search.
  // Such a formula is computed right after: no need to mark it loop-free.
  if (first.next.length === 0) {
    if (first.selfLoop) memo.values.set(first.sheet.id, first.row, first.col, loopError(first));
    return 1;
  }
  return searchComponents(search, first, finished);
}

function searchComponents(search: Search, first: Vertex, finished: SettledCell[] | null): number {
  const memo = search.memo;
  const seen = (search.seen = new CellMap<Vertex>());
  const component: Vertex[] = [];
  const path: Vertex[] = [];
  let counter = 0;
  let deepest = 0;
  const enter = (v: Vertex): void => {
    v.index = v.low = counter++;
    v.onComponent = true;
    seen.set(v.sheet.id, v.row, v.col, v);
    component.push(v);
    path.push(v);
    if (path.length > deepest) deepest = path.length;
  };
  enter(first);
  while (path.length > 0) {
    const v = path[path.length - 1]!;
    v.next ??= successors(search, v);
    if (v.nextAt < v.next.length) {
      const w = v.next[v.nextAt++]!;
      const known = seen.get(w.sheet.id, w.row, w.col);
      if (!known) enter(w);
      else if (known.onComponent) v.low = Math.min(v.low, known.index);
      continue;
    }
    path.pop();
    const parent = path[path.length - 1];
    if (parent) parent.low = Math.min(parent.low, v.low);
    if (v.low !== v.index) continue;
    // v roots a component: everything above it on the component stack belongs to it.
    const from = component.lastIndexOf(v);
    const loop = component.length - from > 1 || v.selfLoop;
    for (let i = from; i < component.length; i++) {
      const m = component[i]!;
      m.onComponent = false;
      if (loop) memo.values.set(m.sheet.id, m.row, m.col, loopError(m));
      else {
        memo.loopFree.set(m.sheet.id, m.row, m.col, true);
        finished?.push(m);
      }
    }
    if (from === component.length - 1) component.pop();
    else component.length = from;
  }
  return deepest;
}
