// The formula engine: the function registry, the caches by formula text, top-level evaluation
// with its recovery (dependency walk, second attempt), spill listing and memo invalidation.
import { type CellAddress, type SheetId, addressOf, parseAddress } from "./address";
import type { Node, ParsedFormula } from "./ast";
import { type CatalogueEntry, catalogue } from "./catalogue";
import { type CellClass, type FormulaClass, classifyCell } from "./classify";
import type { EvaluationContext, Memo, SheetView } from "./context";
import { type ResolvedZone, type Zone, type Zones, resolveZones, zoneSheet, zonesOf } from "./dependencies";
import { FormulaFault, fail, isPassing, isStackOverflow, toErrorValue } from "./errors";
import { type EngineServices, type KnownFormula, Run } from "./evaluator";
import { libraryFunctions } from "./functions/registry";
import type { CallContext, FunctionDefinition, RegisteredFunction } from "./functions/types";
import { type CellChange, invalidateMemo } from "./invalidation";
import { AUTOCOMPLETE_LIMIT, MAX_FORMULA_LENGTH, PARSE_CACHE_SIZE, SPILL_CACHE_SIZE } from "./limits";
import { parseFormula } from "./parser";
import { ScalarTexts } from "./scalar-text";
import { type ZoneRecipe, filledTree, hasKey, keyOf, recipeZone, shapeHash, shapeTree, slottedTree, zoneRecipe, zonesFrom } from "./shapes";
import { type FormulaCellIndex, formulaCellIndex } from "./formula-cells";
import { formulaCellsIn, sheetIdsByName, sheetView } from "./sheet-cells";
import { type ErrorValue, type Value, errorValue, holdsNaN } from "./values";
import { type TextZones, settled } from "./loops";
import type { ReaderZones } from "./readers";
import { type FormulaZones, type WalkRoot, walkDependencies } from "./walk";

export type { CellChange } from "./invalidation";

/** A block of a spilled array as the page draws it. */
export interface SpillInfo {
  readonly ref: CellAddress;
  readonly row: number;
  readonly col: number;
  readonly rows: number;
  readonly cols: number;
  readonly values: readonly Value[];
}

const ALWAYS_SPILLING = new Set(["FILTER", "SORT", "UNIQUE", "TEXTSPLIT"]);
const PASS_THROUGH = new Set(["IF", "IFERROR", "IFNA"]);
const passesOn = (name: string): boolean => PASS_THROUGH.has(name);
const OWN_COUNT_MESSAGES: Readonly<Record<string, string>> = { IF: "IF takes 2 or 3 arguments" };

function coreCountMessage(fn: RegisteredFunction): string {
  const own = OWN_COUNT_MESSAGES[fn.name];
  if (own) return own;
  if (fn.maxArgs === Infinity) return `${fn.name} >= ${fn.minArgs} args`;
  if (fn.minArgs === fn.maxArgs) return `${fn.name} ${fn.minArgs} args`;
  return `${fn.name} ${fn.minArgs}-${fn.maxArgs} args`;
}

function putBounded<K, V>(map: Map<K, V>, limit: number, key: K, value: V): void {
  if (map.size >= limit) map.clear();
  map.set(key, value);
}

/**
 * What an engine learnt of a formula text. A text of a known shape keeps only its cells: its
 * tree is filled when asked for and dropped after use, so that a sheet of many formulas does
 * not keep a tree for each (the collector would copy them all, over and over, while they load).
 */
class Learnt implements KnownFormula {
  /** The zones it reads, and those whose values it reads, found on first need. */
  zones: Zones | undefined = undefined;
  valueZones: Zones | undefined = undefined;

  constructor(
    readonly generation: number,
    private readonly tree: ParsedFormula | null,
    readonly shape: Shape | null,
    readonly cells: readonly number[] | null,
    readonly spills: boolean,
  ) {}

  /** Its tree with its own references in it, made each time it is asked for. */
  get parsed(): ParsedFormula | null {
    return this.shape === null ? this.tree : filledTree(this.shape.tree, this.cells!);
  }

  get root(): Node | null {
    return this.shape === null ? (this.tree?.root ?? null) : this.shape.root;
  }

  /** Whether the text could be read, without filling its tree. */
  get readable(): boolean {
    return this.shape !== null || this.tree !== null;
  }
}

/** What holds for every text of a shape: its tree (with the cells of the first text read), spilling and zones. */
interface Shape {
  readonly tree: Node;
  /** The tree as it is evaluated for each text of the shape, reading the text's cells. */
  readonly root: Node;
  /** How many numbers its cells take in the list a scan fills. */
  readonly slots: number;
  readonly spills: boolean;
  zones: ZoneRecipe | undefined;
  valueZones: ZoneRecipe | undefined;
}

/** Names of the functions whose arguments can be references whose values are not read. */
const READS_REFERENCES_ONLY = /ROW|COLUMN|ISFORMULA|ISBLANK/i;

let generations = 0;

/** The values of a call's arguments, in order: a loop, where a map would make a closure for every call. */
function argumentValues(args: readonly Node[], cx: CallContext): Value[] {
  const out: Value[] = new Array(args.length);
  for (let i = 0; i < args.length; i++) out[i] = cx.evaluate(args[i]!);
  return out;
}

export class FormulaEngine implements EngineServices {
  private readonly registry = new Map<string, RegisteredFunction>();
  private readonly entries: readonly CatalogueEntry[];
  private readonly parseCache = new Map<string, ParsedFormula>();
  private readonly spillCache = new Map<string, boolean>();
  private readonly scalarTexts = new ScalarTexts();
  /** What is known of texts by the key of their shape, shared by the texts that differ only in the cells they name; null when the shape's tree cannot be filled. */
  private readonly shapes = new Map<number, { readonly key: string; readonly shape: Shape | null }>();
  private readonly shapeCells: number[] = [];
  /** Tells engines apart and changes when a function is registered, so what was learnt of texts elsewhere or before is not used. */
  private currentGeneration = ++generations;
  private lastParsed: { readonly body: string | null; readonly parsed: ParsedFormula | null } = { body: null, parsed: null };

  constructor() {
    this.entries = catalogue();
    const byName = new Map(this.entries.map((e) => [e.name, e]));
    for (const f of libraryFunctions()) {
      const entry = byName.get(f.definition.name);
      if (!entry) throw new Error(`functions-extra: "${f.definition.name}" has no catalog-extra entry`);
      this.registry.set(entry.name, {
        name: entry.name,
        definition: f.definition,
        spilling: f.definition.spilling ?? false,
        core: f.core,
        minArgs: entry.minArgs,
        maxArgs: entry.maxArgs,
      });
    }
  }

  get generation(): number {
    return this.currentGeneration;
  }

  // ---- registry and catalogue ----------------------------------------------------------------

  /** Adds or replaces a function at run time; it takes any number of arguments. */
  registerFunction(definition: FunctionDefinition): void {
    const name = definition.name.toUpperCase();
    this.registry.set(name, { name, definition, spilling: definition.spilling ?? false, core: false, minArgs: 0, maxArgs: Infinity });
    this.parseCache.clear();
    this.shapes.clear();
    this.currentGeneration = ++generations;
    this.lastParsed = { body: null, parsed: null };
    this.spillCache.clear();
    this.scalarTexts.clear();
  }

  getFunctions(): readonly FunctionDefinition[] {
    return [...this.registry.values()].map((f) => f.definition);
  }

  /** The sorted names of every function the engine holds. */
  listFunctions(): string[] {
    return [...this.registry.keys()].sort();
  }

  catalogue(): readonly CatalogueEntry[] {
    return this.entries;
  }

  /** At most 12 catalogue entries whose name begins with the prefix, sorted by name. */
  autocomplete(prefix: string): CatalogueEntry[] {
    if (prefix === "") return this.entries.slice(0, AUTOCOMPLETE_LIMIT);
    const p = prefix.toUpperCase();
    return this.entries
      .filter((e) => e.name.startsWith(p))
      .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0))
      .slice(0, AUTOCOMPLETE_LIMIT);
  }

  lookup(name: string): RegisteredFunction | undefined {
    return this.registry.get(name);
  }

  call(fn: RegisteredFunction, args: readonly Node[], cx: CallContext): Value {
    if (args.length < fn.minArgs || args.length > fn.maxArgs)
      fail("#VALUE!", fn.core ? coreCountMessage(fn) : `${fn.name}: wrong number of arguments`);
    const def = fn.definition;
    try {
      const result = def.lazy ? def.evaluate(args, cx) : def.evaluate(argumentValues(args, cx), cx);
      if (!fn.core && typeof result === "number" && !Number.isFinite(result)) fail("#NUM!", `${fn.name}: result is not a finite number`);
      if (holdsNaN(result)) fail("#NUM!", `${fn.name}: result is not a number`);
      return result;
    } catch (e) {
      if (e instanceof FormulaFault || isStackOverflow(e) || fn.core) throw e;
      return fail("#VALUE!", `${fn.name}: unexpected failure`);
    }
  }

  // ---- caches by text ------------------------------------------------------------------------

  parseBody(body: string, ctx: EvaluationContext): ParsedFormula {
    // A formula is asked for several times in a row (its loops, then its value): the last answer is at hand.
    if (body === this.lastParsed.body) return this.lastParsed.parsed!;
    let parsed = this.parsedByShape(body) ?? this.parseCache.get(body);
    if (!parsed) {
      parsed = parseFormula(body, ctx.namedRangeResolver ?? null);
      if (parsed.usesNames) return parsed;
      putBounded(this.parseCache, PARSE_CACHE_SIZE, body, parsed);
    }
    this.lastParsed = { body, parsed };
    return parsed;
  }

  /** The tree of a text whose shape is known; a text of a new shape is parsed and its tree kept for the shape. */
  private parsedByShape(body: string): ParsedFormula | undefined {
    const shape = this.shapeOf(body);
    return shape ? filledTree(shape.tree, this.shapeCells) : undefined;
  }

  /**
   * The shape of a text, its cells read into `shapeCells`; null when the text has none that
   * serves. A text of a new shape is parsed: a failure to read is thrown, as a parse throws it.
   */
  private shapeOf(body: string): Shape | null {
    if (body.length > MAX_FORMULA_LENGTH) return null;
    const cells = this.shapeCells;
    const hash = shapeHash(body, cells);
    if (hash === null) return null;
    const kept = this.shapes.get(hash);
    if (kept !== undefined) {
      // Another key of the same hash: this text is read by the parser each time.
      return hasKey(body, kept.key) ? kept.shape : null;
    }
    const key = keyOf(body);
    const tree = shapeTree(parseFormula(body, null), cells);
    const shape =
      tree === null ? null : { tree, root: slottedTree(tree), slots: cells.length, spills: this.nodeMaySpill(tree), zones: undefined, valueZones: undefined };
    putBounded(this.shapes, PARSE_CACHE_SIZE, hash, { key, shape });
    return shape;
  }

  /** The tree and spilling of a formula cell's text, kept on its class while the registry stands. */
  formulaOf(cls: FormulaClass, ctx: EvaluationContext): KnownFormula {
    return this.learntOf(cls, ctx);
  }

  private learntOf(cls: FormulaClass, ctx: EvaluationContext): Learnt {
    const kept = cls.learnt as Learnt | undefined;
    if (kept !== undefined && kept.generation === this.generation) return kept;
    let parsed: ParsedFormula | null = null;
    let shape: Shape | null = null;
    try {
      shape = this.shapeOf(cls.body);
      if (!shape) parsed = this.parseBody(cls.body, ctx);
    } catch {
      // The failure becomes the cell's value when the formula is computed.
    }
    if (shape) {
      // Its zones are made when first asked for: most formulas of a big sheet need none until
      // they are filed among the readers (while the page waits for input, or at the first edit),
      // and a zone object for each would weigh on the collector while the sheet is computed.
      const learnt = new Learnt(this.generation, null, shape, this.shapeCells.slice(), shape.spills);
      cls.learnt = learnt;
      return learnt;
    }
    const learnt = new Learnt(this.generation, parsed, null, null, parsed !== null && this.nodeMaySpill(parsed.root));
    // A text naming ranges reads differently in each workbook.
    if (parsed !== null && !parsed.usesNames) cls.learnt = learnt;
    return learnt;
  }

  /** A text's zones from those of its shape and its cells. */
  private shapeZones(shape: Shape, learnt: Learnt): void {
    const cells = learnt.cells!;
    this.shapeRecipes(shape);
    const zones = shape.zones!;
    const valueZones = shape.valueZones!;
    learnt.zones = zones === "all" ? "all" : zonesFrom(zones, cells);
    learnt.valueZones = valueZones === zones ? learnt.zones : valueZones === "all" ? "all" : zonesFrom(valueZones, cells);
  }

  /** Which of a shape's references its zones come from, found once for the shape. */
  private shapeRecipes(shape: Shape): void {
    if (shape.zones === undefined) {
      const all = zoneRecipe(shape.tree, shape.slots, (root) => zonesOf(root, this.known, false));
      const values = zoneRecipe(shape.tree, shape.slots, (root) => zonesOf(root, this.known, true));
      shape.zones = all;
      // Mostly both lists agree: the text's lists are then one.
      shape.valueZones = all !== "all" && values !== "all" && all.length === values.length && all.every((z, i) => z === values[i]) ? all : values;
    }
  }

  surelyScalar(text: string): boolean {
    return this.scalarTexts.answer(text, this.functionSpills, passesOn);
  }

  private readonly functionSpills = (name: string): boolean | undefined => {
    const fn = this.registry.get(name);
    return fn === undefined ? undefined : ALWAYS_SPILLING.has(name) || fn.spilling;
  };

  maySpill(body: string, ctx: EvaluationContext): boolean {
    try {
      const shape = this.shapeOf(body);
      if (shape) return shape.spills;
    } catch {
      return false;
    }
    const hit = this.spillCache.get(body);
    if (hit !== undefined) return hit;
    let parsed: ParsedFormula;
    try {
      parsed = this.parseBody(body, ctx);
    } catch {
      return false;
    }
    const answer = this.nodeMaySpill(parsed.root);
    if (!parsed.usesNames) putBounded(this.spillCache, SPILL_CACHE_SIZE, body, answer);
    return answer;
  }

  private nodeMaySpill(node: Node): boolean {
    switch (node.type) {
      case "range":
      case "spill":
        return true;
      case "unary":
      case "percent":
        return this.nodeMaySpill(node.operand);
      case "binary":
        return this.nodeMaySpill(node.left) || this.nodeMaySpill(node.right);
      case "call":
        if (ALWAYS_SPILLING.has(node.name) || this.registry.get(node.name)?.spilling) return true;
        return PASS_THROUGH.has(node.name) && node.args.some((a) => this.nodeMaySpill(a));
      case "named":
        return this.nodeMaySpill(node.expr);
      default:
        return false;
    }
  }

  /**
   * The zones a formula reads; "all" when unknowable, including when it cannot be read. With
   * `valuesOnly`, only the zones whose values it reads (what a reference loop can run through).
   */
  private zones(cls: FormulaClass, ctx: EvaluationContext, valuesOnly: boolean): Zones {
    const learnt = this.learntOf(cls, ctx);
    if (!learnt.readable) return "all";
    if (learnt.shape !== null && learnt.zones === undefined) this.shapeZones(learnt.shape, learnt);
    learnt.zones ??= zonesOf(learnt.parsed!.root, this.known, false);
    if (!valuesOnly) return learnt.zones;
    // Only these functions read a reference without its values; without them both lists agree.
    learnt.valueZones ??= READS_REFERENCES_ONLY.test(cls.body) ? zonesOf(learnt.parsed!.root, this.known, true) : learnt.zones;
    return learnt.valueZones;
  }

  private readonly known = (name: string): boolean => this.registry.has(name);

  private resolvedZones(cls: FormulaClass, sheet: SheetView, ctx: EvaluationContext, valuesOnly: boolean): "all" | ResolvedZone[] | null {
    const z = this.zones(cls, ctx, valuesOnly);
    if (z === "all") return "all";
    return resolveZones(z, sheet.id, sheetIdsByName(ctx));
  }

  readonly formulaZones: FormulaZones = (cls, sheet, ctx) => this.resolvedZones(cls, sheet, ctx, false);

  /**
   * What a formula reads as the readers' index files it: the zones learnt from its text, shared
   * with it (hundreds of thousands of formulas are filed at once), unless one names its sheet.
   */
  readonly readerZones = (cls: FormulaClass, sheet: SheetView, ctx: EvaluationContext): ReaderZones => {
    const zones = this.zones(cls, ctx, false);
    if (zones === "all" || zones.every((z) => z.sheetName === null)) return zones;
    const byName = sheetIdsByName(ctx);
    const out: Zone[] = [];
    for (const z of zones) {
      const id = zoneSheet(z, sheet.id, byName);
      if (id === null) return null;
      out.push(z.sheetName === null ? z : { ...z, sheetName: null, sheetId: id });
    }
    return out;
  };

  /** The zones whose values a formula reads, sheets unresolved: the loop search resolves them as it goes. */
  readonly valueZones: TextZones = (cls, ctx) => this.zones(cls, ctx, true);

  /**
   * Whether the zones whose values a formula of sheet `sheet` reads are all on that sheet and
   * hold no formula cell of the sheet's index still to settle: a single formula cell that holds
   * its value, or is known to lie on no loop, leads a loop search nowhere. A formula of a known
   * shape is answered from its cells, without making its zones.
   */
  readsNoFormula(cls: FormulaClass, ctx: EvaluationContext, index: FormulaCellIndex, sheet: SheetId): boolean {
    const learnt = this.learntOf(cls, ctx);
    const shape = learnt.shape;
    const box = this.zoneBox;
    if (shape !== null && learnt.valueZones === undefined) {
      this.shapeRecipes(shape);
      const recipe = shape.valueZones!;
      if (recipe === "all") return false;
      for (let i = 0; i < recipe.length; i++) {
        recipeZone(recipe, i, learnt.cells!, box);
        if (!this.readsNoPending(ctx.memo, sheet, index, box[0]!, box[1]!, box[2]!, box[3]!)) return false;
      }
      return true;
    }
    const zones = this.zones(cls, ctx, true);
    if (zones === "all") return false;
    for (let i = 0; i < zones.length; i++) {
      const z = zones[i]!;
      if (z.sheetName !== null || z.sheetId !== null || !this.readsNoPending(ctx.memo, sheet, index, z.r1, z.c1, z.r2, z.c2)) return false;
    }
    return true;
  }

  private readonly zoneBox = [0, 0, 0, 0];

  private readsNoPending(memo: Memo, sheet: SheetId, index: FormulaCellIndex, r1: number, c1: number, r2: number, c2: number): boolean {
    if (!index.anyIn(r1, c1, r2, c2)) return true;
    return r1 === r2 && c1 === c2 && settled(memo, sheet, r1, c1);
  }

  // ---- parse ---------------------------------------------------------------------------------

  /** The tree of a formula text (with or without its "="), or the reading failure. */
  parse(text: string): Node | ErrorValue {
    const body = text.startsWith("=") ? text.slice(1) : text;
    if (body.length > MAX_FORMULA_LENGTH) return errorValue("#VALUE!", "Formula too long (max 100000)");
    try {
      return parseFormula(body, null).root;
    } catch (e) {
      const err = toErrorValue(e);
      return err.detail === "Empty formula" ? errorValue(err.code, "Empty") : err;
    }
  }

  // ---- top-level evaluation ------------------------------------------------------------------

  /** The value of a cell text: null for a blank, the literal, or the formula's value. */
  evaluate(text: string | null, ctx: EvaluationContext): Value {
    const cls = classifyCell(text);
    switch (cls.kind) {
      case "blank":
        return null;
      case "literal":
      case "uncertain":
        return cls.value;
      case "formula":
        break;
    }
    const at = ctx.currentRef ? parseAddress(ctx.currentRef) : null;
    const run = new Run(this, ctx);
    const attempt = (): Value => {
      const parsed = this.parseBody(cls.body, ctx);
      return run.evaluateNode(parsed.root, { sheet: ctx.sheet, row: at?.row ?? -1, col: at?.col ?? -1, cells: null });
    };
    return this.topLevel(run, attempt, () => this.rootsOf(cls, ctx.sheet, ctx));
  }

  /** The value of a cell of the current sheet, through the memo. */
  evaluateCell(address: CellAddress, ctx: EvaluationContext): Value {
    return this.cellThrough(address, ctx, null);
  }

  /**
   * Calls `f` with the value of each cell of the current sheet at the rows and columns of
   * `cells` (a row then a column for each), as `evaluateCell` gives it.
   */
  evaluateCells(cells: ArrayLike<number>, ctx: EvaluationContext, f: (row: number, col: number, value: Value) => void): void {
    // One run serves every cell: each top-level evaluation starts it afresh.
    const run = new Run(this, ctx);
    for (let i = 0; i < cells.length; i += 2) f(cells[i]!, cells[i + 1]!, this.cellAt(cells[i]!, cells[i + 1]!, ctx, run));
  }

  private cellThrough(address: CellAddress, ctx: EvaluationContext, shared: Run | null): Value {
    const p = parseAddress(address);
    if (!p) return errorValue("#REF!", `Invalid cell ref "${address}"`);
    return this.cellAt(p.row, p.col, ctx, shared);
  }

  private cellAt(row: number, col: number, ctx: EvaluationContext, shared: Run | null): Value {
    const values = ctx.memo.values;
    const known = values.get(ctx.sheet.id, row, col);
    if (known !== undefined) return known;
    const run = shared ?? new Run(this, ctx);
    if (ctx.memo.dropped.size > ctx.memo.dropped.first) {
      this.computeDropped(run, ctx, row, col);
      const now = values.get(ctx.sheet.id, row, col);
      if (now !== undefined) return now;
    }
    return this.topLevelCell(run, ctx.sheet, row, col);
  }

  /**
   * Computes first what the last edits took out, each cell after those it reads: down a long
   * chain, each then reads values already there, with no search from the far end. It stops
   * once the cell asked for (of the current sheet) holds its value: the page asks for the cells
   * in view, and the thousands of others an edit took out wait until they are read.
   */
  private computeDropped(run: Run, ctx: EvaluationContext, row: number, col: number): void {
    const memo = ctx.memo;
    const dropped = memo.dropped;
    const asked = ctx.sheet.id;
    let stopped = false;
    run.recomputing = true;
    try {
      for (let i = dropped.first; i < dropped.size; i++) {
        const cell = dropped.at(i);
        if (memo.values.has(cell.sheet, cell.row, cell.col)) continue;
        const view = sheetView(cell.sheet, ctx);
        if (!view) continue;
        // A formula still filed as it was when dropped has the same text: no need to read it again.
        const filed = memo.values.readers.filedAt(cell.sheet, cell.row, cell.col);
        if (filed === cell) this.topLevelCell(run, view, cell.row, cell.col, filed.text, filed.cls);
        else this.topLevelCell(run, view, cell.row, cell.col);
        if (i + 1 < dropped.size && memo.values.has(asked, row, col)) {
          dropped.first = i + 1;
          stopped = true;
          return;
        }
      }
    } finally {
      run.recomputing = false;
      if (!stopped) dropped.clear();
    }
  }

  /**
   * The value of a cell the memo holds no value for, computed from the top, kept in the memo when
   * the cell holds a text.
   */
  private topLevelCell(run: Run, sheet: SheetView, row: number, col: number, text: string | null = null, cls: CellClass | null = null): Value {
    run.reset();
    try {
      // A value computed without failing is in the memo already, unless the cell is empty.
      return run.valueToCompute(sheet, row, col, text, cls);
    } catch (e) {
      return this.afterFailure(run, e, sheet, row, col);
    }
  }

  /** The value of a top-level cell whose computation failed: recovered from, or the failure. */
  private afterFailure(run: Run, e: unknown, sheet: SheetView, row: number, col: number): Value {
    const value = isPassing(e)
      ? this.recover(
          run,
          () => run.cellValue(sheet, row, col),
          () => [{ sheet, row, col }],
        )
      : toErrorValue(e);
    const values = run.memo.values;
    if (!values.has(sheet.id, row, col) && sheet.cellText(addressOf(row, col))) values.set(sheet.id, row, col, value);
    return value;
  }

  private topLevel(run: Run, attempt: () => Value, roots: () => WalkRoot[]): Value {
    run.reset();
    try {
      return attempt();
    } catch (e) {
      if (!isPassing(e)) return toErrorValue(e);
    }
    return this.recover(run, attempt, roots);
  }

  /** After running out of depth or steps: the cells read are computed bottom-up, then once more from the top. */
  private recover(run: Run, attempt: () => Value, roots: () => WalkRoot[]): Value {
    run.evaluateBottomUp();
    walkDependencies(run, roots(), this.formulaZones);
    run.reset();
    try {
      return attempt();
    } catch (e) {
      return toErrorValue(e);
    }
  }

  private rootsOf(cls: FormulaClass, sheet: SheetView, ctx: EvaluationContext): WalkRoot[] {
    const zones = this.formulaZones(cls, sheet, ctx);
    if (zones === null || zones === "all") return [];
    const out: WalkRoot[] = [];
    for (const z of zones) {
      const view = sheetView(z.sheet, ctx);
      if (view) formulaCellsIn(view, z, formulaCellIndex(ctx.memo, view), (row, col) => out.push({ sheet: view, row, col }));
    }
    return out;
  }

  // ---- spills and invalidation ---------------------------------------------------------------

  /**
   * Removes from the memo the changed cells and every formula that reads them, directly or
   * through others. Answers false when the memo must be dropped instead: a spill is planned, a
   * formula that may spill is touched (a new block can cover cells already read as empty), the
   * used part of a sheet where whole columns or rows were cut has moved, a
   * sheet cannot be resolved, or the work exceeds its bounds; it is then dropped here.
   */
  invalidate(memo: Memo, changes: readonly CellChange[], ctx: EvaluationContext): boolean {
    return invalidateMemo(memo, changes, ctx, this);
  }

  /**
   * Files among the readers, until `deadline` (a `performance.now()` time), the formulas
   * computed since they were last filed, which the next edit would file first; answers
   * whether some are left. A page calls it while it waits for input.
   */
  fileReaders(ctx: EvaluationContext, deadline: number): boolean {
    return ctx.memo.values.catchUp(ctx, this, deadline);
  }

  /** The spill blocks of the current sheet; none on failure. */
  listSpills(ctx: EvaluationContext): SpillInfo[] {
    const run = new Run(this, ctx);
    try {
      const plan = run.ensurePlan(ctx.sheet);
      if (!plan) return [];
      return [...plan.blocks.values()].map((b) => ({ ref: b.anchor, row: b.row, col: b.col, rows: b.rows, cols: b.cols, values: b.values }));
    } catch {
      return [];
    }
  }
}
