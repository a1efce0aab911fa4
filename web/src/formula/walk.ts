// The dependency walk: when an evaluation runs out of depth or steps, the formula cells it reads
// are evaluated deepest first with an explicit stack, so a long chain fills the memo bottom-up.
import { SparseCellMap } from "./cell-map";
import { type FormulaClass, classifyCell } from "./classify";
import type { EvaluationContext, SheetView } from "./context";
import type { ResolvedZone } from "./dependencies";
import { toErrorValue } from "./errors";
import type { Run } from "./evaluator";
import { MAX_WALK_STEPS } from "./limits";
import { formulaCellIndex } from "./formula-cells";
import { formulaCellsIn, sheetView } from "./sheet-cells";
import { errorValue } from "./values";

/** The zones a formula of a sheet reads: "all" when unknowable, null when a sheet is unknown. */
export type FormulaZones = (formula: FormulaClass, sheet: SheetView, ctx: EvaluationContext) => "all" | ResolvedZone[] | null;

export interface WalkRoot {
  readonly sheet: SheetView;
  readonly row: number;
  readonly col: number;
}

/**
 * Evaluates the formula cells that the roots read, deepest first, with an explicit stack, so
 * a chain longer than the depth limit fills the memo from the bottom. A cell met again while
 * on the stack closes a loop: every cell of the loop becomes a circular-reference error.
 */
export function walkDependencies(run: Run, roots: readonly WalkRoot[], formulaZones: FormulaZones): void {
  const ctx = run.ctx;
  const memo = run.memo;
  interface Entry {
    readonly at: WalkRoot;
    expanded: boolean;
  }
  const stack: Entry[] = [];
  const onStack = new SparseCellMap<number>();
  const expanded = new SparseCellMap<true>();
  const push = (at: WalkRoot) => stack.push({ at, expanded: false });
  for (let i = roots.length - 1; i >= 0; i--) push(roots[i]!);
  let steps = 0;
  while (stack.length > 0 && ++steps <= MAX_WALK_STEPS) {
    const top = stack[stack.length - 1]!;
    if (memo.values.has(top.at.sheet.id, top.at.row, top.at.col)) {
      stack.pop();
      if (top.expanded) onStack.delete(top.at.sheet.id, top.at.row, top.at.col);
      continue;
    }
    if (!top.expanded) {
      if (expanded.has(top.at.sheet.id, top.at.row, top.at.col)) {
        stack.pop();
        continue;
      }
      const text = top.at.sheet.textAt(top.at.row, top.at.col);
      const cls = classifyCell(text);
      if (cls.kind !== "formula") {
        stack.pop();
        continue;
      }
      top.expanded = true;
      expanded.set(top.at.sheet.id, top.at.row, top.at.col, true);
      onStack.set(top.at.sheet.id, top.at.row, top.at.col, stack.length - 1);
      const zones = formulaZones(cls, top.at.sheet, ctx);
      if (zones === null || zones === "all") continue;
      for (const z of zones) {
        const view = sheetView(z.sheet, ctx);
        if (!view) continue;
        formulaCellsIn(view, z, formulaCellIndex(memo, view), (row, col) => {
          if (memo.values.has(view.id, row, col)) return;
          const loopAt = onStack.get(view.id, row, col);
          if (loopAt !== undefined) {
            for (let i = loopAt; i < stack.length; i++) {
              const e = stack[i]!;
              if (e.expanded && onStack.has(e.at.sheet.id, e.at.row, e.at.col)) memo.values.set(e.at.sheet.id, e.at.row, e.at.col, errorValue("#REF!", "Circular reference"));
            }
            return;
          }
          if (!expanded.has(view.id, row, col)) push({ sheet: view, row, col });
        });
      }
      continue;
    }
    stack.pop();
    onStack.delete(top.at.sheet.id, top.at.row, top.at.col);
    run.reset();
    try {
      run.cellValue(top.at.sheet, top.at.row, top.at.col);
    } catch (e) {
      memo.values.set(top.at.sheet.id, top.at.row, top.at.col, toErrorValue(e));
    }
  }
}
