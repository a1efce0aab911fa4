// Invalidation of a memo after an edit: the changed cells and, transitively, every memorised
// formula whose zones hold one of them leave the memo; the rest is kept.
import { type CellAddress, type SheetId, parseAddress } from "./address";
import { classifyCell } from "./classify";
import type { EvaluationContext, Memo } from "./context";
import { type DroppedCell, ENTER, ENTER_IF_HELD, LEAVE } from "./dropped";
import { isFormulaText } from "./formula-cells";
import { MAX_INVALIDATED } from "./limits";
import { sheetView } from "./sheet-cells";
import type { DependencyReader, Reader } from "./readers";

/** A changed cell; `previousText` lets invalidation see a formula that was replaced. */
export interface CellChange {
  readonly sheet: SheetId;
  readonly address: CellAddress;
  readonly previousText?: string | null;
}

/**
 * Removes from the memo the changed cells and every formula that reads them, directly or
 * through others. Answers false when the memo must be dropped instead: a spill is planned, a
 * formula that may spill is touched (a new block can cover cells already read as empty), the
 * used part of a sheet where whole columns or rows were cut has moved, a
 * sheet cannot be resolved, or the work exceeds its bounds; it is then dropped here, keeping
 * what was learnt from the texts that did not change when the changed cells could be found.
 */
export function invalidateMemo(memo: Memo, changes: readonly CellChange[], ctx: EvaluationContext, deps: DependencyReader): boolean {
  // A sheet gaining a formula that may spill needs its every cell looked at again by its next plan.
  for (const ch of changes) if (mayGetAnchor(ch, ctx, deps)) memo.withoutAnchors.delete(ch.sheet);
  // A changed text can bring a formula still to compute into a zone marked settled.
  memo.values.settledZones.clear();
  const queue = forgetChangedTexts(memo, changes, ctx);
  if (!queue) {
    memo.clear();
    return false;
  }
  if (dropDependants(memo, changes, queue, ctx, deps)) return true;
  memo.dropValues();
  return false;
}

function mayGetAnchor(ch: CellChange, ctx: EvaluationContext, deps: DependencyReader): boolean {
  const cls = classifyCell(sheetView(ch.sheet, ctx)?.cellText(ch.address) ?? null);
  return cls.kind === "formula" && deps.maySpill(cls.body, ctx);
}

type Place = DroppedCell;

/** What the memo learnt from the old texts of the changed cells goes; null when a cell cannot be found. */
function forgetChangedTexts(memo: Memo, changes: readonly CellChange[], ctx: EvaluationContext): Place[] | null {
  const places: Place[] = [];
  for (const ch of changes) {
    const view = sheetView(ch.sheet, ctx);
    const p = parseAddress(ch.address);
    if (!view || !p) return null;
    memo.values.readers.remove(ch.sheet, p.row, p.col);
    memo.formulaCells.get(ch.sheet)?.update(p.row, p.col, view.cellText(ch.address));
    places.push({ sheet: ch.sheet, row: p.row, col: p.col });
  }
  return places;
}

function dropDependants(memo: Memo, changes: readonly CellChange[], changed: Place[], ctx: EvaluationContext, deps: DependencyReader): boolean {
  for (const plan of memo.plans.values()) if (plan.hasSpills()) return false;
  for (const [sheet, cut] of memo.cutAt) {
    const now = sheetView(sheet, ctx)?.extent?.();
    if (!now || now.rows !== cut.rows || now.cols !== cut.cols) return false;
  }
  const spills = (text: string | null | undefined): boolean => {
    const cls = classifyCell(text);
    return cls.kind === "formula" && deps.maySpill(cls.body, ctx);
  };
  let bringsFormula = false;
  for (const ch of changes) {
    const text = sheetView(ch.sheet, ctx)!.cellText(ch.address);
    if (spills(ch.previousText) || spills(text)) return false;
    if (isFormulaText(text)) bringsFormula = true;
  }
  // A loop needs a reference that was not there: only a formula brought in can close one, even
  // through cells never computed. Literals and emptied cells only take references away.
  if (bringsFormula) memo.loopFree.clear();
  for (const cell of changed) {
    // A cell without a value yet (a new one) is noted too, so that a whole read computes it first.
    if (!memo.values.delete(cell.sheet, cell.row, cell.col)) memo.values.noteStale(cell.sheet, cell.row, cell.col);
  }
  memo.values.catchUp(ctx, deps);
  if (memo.values.readers.blind) return false;
  return dropReaders(memo, changed);
}

/**
 * Readers put on the stack in all. A reader met on several paths is put there each time: past the
 * bound (a dense web of formulas met in an unlucky order) the memo is dropped, as for too many cells.
 */
const MAX_PUSHES = 8 * MAX_INVALIDATED;
/** Cells listed for computation across edits not followed by a read; past it the list is let go. */
const MAX_LISTED = 4 * MAX_INVALIDATED;

/**
 * Takes out of the memo every formula that reads a changed cell, directly or through others,
 * depth first, so that each cell is left after every reader of it: read backwards, that order puts
 * each cell after the cells it reads, and the memo keeps it for the next computation. A reader met
 * on two paths is entered once, when it still holds its value.
 */
function dropReaders(memo: Memo, changed: readonly Place[]): boolean {
  const values = memo.values;
  const readers = values.readers;
  const holdsValue = (d: Reader) => values.has(d.sheet, d.row, d.col);
  let pushes = 0;
  let entered = 0;
  const walk = memo.dropWalk;
  const stack = walk.stack;
  try {
    for (let i = changed.length - 1; i >= 0; i--) walk.push(changed[i]!, ENTER);
    while (stack.size > 0) {
      const what = walk.topWhat();
      const cell = stack.pop();
      if (what === LEAVE) {
        walk.left.push(cell);
        continue;
      }
      if (what === ENTER_IF_HELD && !values.delete(cell.sheet, cell.row, cell.col)) continue;
      if (++entered > MAX_INVALIDATED) return false;
      walk.push(cell, LEAVE);
      values.ranges.changeInside(cell.sheet, cell.row, cell.col);
      // Readers stay filed while their texts stand; only those holding a value are followed.
      // Each of them will be entered, and past the bound the memo is dropped anyway.
      const room = MAX_INVALIDATED - entered;
      const found = readers.readersOf(cell.sheet, cell.row, cell.col, holdsValue, room);
      if (found > room || (pushes += found) > MAX_PUSHES) return false;
      for (let i = 0; i < found; i++) {
        const d = readers.found(i);
        if (d.spills) return false;
        walk.push(d, ENTER_IF_HELD);
      }
    }
    const dropped = memo.dropped;
    const left = walk.left;
    if (dropped.size + left.size > MAX_LISTED) dropped.clear();
    else for (let i = left.size - 1; i >= 0; i--) dropped.push(left.at(i));
    return true;
  } finally {
    walk.clear();
  }
}
