// What the page hands the engine: a view of each sheet, the resolvers of sheet names and named
// ranges, and the memo of computed values that survives between edits. Everything that names a
// sheet internally uses its id, because two sheets may share a name up to letter case.
import type { CellAddress, SheetId } from "./address";
import type { CellClass } from "./classify";
import { CellMap } from "./cell-map";
import type { FormulaCellIndex } from "./formula-cells";
import { CellList, DropWalk } from "./dropped";
import { LoopSearch } from "./loops";
import type { NameResolver } from "./parser";
import { MemoValues } from "./readers";
import type { SpillPlan } from "./spill";

export interface SheetExtent {
  /** Largest 1-based row number holding a non-empty cell (0 for an empty sheet). */
  readonly rows: number;
  /** Largest 1-based column number holding a non-empty cell. */
  readonly cols: number;
}

export interface SheetView {
  readonly id: SheetId;
  readonly name: string;
  /** The cell's text, or null for an empty cell. */
  cellText(address: CellAddress): string | null;
  /** The text of the cell at a 0-based row and column, as `cellText` gives it. */
  textAt(row: number, col: number): string | null;
  /** The sheet's non-empty cells; without it no spill can be planned on the sheet. */
  readonly listCells?: () => ReadonlyMap<CellAddress, string>;
  /** The class of the cell's text, as `classifyCell` gives it, kept while the text stays. */
  readonly classAt?: (row: number, col: number) => CellClass;
  /** Calls `f` with each non-empty cell, as `listCells` lists them but without an address for each. */
  readonly forEachText?: (f: (row: number, col: number, text: string) => void) => void;
  /** As `forEachText`, among the cells whose text opens with "=", "+" or "-" (every text that may be a formula). */
  readonly forEachFormulaText?: (f: (row: number, col: number, text: string) => void) => void;
  /** The used part of the sheet; without it whole-column and whole-row ranges fail. */
  readonly extent?: () => SheetExtent;
}

/**
 * Computed values by sheet then address and the spill plans of each sheet, with
 * what speeds up their upkeep: where the formula cells are and which cells are known to lie on
 * no reference loop.
 */
export class Memo {
  readonly values = new MemoValues();
  readonly plans = new Map<SheetId, SpillPlan>();
  readonly formulaCells = new Map<SheetId, FormulaCellIndex>();
  /**
   * Formula cells a loop search found on no reference loop. An edit can close a loop only by
   * bringing in a formula, so the marks outlive edits that bring in none, and computing a cell.
   */
  readonly loopFree = new CellMap<true>();
  /** The engine generation that judged the marks: a function registered since can make new reads. */
  loopFreeGeneration = 0;
  /**
   * Formula cells whose values the edits since the last computation took out, each after the
   * cells it reads: computed in this order first, a long chain needs no search from its far end.
   */
  readonly dropped = new CellList();
  /** Where the invalidation walks, its stacks kept from one edit to the next. */
  readonly dropWalk = new DropWalk();
  /**
   * The used part of each sheet where whole columns and rows were cut: an edit anywhere that
   * moves it changes what they read, so the values must go.
   */
  readonly cutAt = new Map<SheetId, SheetExtent>();
  /**
   * Sheets holding no formula that may spill when their plan was last built, with the
   * generation of the engine that judged it: their next plan needs no look at every cell.
   */
  readonly withoutAnchors = new Map<SheetId, number>();
  /** Where reference loops are searched, its arrays kept from one search to the next. */
  readonly loopSearch = new LoopSearch();

  /** Forgets everything, as after texts changed without being told which. */
  clear(): void {
    this.dropValues();
    this.values.readers.clear();
    this.formulaCells.clear();
    this.withoutAnchors.clear();
  }

  /** Forgets the computed values but keeps what was learnt from texts that did not change. */
  dropValues(): void {
    this.values.clear();
    this.plans.clear();
    this.loopFree.clear();
    this.dropped.clear();
    this.cutAt.clear();
  }
}

export interface EvaluationContext {
  /** The sheet being evaluated. */
  readonly sheet: SheetView;
  /** A written sheet name to its sheet, compared without regard to letter case; none: no cross-sheet reference. */
  readonly sheetResolver?: (name: string) => SheetView | null;
  /** A sheet by id: where sheet-scoped named ranges are read, and how invalidation finds memo cells. */
  readonly sheetById?: (id: SheetId) => SheetView | null;
  readonly namedRangeResolver?: NameResolver;
  /** The cell being evaluated, for ROW() and COLUMN() without argument. */
  readonly currentRef?: CellAddress | null;
  readonly memo: Memo;
  /** Milliseconds since the epoch; the page's clock unless a test fixes it. */
  readonly clock?: () => number;
  readonly random?: () => number;
}
