// One top-level evaluation: walks syntax trees, reads cells through the memo, plans spills and
// counts the depth and step budgets. A Run lives for one call of the engine.
import { type CellAddress, type SheetId, addressOf, parseAddress } from "./address";
import type { Node, ParsedFormula, RangeNode } from "./ast";
import { type CellClass, type FormulaClass, classifyCell, plainNumber } from "./classify";
import { CellMap, SparseCellMap } from "./cell-map";
import type { EvaluationContext, Memo, SheetView } from "./context";
import { FormulaFault, fail, failPassing, isStackOverflow, raise, toErrorValue, unknownFunctionDetail } from "./errors";
import { englishNameOf } from "./frenchNames";
import { collectNumbers } from "./functions/args";
import type { CallContext, RegisteredFunction, ResolvedRef } from "./functions/types";
import { MAX_COLS, MAX_DEPTH, MAX_ELEMENTS, MAX_ROWS, MAX_SPILL_PASSES, MAX_STEPS, WHOLE_COLUMN_END, WHOLE_ROW_END } from "./limits";
import { liftBinary, liftUnary, negate, percent, scalarBinary, unaryPlus } from "./operators";
import { type TextZones, settleLoops } from "./loops";
import { type FormulaCellIndex, formulaCellIndex } from "./formula-cells";
import { eachFormulaText } from "./sheet-cells";
import type { SettledCells } from "./settled-cells";
import { type SpillBlock, SpillPlan } from "./spill";
import { type ArrayValue, type Scalar, type Value, arrayOf, errorValue, isArray, isError } from "./values";

/**
 * A formula text's tree (null when it cannot be read: reading it again gives the failure), the
 * cells its references read when it is the tree of a shape (null otherwise), and whether it may spill.
 */
export interface KnownFormula {
  readonly root: Node | null;
  readonly cells: readonly number[] | null;
  readonly spills: boolean;
}

/** What a Run needs of the engine: cached parsing, the may-spill answer and the registry. */
export interface EngineServices {
  /** Changes when a function is registered: what was judged of texts before no longer holds. */
  readonly generation: number;
  parseBody(body: string, ctx: EvaluationContext): ParsedFormula;
  readonly valueZones: TextZones;
  /** Whether the zones whose values a formula of `sheet` reads are on that sheet and hold no cell of `index` still to settle. */
  readsNoFormula(cls: FormulaClass, ctx: EvaluationContext, index: FormulaCellIndex, sheet: SheetId): boolean;
  maySpill(body: string, ctx: EvaluationContext): boolean;
  /** True only when a formula's text surely gives one value; false asks for a closer look. */
  surelyScalar(text: string): boolean;
  formulaOf(cls: FormulaClass, ctx: EvaluationContext): KnownFormula;
  lookup(name: string): RegisteredFunction | undefined;
  call(fn: RegisteredFunction, args: readonly Node[], cx: CallContext): Value;
}

/**
 * The first cells on the stack of cells being evaluated are found by looking along it: most
 * evaluations go no deeper, and filing each cell by position costs more than the look.
 */
const SHALLOW = 8;

/** The nodes `evaluateNode` leaves to `evaluateRare`. */
type RareNode = Exclude<Node, { readonly type: "cell" | "number" | "string" | "boolean" | "binary" | "call" | "range" }>;

interface Frame {
  readonly sheet: SheetView;
  readonly row: number;
  readonly col: number;
  /** Where the references of a shape's tree read their rows and columns (see `slot`). */
  readonly cells: readonly number[] | null;
}

interface ReadRecorder {
  readonly sheet: SheetView;
  readonly cells: Set<CellAddress>;
  readonly rects: { r1: number; c1: number; r2: number; c2: number }[];
}

export class Run {
  steps = 0;
  depth = 0;
  /** Set while the cells an edit took out are computed again: their loop-free marks are kept for the next edit. */
  recomputing = false;
  /**
   * The cells being evaluated, as the first `stackSize` entries of these lists: written in place,
   * because pushing onto a list emptied by popping makes it again for each cell of a long chain.
   * A cell is never on the stack twice: entering it again is a loop.
   */
  private readonly stackSheets: SheetId[] = [];
  private readonly stackRows: number[] = [];
  private readonly stackCols: number[] = [];
  private stackSize = 0;
  /** The cells deeper than SHALLOW on the stack, with their depth, where a search along it would be long. */
  private readonly deepInProgress = new CellMap<number>();
  /** Cells found on a reference loop while still on the stack: their value will be the loop error. */
  private readonly looped = new SparseCellMap<true>();
  private readonly recorders: ReadRecorder[] = [];
  /** Cells the loop search found too deep to reach from the top, each after the cells it reads. */
  private bottomUp: SettledCells | null = null;
  /** Where the loop search lists the cells it settles, kept for the next search unless they go bottom-up. */
  private finished: SettledCells | null = null;
  /** The sheet whose plan was asked for last, and that plan. */
  private planSheet: SheetView | null = null;
  private plan: SpillPlan | null = null;
  readonly memo: Memo;
  readonly ctx: EvaluationContext;
  private readonly engine: EngineServices;

  constructor(engine: EngineServices, ctx: EvaluationContext) {
    this.engine = engine;
    this.ctx = ctx;
    this.memo = ctx.memo;
    // A function registered since the marks were made can give a formula reads it did not have.
    if (this.memo.loopFreeGeneration !== engine.generation) {
      this.memo.loopFree.clear();
      this.memo.values.settledZones.clear();
      this.memo.loopFreeGeneration = engine.generation;
    }
  }

  /** Forgets what an interrupted attempt left behind, before the next attempt. */
  reset(): void {
    this.steps = 0;
    this.depth = 0;
    this.deepInProgress.clear();
    this.looped.clear();
    this.stackSize = 0;
    if (this.recorders.length > 0) this.recorders.length = 0;
    if (this.bottomUp) {
      this.memo.loopSearch.giveBack(this.bottomUp);
      this.bottomUp = null;
    }
  }

  /**
   * Computes, each on its own, the cells the loop search found too deep, dependencies first: what
   * the dependency walk would do, in the order the search already found.
   */
  evaluateBottomUp(): void {
    const cells = this.bottomUp;
    if (!cells) return;
    this.bottomUp = null;
    for (let i = 0; i < cells.size; i++) {
      const sheet = cells.sheet(i);
      const row = cells.row(i);
      const col = cells.col(i);
      if (this.memo.values.has(sheet.id, row, col)) continue;
      this.reset();
      try {
        this.cellValue(sheet, row, col, cells.text(i), cells.cls(i));
      } catch (e) {
        this.memo.values.set(sheet.id, row, col, toErrorValue(e));
      }
    }
    this.memo.loopSearch.giveBack(cells);
  }

  // ---- cells ---------------------------------------------------------------------------------

  /** `searchedText` and `searchedClass` are the cell's text and class when a search has just read them. */
  cellValue(sheet: SheetView, row: number, col: number, searchedText: string | null = null, searchedClass: CellClass | null = null): Value {
    // Kept small, with what is rare out of line: every cell read comes through here.
    if (this.recorders.length > 0) this.recordRead(sheet.id, row, col);
    const hit = this.memo.values.get(sheet.id, row, col);
    if (hit !== undefined) return hit;
    return this.valueToCompute(sheet, row, col, searchedText, searchedClass);
  }

  private recordRead(id: SheetId, row: number, col: number): void {
    const address = addressOf(row, col);
    for (const r of this.recorders) if (r.sheet.id === id) r.cells.add(address);
  }

  /**
   * The value of a cell the memo holds none for, as `cellValue` gives it while no anchor's reads
   * are recorded: most reads find a value and only the others come here, as does a top-level
   * computation that has just looked.
   */
  valueToCompute(sheet: SheetView, row: number, col: number, searchedText: string | null = null, searchedClass: CellClass | null = null): Value {
    const id = sheet.id;
    const values = this.memo.values;
    // Nothing is in progress when a top-level computation starts, as each cell an edit took out does.
    const loopStart = this.stackSize > 0 ? this.stackDepthOf(id, row, col) : undefined;
    if (loopStart !== undefined) this.failLoop(loopStart, row, col);
    const text = searchedText ?? sheet.textAt(row, col);
    let plan: SpillPlan | null;
    if (sheet === this.planSheet) plan = this.plan;
    else {
      plan = this.ensurePlan(sheet);
      // Building the plan may have computed this very cell.
      const planned = values.get(id, row, col);
      if (planned !== undefined) return planned;
    }
    if (text === null || text === "") return plan ? this.emptyCellValue(sheet, plan, addressOf(row, col)) : null;
    if (searchedClass === null) {
      const literal = plainNumber(text);
      if (literal !== null) {
        values.setLiteral(id, row, col, literal);
        return literal;
      }
    }
    const cls = searchedClass ?? (sheet.classAt ? sheet.classAt(row, col) : classifyCell(text));
    switch (cls.kind) {
      case "blank":
        return null;
      case "literal":
      case "uncertain":
        values.setLiteral(id, row, col, cls.value);
        return cls.value;
      case "formula":
        break;
    }
    const known = this.engine.formulaOf(cls, this.ctxFor(sheet));
    if (plan && known.spills && text.startsWith("=") && !plan.complete && !plan.evaluated.has(addressOf(row, col))) {
      this.evaluateAnchor(sheet, plan, row, col, cls);
      const planned = values.get(id, row, col);
      if (planned !== undefined) return planned;
    }
    const value = this.computeFormula(sheet, row, col, cls, known);
    values.setComputed(id, row, col, value, text, cls, known.spills);
    return value;
  }

  /** A cell read again while it is evaluated, `loopStart` deep on the stack. */
  private failLoop(loopStart: number, row: number, col: number): never {
    // Every cell from this one up to the reader is on the loop, whatever catches the error on
    // the way: their values must not depend on which cell of the loop was read first.
    for (let i = loopStart; i < this.stackSize; i++) this.looped.set(this.stackSheets[i]!, this.stackRows[i]!, this.stackCols[i]!, true);
    fail("#REF!", `Circular reference at ${addressOf(row, col)}`);
  }

  /** Evaluates a formula of a cell; a failure that is not passing becomes the value. */
  private computeFormula(sheet: SheetView, row: number, col: number, cls: FormulaClass, known: KnownFormula | null = null): Value {
    const id = sheet.id;
    if (!this.memo.loopFree.has(id, row, col)) {
      // Most formulas of a large sheet read no formula cell still to compute: nothing to search then.
      if (!this.readsNoFormula(sheet, cls)) {
        const onLoop = this.searchLoops(sheet, row, col, cls);
        if (onLoop !== undefined) return onLoop;
      } else if (this.recomputing) this.memo.loopFree.set(id, row, col, true);
    }
    if (++this.depth > MAX_DEPTH) {
      this.depth--;
      failPassing("Evaluation depth limit exceeded (max 1024)");
    }
    const at = this.stackSize++;
    if (at >= SHALLOW) this.deepInProgress.set(id, row, col, at);
    this.stackSheets[at] = id;
    this.stackRows[at] = row;
    this.stackCols[at] = col;
    let value: Value;
    try {
      const root = known?.root ?? this.engine.parseBody(cls.body, this.ctxFor(sheet)).root;
      value = this.evaluateNode(root, { sheet, row, col, cells: known?.root ? known.cells : null });
    } catch (e) {
      if (!(e instanceof FormulaFault) || e.passing) throw e;
      value = e.error;
    } finally {
      this.depth--;
      this.stackSize = at;
      if (at >= SHALLOW) this.deepInProgress.delete(id, row, col);
    }
    if (this.looped.size > 0 && this.looped.delete(id, row, col)) return errorValue("#REF!", `Circular reference at ${addressOf(row, col)}`);
    return value;
  }

  /**
   * Settles the reference loops a formula not yet known to lie on none can reach; answers the
   * cell's value when it is on one.
   */
  private searchLoops(sheet: SheetView, row: number, col: number, cls: FormulaClass): Value | undefined {
    const finished = (this.finished ??= this.memo.loopSearch.lendList());
    finished.clear();
    const deepest = settleLoops(sheet, row, col, this.ctx, this.memo, this.engine.valueZones, cls, finished, this.recomputing, this.readsNone);
    const onLoop = this.memo.values.get(sheet.id, row, col);
    if (onLoop !== undefined) return onLoop;
    // A chain of formulas deeper than the evaluation can go is left at once to the bottom-up
    // walk, which the failure starts. Not while an anchor's reads are recorded: there a
    // failure would become the anchor's value.
    if (this.depth + deepest > MAX_DEPTH && this.recorders.length === 0) {
      this.bottomUp = finished;
      this.finished = null;
      failPassing("Evaluation depth limit exceeded (max 1024)");
    }
    return undefined;
  }

  /**
   * Whether the zones whose values a formula reads, all on its own sheet, hold no formula cell:
   * the loop search would find nothing to follow, as it marks it when recomputing.
   */
  private readonly readsNone = (cls: FormulaClass, ctx: EvaluationContext, index: FormulaCellIndex, sheet: SheetId): boolean =>
    this.engine.readsNoFormula(cls, ctx, index, sheet);

  private readsNoFormula(sheet: SheetView, cls: FormulaClass): boolean {
    const index = formulaCellIndex(this.memo, sheet);
    return index !== null && this.engine.readsNoFormula(cls, this.ctxFor(sheet), index, sheet.id);
  }

  /** Where a cell is on the stack of cells being evaluated, if it is there. */
  private stackDepthOf(id: SheetId, row: number, col: number): number | undefined {
    const shallow = Math.min(this.stackSize, SHALLOW);
    for (let i = 0; i < shallow; i++) if (this.stackRows[i] === row && this.stackCols[i] === col && this.stackSheets[i] === id) return i;
    return this.stackSize > SHALLOW ? this.deepInProgress.get(id, row, col) : undefined;
  }

  ctxFor(sheet: SheetView): EvaluationContext {
    return sheet.id === this.ctx.sheet.id ? this.ctx : { ...this.ctx, sheet };
  }

  // ---- spills --------------------------------------------------------------------------------

  private emptyCellValue(sheet: SheetView, plan: SpillPlan, address: CellAddress): Value {
    const cov = plan.covered.get(address);
    if (cov) return cov.block.values[cov.index] ?? null;
    if (plan.building) {
      const anchor = plan.assumed.get(address);
      const p = anchor === undefined ? null : parseAddress(anchor)!;
      if (anchor !== undefined && p && !plan.evaluated.has(anchor) && this.stackDepthOf(sheet.id, p.row, p.col) === undefined) {
        const text = sheet.cellText(anchor);
        const cls = classifyCell(text);
        if (text !== null && text.startsWith("=") && cls.kind === "formula") {
          this.evaluateAnchor(sheet, plan, p.row, p.col, cls);
          const now = plan.covered.get(address);
          if (now) return now.block.values[now.index] ?? null;
        }
      }
      plan.emptyReads.add(address);
    }
    return null;
  }

  /** The sheet's plan, built on first need; null when the sheet cannot list its cells. */
  ensurePlan(sheet: SheetView): SpillPlan | null {
    if (sheet === this.planSheet) return this.plan;
    const plan = this.planOf(sheet);
    // Nothing takes a plan out of the memo while a run lasts: the last sheet's is kept at hand.
    this.planSheet = sheet;
    this.plan = plan;
    return plan;
  }

  private planOf(sheet: SheetView): SpillPlan | null {
    if (!sheet.listCells) return null;
    const existing = this.memo.plans.get(sheet.id);
    if (existing) return existing;
    const plan = new SpillPlan();
    this.memo.plans.set(sheet.id, plan);
    const generation = this.engine.generation;
    if (this.memo.withoutAnchors.get(sheet.id) === generation) plan.complete = true;
    else if (!this.buildPlan(sheet, plan)) this.memo.withoutAnchors.set(sheet.id, generation);
    return plan;
  }

  /** Answers whether some formula of the sheet may spill. */
  private buildPlan(sheet: SheetView, plan: SpillPlan): boolean {
    const ctx = this.ctxFor(sheet);
    let anchors = false;
    try {
      for (let pass = 1; ; pass++) {
        plan.building = true;
        eachFormulaText(sheet, (row, col, text) => {
          if (text.charCodeAt(0) !== 61) return;
          if (plan.evaluated.size > 0 && plan.evaluated.has(addressOf(row, col))) {
            anchors = true;
            return;
          }
          // Most formulas of a big sheet are settled by their text alone, and learnt when computed.
          if (this.engine.surelyScalar(text)) return;
          const cls = sheet.classAt ? sheet.classAt(row, col) : classifyCell(text);
          if (cls.kind !== "formula" || !this.engine.formulaOf(cls, ctx).spills) return;
          anchors = true;
          if (!this.memo.values.has(sheet.id, row, col)) this.evaluateAnchor(sheet, plan, row, col, cls);
        });
        plan.building = false;
        if (!plan.stale || pass >= MAX_SPILL_PASSES) break;
        // A block covered a cell that an earlier formula of this pass read as empty.
        this.memo.values.clear();
        plan.restart();
      }
    } finally {
      plan.building = false;
      plan.complete = true;
    }
    return anchors;
  }

  private evaluateAnchor(sheet: SheetView, plan: SpillPlan, row: number, col: number, cls: FormulaClass): void {
    const address = addressOf(row, col);
    plan.evaluated.add(address);
    const recorder: ReadRecorder = { sheet, cells: new Set(), rects: [] };
    const savedSteps = this.steps;
    this.steps = 0;
    this.recorders.push(recorder);
    let value: Value;
    try {
      value = this.computeFormula(sheet, row, col, cls);
    } catch (e) {
      if (e instanceof FormulaFault) value = e.error;
      else if (isStackOverflow(e)) value = errorValue("#VALUE!", "Evaluation depth limit exceeded (max 1024)");
      else throw e;
    } finally {
      this.recorders.splice(this.recorders.indexOf(recorder), 1);
      this.steps = savedSteps;
    }
    this.memo.values.set(sheet.id, row, col, this.placeBlock(sheet, plan, row, col, value, recorder));
  }

  /** Records the anchor's block when it fits, and answers the anchor cell's own value. */
  private placeBlock(sheet: SheetView, plan: SpillPlan, row: number, col: number, value: Value, rec: ReadRecorder): Value {
    if (!isArray(value)) return value;
    if (value.values.length === 0) return errorValue("#VALUE!", "Empty array");
    if (value.values.length === 1) return value.values[0]!;
    const anchor = addressOf(row, col);
    const cells: CellAddress[] = [];
    for (let i = 0; i < value.rows; i++) {
      for (let j = 0; j < value.cols; j++) {
        if (i === 0 && j === 0) continue;
        const r = row + i;
        const c = col + j;
        if (r >= MAX_ROWS || c >= MAX_COLS) return errorValue("#SPILL!", "Spill range extends beyond the sheet");
        const address = addressOf(r, c);
        const text = sheet.cellText(address);
        if ((text !== null && text !== "") || plan.covered.has(address)) {
          plan.blocked = true;
          return errorValue("#SPILL!", `Spill range blocked at ${address}`);
        }
        if (rec.cells.has(address) || rec.rects.some((q) => r >= q.r1 && r <= q.r2 && c >= q.c1 && c <= q.c2)) {
          plan.blocked = true;
          return errorValue("#REF!", `Circular reference: ${anchor} spills onto ${address}, which it reads`);
        }
        cells.push(address);
      }
    }
    const block: SpillBlock = { anchor, row, col, rows: value.rows, cols: value.cols, values: value.values };
    plan.blocks.set(anchor, block);
    // Cells were listed in row order without the anchor, so the k-th one is element k.
    let index = 0;
    for (const address of cells) {
      index++;
      plan.covered.set(address, { block, index });
      if (plan.emptyReads.has(address)) plan.stale = true;
    }
    return value.values[0]!;
  }

  spillBlock(sheet: SheetView, row: number, col: number): Value {
    const plan = this.ensurePlan(sheet);
    const v = this.cellValue(sheet, row, col);
    if (isError(v)) raise(v);
    const block = plan?.blocks.get(addressOf(row, col));
    if (block) return arrayOf(block.rows, block.cols, block.values);
    if (isArray(v)) return v;
    return arrayOf(1, 1, [v]);
  }

  // ---- ranges --------------------------------------------------------------------------------

  sheetFor(name: string | null, frame: Frame): SheetView {
    if (name === null) return frame.sheet;
    const resolver = this.ctx.sheetResolver;
    if (!resolver) fail("#REF!", "Cross-sheet reference unsupported in this context");
    const sheet = resolver(name);
    if (!sheet) fail("#REF!", `Unknown sheet "${name}"`);
    return sheet;
  }

  /** Orders the corners and cuts whole-column and whole-row ends to the used part of the sheet. */
  rangeBounds(sheet: SheetView, r1: number, c1: number, r2: number, c2: number): ResolvedRef {
    let top = Math.min(r1, r2);
    let bottom = Math.max(r1, r2);
    let left = Math.min(c1, c2);
    let right = Math.max(c1, c2);
    if (bottom === WHOLE_COLUMN_END || right === WHOLE_ROW_END) {
      if (!sheet.extent) fail("#REF!", "Whole-column and whole-row references are not available in this context");
      const ext = sheet.extent();
      this.memo.cutAt.set(sheet.id, ext);
      if (bottom === WHOLE_COLUMN_END) bottom = Math.max(top, ext.rows - 1);
      if (right === WHOLE_ROW_END) right = Math.max(left, ext.cols - 1);
    }
    top = Math.max(top, 0);
    left = Math.max(left, 0);
    return { sheet, row: top, col: left, rows: bottom - top + 1, cols: right - left + 1 };
  }

  /** The cells of a range node, ordered and cut to the used part. */
  private rangeOf(node: RangeNode, frame: Frame): ResolvedRef {
    const slot = node.slot;
    if (slot === undefined) return this.rangeBounds(this.sheetFor(node.sheet, frame), node.r1, node.c1, node.r2, node.c2);
    const cells = frame.cells!;
    return this.rangeBounds(frame.sheet, cells[slot]!, cells[slot + 1]!, cells[slot + 2]!, cells[slot + 3]!);
  }

  rangeValue(ref: ResolvedRef): Value {
    const count = ref.rows * ref.cols;
    if (count > MAX_ELEMENTS) fail("#VALUE!", `Range too large: ${count} cells (max ${MAX_ELEMENTS})`);
    for (const r of this.recorders)
      if (r.sheet.id === ref.sheet.id) r.rects.push({ r1: ref.row, c1: ref.col, r2: ref.row + ref.rows - 1, c2: ref.col + ref.cols - 1 });
    const key = { sheet: ref.sheet.id, row: ref.row, col: ref.col, rows: ref.rows, cols: ref.cols };
    const ranges = this.memo.values.ranges;
    const kept = this.canKeepRange(ref.sheet) ? ranges.get(key) : undefined;
    if (kept) {
      // The same steps as reading the cells again, so the budget ends where it always did.
      this.steps += count;
      if (this.steps > MAX_STEPS) failPassing(`Operation budget exceeded (${MAX_STEPS})`);
      if (kept.changed.length === 0) return kept.value;
      const patched = this.patchRange(ref, kept.value, kept.changed);
      if (patched) {
        ranges.refresh(key, patched);
        return patched;
      }
      this.steps -= count;
      ranges.forget(key);
    }
    const value = this.readRange(ref, count);
    if (this.canKeepRange(ref.sheet)) this.memo.values.ranges.put(key, value);
    return value;
  }

  /**
   * Whether a range of the sheet may be read from, or kept in, the memo's range values: not while
   * a spill plan is built or an anchor's reads are recorded, which must see every cell read.
   */
  private canKeepRange(sheet: SheetView): boolean {
    if (this.recorders.length > 0) return false;
    const plan = this.memo.plans.get(sheet.id);
    return plan ? plan.complete && !plan.building : !sheet.listCells;
  }

  /**
   * Kept values with the changed cells read again; null when a whole read must decide instead: an
   * error (the first in reading order is raised) or an array (its elements are laid out in a list).
   */
  private patchRange(ref: ResolvedRef, kept: ArrayValue, changed: readonly number[]): ArrayValue | null {
    if (kept.rows !== ref.rows || kept.cols !== ref.cols) return null;
    const values = kept.values.slice();
    for (let i = 0; i < changed.length; i += 2) {
      const row = changed[i]!;
      const col = changed[i + 1]!;
      const v = this.cellValue(ref.sheet, row, col);
      if (isError(v) || isArray(v)) return null;
      values[(row - ref.row) * ref.cols + (col - ref.col)] = v;
    }
    return arrayOf(ref.rows, ref.cols, values);
  }

  private readRange(ref: ResolvedRef, count: number): ArrayValue {
    const out: Scalar[] = new Array(count);
    const flat = this.readInto(ref, out);
    if (flat) {
      if (flat.length > MAX_ELEMENTS) fail("#VALUE!", "Array too large");
      return arrayOf(flat.length, 1, flat);
    }
    return arrayOf(ref.rows, ref.cols, out);
  }

  /**
   * Reads a range's cells into `out`, in rows; answers the elements in a list instead when a cell
   * holds an array. Apart from the read that follows it: the first range read is often a long
   * one, whose loop is compiled while it runs, before anything after the loop has run once, and
   * what follows would then be left to the slow path at each read.
   */
  private readInto(ref: ResolvedRef, out: Scalar[]): Scalar[] | null {
    let flat: Scalar[] | null = null;
    let k = 0;
    for (let r = 0; r < ref.rows; r++) {
      for (let c = 0; c < ref.cols; c++) {
        this.step();
        const v = this.cellValue(ref.sheet, ref.row + r, ref.col + c);
        if (isError(v)) raise(v);
        if (isArray(v)) {
          flat ??= out.slice(0, k);
          for (const e of v.values) flat.push(e);
        } else if (flat) flat.push(v);
        else out[k] = v;
        k++;
      }
    }
    return flat;
  }

  // ---- nodes ---------------------------------------------------------------------------------

  step(): void {
    if (++this.steps > MAX_STEPS) failPassing(`Operation budget exceeded (${MAX_STEPS})`);
  }

  /** Evaluates a node; errors are raised, never returned. */
  evaluateNode(node: Node, frame: Frame): Value {
    this.step();
    // The most frequent nodes first, the cases being tried in turn; the rare ones out of line.
    switch (node.type) {
      case "cell": {
        const slot = node.slot;
        const cells = frame.cells;
        const v =
          slot === undefined ? this.cellValue(this.sheetFor(node.sheet, frame), node.row, node.col) : this.cellValue(frame.sheet, cells![slot]!, cells![slot + 1]!);
        if (isError(v)) raise(v);
        return v;
      }
      case "number":
        return node.slot === undefined ? node.value : frame.cells![node.slot]!;
      case "string":
      case "boolean":
        return node.value;
      case "binary": {
        const a = this.evaluateNode(node.left, frame);
        const b = this.evaluateNode(node.right, frame);
        const op = node.op;
        // Two scalars, by far the most frequent case, need no function to lift.
        if (!isArray(a) && !isArray(b)) return scalarBinary(op, a, b);
        return liftBinary(a, b, (x, y) => scalarBinary(op, x, y));
      }
      case "call":
        return this.callFunction(node.name, node.args, frame);
      case "range":
        return this.rangeValue(this.rangeOf(node, frame));
      default:
        return this.evaluateRare(node, frame);
    }
  }

  /** A node few formulas hold, its step counted by `evaluateNode`. */
  private evaluateRare(node: RareNode, frame: Frame): Value {
    switch (node.type) {
      case "unary": {
        const v = this.evaluateNode(node.operand, frame);
        return liftUnary(v, node.op === "-" ? negate : unaryPlus);
      }
      case "percent":
        return liftUnary(this.evaluateNode(node.operand, frame), percent);
      case "error":
        return raise(errorValue(node.code, node.code));
      case "spill":
        return this.spillBlock(this.sheetFor(node.sheet, frame), node.row, node.col);
      case "named": {
        let sheet = frame.sheet;
        if (node.sheetId !== null && node.sheetId !== frame.sheet.id && this.ctx.sheetById) {
          const own = this.ctx.sheetById(node.sheetId);
          if (!own) fail("#REF!", `Unknown sheet of named range ${node.name}`);
          sheet = own;
        }
        return this.evaluateNode(node.expr, { sheet, row: frame.row, col: frame.col, cells: null });
      }
    }
  }

  private callFunction(name: string, args: readonly Node[], frame: Frame): Value {
    const fn = this.engine.lookup(name);
    if (!fn) {
      // A French name is the usual slip of a French-speaking user: the error says what to type.
      const english = englishNameOf(name);
      fail("#NAME?", unknownFunctionDetail(name, english !== null && this.engine.lookup(english) ? english : null));
    }
    if (fn.core && name === "SUM" && args.length === 1 && args[0]!.type === "range") return this.columnSum(fn, args, frame);
    return this.callGeneral(fn, args, frame);
  }

  /**
   * SUM of one range. A single column's sum is kept, and a range one row longer than a kept one
   * adds its last cell to it: a running total down a column is then linear in its rows. The
   * additions run in the order of a whole read, so the sum is the same to the last bit.
   */
  private columnSum(fn: RegisteredFunction, args: readonly Node[], frame: Frame): Value {
    const ref = this.rangeOf(args[0] as RangeNode, frame);
    const count = ref.rows;
    if (ref.cols !== 1 || count < 2 || count > MAX_ELEMENTS || !this.canKeepRange(ref.sheet)) return this.callGeneral(fn, args, frame);
    const ranges = this.memo.values.ranges;
    const id = ref.sheet.id;
    let total = ranges.sumOf(id, ref.row, ref.col, count);
    if (total === undefined) {
      const shorter = ranges.sumOf(id, ref.row, ref.col, count - 1);
      const last = shorter === undefined ? null : this.cellValue(ref.sheet, ref.row + count - 1, ref.col);
      if (shorter === undefined || isArray(last)) {
        const result = this.callGeneral(fn, args, frame);
        if (typeof result === "number") ranges.putSum(id, ref.row, ref.col, count, result);
        return result;
      }
      if (isError(last)) raise(last);
      total = shorter;
      // A number, what a running total mostly meets, adds itself; an empty cell adds nothing.
      if (typeof last === "number") total += last;
      else if (last !== null) {
        const numbers = collectNumbers([last]);
        for (let i = 0; i < numbers.length; i++) total += numbers[i]!;
      }
      ranges.putSum(id, ref.row, ref.col, count, total);
    }
    // The same steps as reading the cells again, so the budget ends where it always did.
    this.steps += count;
    if (this.steps > MAX_STEPS) failPassing(`Operation budget exceeded (${MAX_STEPS})`);
    return total;
  }

  private callGeneral(fn: RegisteredFunction, args: readonly Node[], frame: Frame): Value {
    if (++this.depth > MAX_DEPTH) {
      this.depth--;
      failPassing("Evaluation depth limit exceeded (max 1024)");
    }
    try {
      const result = this.engine.call(fn, args, this.callContext(frame));
      if (isError(result)) raise(result);
      return result;
    } finally {
      this.depth--;
    }
  }

  private callContext(frame: Frame): CallContext {
    return new RunCall(this, frame);
  }

  referenceOf(node: Node, frame: Frame): ResolvedRef | null {
    switch (node.type) {
      case "cell": {
        const slot = node.slot;
        if (slot === undefined) return { sheet: this.sheetFor(node.sheet, frame), row: node.row, col: node.col, rows: 1, cols: 1 };
        return { sheet: frame.sheet, row: frame.cells![slot]!, col: frame.cells![slot + 1]!, rows: 1, cols: 1 };
      }
      case "range":
        return this.rangeOf(node, frame);
      case "spill": {
        const sheet = this.sheetFor(node.sheet, frame);
        const v = this.spillBlock(sheet, node.row, node.col);
        return isArray(v) ? { sheet, row: node.row, col: node.col, rows: v.rows, cols: v.cols } : null;
      }
      case "named": {
        let sheet = frame.sheet;
        if (node.sheetId !== null && this.ctx.sheetById) sheet = this.ctx.sheetById(node.sheetId) ?? sheet;
        return this.referenceOf(node.expr, { sheet, row: frame.row, col: frame.col, cells: null });
      }
      default:
        return null;
    }
  }
}

/** What a function call can ask of its run: one object with its methods, made for each call. */
class RunCall implements CallContext {
  private readonly run: Run;
  private readonly frame: Frame;

  constructor(run: Run, frame: Frame) {
    this.run = run;
    this.frame = frame;
  }

  evaluate(node: Node): Value {
    return this.run.evaluateNode(node, this.frame);
  }

  evaluateCatching(node: Node): Value {
    try {
      return this.run.evaluateNode(node, this.frame);
    } catch (e) {
      if (e instanceof FormulaFault && !e.passing) return e.error;
      throw e;
    }
  }

  reference(node: Node): ResolvedRef | null {
    return this.run.referenceOf(node, this.frame);
  }

  cellText(sheet: SheetView, row: number, col: number): string | null {
    return sheet.textAt(row, col);
  }

  cellValue(sheet: SheetView, row: number, col: number): Value {
    return this.run.cellValue(sheet, row, col);
  }

  sheet(): SheetView {
    return this.frame.sheet;
  }

  currentCell(): { readonly sheet: SheetView; readonly row: number; readonly col: number } | null {
    const frame = this.frame;
    return frame.row >= 0 ? { sheet: frame.sheet, row: frame.row, col: frame.col } : null;
  }

  now(): number {
    return (this.run.ctx.clock ?? Date.now)();
  }

  random(): number {
    return (this.run.ctx.random ?? Math.random)();
  }
}
