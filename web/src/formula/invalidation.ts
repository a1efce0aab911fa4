// Invalidation of a memo after an edit: the changed cells and, transitively, every memorised
// formula whose zones hold one of them leave the memo; the rest is kept.
import { type CellAddress, type SheetId, parseAddress } from "./address";
import { classifyCell } from "./classify";
import type { EvaluationContext, Memo } from "./context";
import { MAX_INVALIDATED, MAX_INVALIDATION_WORK } from "./limits";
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

type Place = { readonly sheet: SheetId; readonly row: number; readonly col: number };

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

function dropDependants(memo: Memo, changes: readonly CellChange[], queue: Place[], ctx: EvaluationContext, deps: DependencyReader): boolean {
  for (const plan of memo.plans.values()) if (plan.hasSpills()) return false;
  for (const [sheet, cut] of memo.cutAt) {
    const now = sheetView(sheet, ctx)?.extent?.();
    if (!now || now.rows !== cut.rows || now.cols !== cut.cols) return false;
  }
  // An edit can close a loop through cells that were never computed.
  memo.loopFree.clear();
  const spills = (text: string | null | undefined): boolean => {
    const cls = classifyCell(text);
    return cls.kind === "formula" && deps.maySpill(cls.body, ctx);
  };
  for (const ch of changes) if (spills(ch.previousText) || spills(sheetView(ch.sheet, ctx)!.cellText(ch.address))) return false;
  for (const cell of queue) {
    // A cell without a value yet (a new one) is noted too, so that a whole read computes it first.
    if (!memo.values.delete(cell.sheet, cell.row, cell.col)) memo.values.noteStale(cell.sheet, cell.row, cell.col);
  }
  const values = memo.values;
  const readers = values.readers;
  values.catchUp(ctx, deps);
  if (readers.blind) return false;
  let remaining = readers.size;
  const holdsValue = (d: Reader) => values.has(d.sheet, d.row, d.col);
  for (let qi = 0; qi < queue.length; qi++) {
    if (qi + 1 > MAX_INVALIDATED) return false;
    if (remaining * (queue.length - qi) > MAX_INVALIDATION_WORK) return false;
    const cell = queue[qi]!;
    values.ranges.changeInside(cell.sheet, cell.row, cell.col);
    // Readers stay filed while their texts stand; only those holding a value are queued.
    // Each of them would be queued, and the queue past its bound drops the memo anyway.
    const room = MAX_INVALIDATED - queue.length;
    const found = readers.readersOf(cell.sheet, cell.row, cell.col, holdsValue, room);
    if (found > room) return false;
    for (let i = 0; i < found; i++) {
      const d = readers.found(i);
      if (d.spills) return false;
      remaining--;
      values.delete(d.sheet, d.row, d.col);
      queue.push(d);
    }
  }
  return true;
}
