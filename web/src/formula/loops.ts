// Reference loops, found from the formulas' texts before a cell is computed: every formula cell
// on a loop fails with the loop error, whichever cell is read first and whatever catches errors
// along the loop (IFERROR would otherwise make the values depend on the reading order).
import { addressOf } from "./address";
import { classifyCell } from "./classify";
import { type EvaluationContext, type Memo, type SheetView, cellKey } from "./context";
import { formulaCellIndex } from "./formula-cells";
import { formulaCellsIn, sheetView } from "./sheet-cells";
import { errorValue } from "./values";
import type { FormulaZones } from "./walk";

interface Vertex {
  readonly key: string;
  readonly sheet: SheetView;
  readonly row: number;
  readonly col: number;
  readonly index: number;
  low: number;
  selfLoop: boolean;
  /** Successors, listed when the vertex is first entered. */
  next: Vertex[] | null;
  nextAt: number;
}

/**
 * Settles the formula cells reachable from a cell through cells not computed yet: those on a
 * loop get the loop error in the memo, the others are recorded as loop-free. Strongly connected
 * components (Tarjan), with an explicit stack so a long chain does not exhaust the call stack.
 */
export function settleLoops(start: { sheet: SheetView; row: number; col: number }, ctx: EvaluationContext, memo: Memo, valueZones: FormulaZones): void {
  const settled = (key: string) => memo.loopFree.has(key) || memo.values.has(key);
  const seen = new Map<string, Vertex>();
  const component: Vertex[] = [];
  const onComponent = new Set<string>();
  const path: Vertex[] = [];
  let counter = 0;

  const enter = (sheet: SheetView, row: number, col: number, key: string): Vertex => {
    const v: Vertex = { key, sheet, row, col, index: counter, low: counter, selfLoop: false, next: null, nextAt: 0 };
    counter++;
    seen.set(key, v);
    component.push(v);
    onComponent.add(key);
    path.push(v);
    return v;
  };

  const successors = (v: Vertex): Vertex[] => {
    const out: Vertex[] = [];
    const cls = classifyCell(v.sheet.cellText(addressOf(v.row, v.col)));
    if (cls.kind !== "formula") return out;
    const zones = valueZones(cls.body, v.sheet, ctx);
    // Unknowable reads (INDIRECT, spill references…) are watched while computing instead.
    if (zones === null || zones === "all") return out;
    for (const z of zones) {
      const view = sheetView(z.sheet, ctx);
      if (!view) continue;
      formulaCellsIn(view, z, formulaCellIndex(memo, view), (row, col) => {
        const key = cellKey(view.id, addressOf(row, col));
        if (key === v.key) v.selfLoop = true;
        else if (!settled(key)) out.push(seen.get(key) ?? ({ key, sheet: view, row, col } as Vertex));
      });
    }
    return out;
  };

  const startKey = cellKey(start.sheet.id, addressOf(start.row, start.col));
  if (settled(startKey)) return;
  const first = enter(start.sheet, start.row, start.col, startKey);
  first.next = successors(first);
  // Most formulas read no formula that is still to compute: nothing to search.
  if (first.next.length === 0) {
    if (first.selfLoop) memo.values.set(startKey, errorValue("#REF!", `Circular reference at ${addressOf(start.row, start.col)}`));
    else memo.loopFree.add(startKey);
    return;
  }
  while (path.length > 0) {
    const v = path[path.length - 1]!;
    v.next ??= successors(v);
    if (v.nextAt < v.next.length) {
      const w = v.next[v.nextAt++]!;
      const known = seen.get(w.key);
      if (!known) enter(w.sheet, w.row, w.col, w.key);
      else if (onComponent.has(known.key)) v.low = Math.min(v.low, known.index);
      continue;
    }
    path.pop();
    const parent = path[path.length - 1];
    if (parent) parent.low = Math.min(parent.low, v.low);
    if (v.low !== v.index) continue;
    // v roots a component: everything above it on the component stack belongs to it.
    const members = component.splice(component.lastIndexOf(v));
    for (const m of members) onComponent.delete(m.key);
    const loop = members.length > 1 || v.selfLoop;
    for (const m of members) {
      if (loop) memo.values.set(m.key, errorValue("#REF!", `Circular reference at ${addressOf(m.row, m.col)}`));
      else memo.loopFree.add(m.key);
    }
  }
}
