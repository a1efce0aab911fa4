// Whether a cell's value can be told from one rectangle of its sheet alone: what a sheet drawn
// before all of its cells are read may compute, and what it must leave blank until then.
import { addressOf } from "./address";
import { classifyCell } from "./classify";
import type { EvaluationContext } from "./context";
import type { Rectangle } from "./dependencies";
import type { FormulaEngine } from "./engine";
import { formulaCellIndex } from "./formula-cells";
import { MAX_COLS } from "./limits";

const holds = (outer: Rectangle, inner: Rectangle) => inner.r1 >= outer.r1 && inner.r2 <= outer.r2 && inner.c1 >= outer.c1 && inner.c2 <= outer.c2;

/**
 * Whether the value of the cell at (row, col) of the context's sheet depends only on cells
 * inside `known`, the part of the sheet whose texts are all there. A formula that reads
 * anything else (another sheet, a spill, a reference made as it runs, a cell outside) does
 * not, and neither does one on a reference loop. `judged` keeps the answers between calls
 * over the same texts.
 */
export function readsOnlyWithin(engine: FormulaEngine, ctx: EvaluationContext, row: number, col: number, known: Rectangle, judged: Map<number, boolean>): boolean {
  if (!holds(known, { r1: row, c1: col, r2: row, c2: col })) return false;
  const cls = classifyCell(ctx.sheet.cellText(addressOf(row, col)));
  if (cls.kind !== "formula") return true;
  const key = row * MAX_COLS + col;
  const answer = judged.get(key);
  if (answer !== undefined) return answer;
  // While its reads are judged, a cell found again is on a loop.
  judged.set(key, false);
  const zones = engine.formulaZones(cls, ctx.sheet, ctx);
  const index = formulaCellIndex(ctx.memo, ctx.sheet);
  let within = zones !== "all" && zones !== null && index !== null && zones.every((z) => z.sheet === ctx.sheet.id && holds(known, z));
  // Each formula those zones hold must read within too.
  for (const z of within ? (zones as readonly Rectangle[]) : []) {
    index!.forEachIn(z.r1, z.c1, z.r2, z.c2, (r, c) => {
      within &&= readsOnlyWithin(engine, ctx, r, c, known, judged);
    });
    if (!within) break;
  }
  judged.set(key, within);
  return within;
}
