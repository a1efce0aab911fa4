// The formula engine: the function registry, the caches by formula text, top-level evaluation
// with its recovery (dependency walk, second attempt), spill listing and memo invalidation.
import { type CellAddress, type SheetId, addressOf, parseAddress } from "./address";
import type { Node, ParsedFormula } from "./ast";
import { type CatalogueEntry, catalogue } from "./catalogue";
import { classifyCell } from "./classify";
import { type EvaluationContext, type Memo, type SheetView, cellKey, splitCellKey } from "./context";
import { type ResolvedZone, type Zones, resolveZones, zoneContains, zonesOf } from "./dependencies";
import { FormulaFault, fail, isStackOverflow } from "./errors";
import { type EngineServices, Run } from "./evaluator";
import { libraryFunctions } from "./functions/registry";
import type { CallContext, FunctionDefinition, RegisteredFunction } from "./functions/types";
import {
  AUTOCOMPLETE_LIMIT,
  MAX_FORMULA_LENGTH,
  MAX_INVALIDATED,
  MAX_INVALIDATION_WORK,
  MAX_WALK_STEPS,
  PARSE_CACHE_SIZE,
  SPILL_CACHE_SIZE,
  ZONE_CACHE_SIZE,
} from "./limits";
import { parseFormula } from "./parser";
import { type ErrorValue, type Value, errorValue } from "./values";

/** A block of a spilled array as the page draws it. */
export interface SpillInfo {
  readonly ref: CellAddress;
  readonly row: number;
  readonly col: number;
  readonly rows: number;
  readonly cols: number;
  readonly values: readonly Value[];
}

/** A changed cell; `previousText` lets invalidation see a formula that was replaced. */
export interface CellChange {
  readonly sheet: SheetId;
  readonly address: CellAddress;
  readonly previousText?: string | null;
}

const ALWAYS_SPILLING = new Set(["FILTER", "SORT", "UNIQUE", "TEXTSPLIT"]);
const PASS_THROUGH = new Set(["IF", "IFERROR", "IFNA"]);
const OWN_COUNT_MESSAGES: Readonly<Record<string, string>> = { IF: "IF takes 2 or 3 arguments" };

function coreCountMessage(fn: RegisteredFunction): string {
  const own = OWN_COUNT_MESSAGES[fn.name];
  if (own) return own;
  if (fn.maxArgs === Infinity) return `${fn.name} >= ${fn.minArgs} args`;
  if (fn.minArgs === fn.maxArgs) return `${fn.name} ${fn.minArgs} args`;
  return `${fn.name} ${fn.minArgs}-${fn.maxArgs} args`;
}

function putBounded<V>(map: Map<string, V>, limit: number, key: string, value: V): void {
  if (map.size >= limit) map.clear();
  map.set(key, value);
}

function toErrorValue(e: unknown): ErrorValue {
  if (e instanceof FormulaFault) return e.error;
  if (isStackOverflow(e)) return errorValue("#VALUE!", "Evaluation depth limit exceeded (max 1024)");
  return errorValue("#VALUE!", "Unexpected error");
}

function isPassing(e: unknown): boolean {
  return (e instanceof FormulaFault && e.passing) || isStackOverflow(e);
}

interface WalkRoot {
  readonly sheet: SheetView;
  readonly row: number;
  readonly col: number;
}

export class FormulaEngine implements EngineServices {
  private readonly registry = new Map<string, RegisteredFunction>();
  private readonly entries: readonly CatalogueEntry[];
  private readonly parseCache = new Map<string, ParsedFormula>();
  private readonly spillCache = new Map<string, boolean>();
  private readonly zoneCache = new Map<string, Zones>();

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

  // ---- registry and catalogue ----------------------------------------------------------------

  /** Adds or replaces a function at run time; it takes any number of arguments. */
  registerFunction(definition: FunctionDefinition): void {
    const name = definition.name.toUpperCase();
    this.registry.set(name, { name, definition, spilling: definition.spilling ?? false, core: false, minArgs: 0, maxArgs: Infinity });
    this.parseCache.clear();
    this.spillCache.clear();
    this.zoneCache.clear();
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
      const result = def.lazy
        ? def.evaluate(args, cx)
        : def.evaluate(
            args.map((a) => cx.evaluate(a)),
            cx,
          );
      if (!fn.core && typeof result === "number" && !Number.isFinite(result)) fail("#NUM!", `${fn.name}: result is not a finite number`);
      return result;
    } catch (e) {
      if (e instanceof FormulaFault || isStackOverflow(e) || fn.core) throw e;
      return fail("#VALUE!", `${fn.name}: unexpected failure`);
    }
  }

  // ---- caches by text ------------------------------------------------------------------------

  parseBody(body: string, ctx: EvaluationContext): ParsedFormula {
    const hit = this.parseCache.get(body);
    if (hit) return hit;
    const parsed = parseFormula(body, ctx.namedRangeResolver ?? null);
    if (!parsed.usesNames) putBounded(this.parseCache, PARSE_CACHE_SIZE, body, parsed);
    return parsed;
  }

  maySpill(body: string, ctx: EvaluationContext): boolean {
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

  /** The zones a formula reads; "all" when unknowable, including when it cannot be read. */
  zones(body: string, ctx: EvaluationContext): Zones {
    const hit = this.zoneCache.get(body);
    if (hit !== undefined) return hit;
    let parsed: ParsedFormula;
    try {
      parsed = this.parseBody(body, ctx);
    } catch {
      return "all";
    }
    const z = zonesOf(parsed.root, (name) => this.registry.has(name));
    if (!parsed.usesNames) putBounded(this.zoneCache, ZONE_CACHE_SIZE, body, z);
    return z;
  }

  private resolvedZones(body: string, sheet: SheetView, ctx: EvaluationContext): "all" | ResolvedZone[] | null {
    const z = this.zones(body, { ...ctx, sheet });
    if (z === "all") return "all";
    const byName = ctx.sheetResolver ? (name: string) => ctx.sheetResolver!(name)?.id ?? null : null;
    return resolveZones(z, sheet.id, byName);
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
      return run.evaluateNode(parsed.root, { sheet: ctx.sheet, row: at?.row ?? -1, col: at?.col ?? -1 });
    };
    return this.topLevel(run, attempt, () => this.rootsOf(cls.body, ctx.sheet, ctx));
  }

  /** The value of a cell of the current sheet, through the memo. */
  evaluateCell(address: CellAddress, ctx: EvaluationContext): Value {
    const p = parseAddress(address);
    if (!p) return errorValue("#REF!", `Invalid cell ref "${address}"`);
    const run = new Run(this, ctx);
    const attempt = (): Value => run.cellValue(ctx.sheet, p.row, p.col);
    const value = this.topLevel(run, attempt, () => [{ sheet: ctx.sheet, row: p.row, col: p.col }]);
    const key = cellKey(ctx.sheet.id, addressOf(p.row, p.col));
    if (!ctx.memo.values.has(key) && ctx.sheet.cellText(addressOf(p.row, p.col))) ctx.memo.values.set(key, value);
    return value;
  }

  private topLevel(run: Run, attempt: () => Value, roots: () => WalkRoot[]): Value {
    run.reset();
    try {
      return attempt();
    } catch (e) {
      if (!isPassing(e)) return toErrorValue(e);
    }
    this.walk(run, roots());
    run.reset();
    try {
      return attempt();
    } catch (e) {
      return toErrorValue(e);
    }
  }

  private rootsOf(body: string, sheet: SheetView, ctx: EvaluationContext): WalkRoot[] {
    const zones = this.resolvedZones(body, sheet, ctx);
    if (zones === null || zones === "all") return [];
    const out: WalkRoot[] = [];
    for (const z of zones) {
      const view = this.sheetView(z.sheet, ctx);
      if (view) this.formulaCellsIn(view, z, (row, col) => out.push({ sheet: view, row, col }));
    }
    return out;
  }

  private sheetView(id: SheetId, ctx: EvaluationContext): SheetView | null {
    if (id === ctx.sheet.id) return ctx.sheet;
    return ctx.sheetById?.(id) ?? null;
  }

  /** Calls `f` for each formula cell of a zone, reading the sheet's list when it is the cheaper way. */
  private formulaCellsIn(view: SheetView, z: ResolvedZone, f: (row: number, col: number) => void): void {
    let r2 = z.r2;
    let c2 = z.c2;
    if (view.extent) {
      const ext = view.extent();
      r2 = Math.min(r2, ext.rows - 1);
      c2 = Math.min(c2, ext.cols - 1);
    }
    if (r2 < z.r1 || c2 < z.c1) return;
    const area = (r2 - z.r1 + 1) * (c2 - z.c1 + 1);
    const list = view.listCells?.();
    if (list && list.size < area) {
      for (const [address, text] of list) {
        if (classifyCell(text).kind !== "formula") continue;
        const p = parseAddress(address);
        if (p && p.row >= z.r1 && p.row <= r2 && p.col >= z.c1 && p.col <= c2) f(p.row, p.col);
      }
      return;
    }
    for (let r = z.r1; r <= r2; r++)
      for (let c = z.c1; c <= c2; c++) {
        const text = view.cellText(addressOf(r, c));
        if (text && classifyCell(text).kind === "formula") f(r, c);
      }
  }

  /**
   * Evaluates the formula cells that the roots read, deepest first, with an explicit stack, so
   * a chain longer than the depth limit fills the memo from the bottom. A cell met again while
   * on the stack closes a loop: every cell of the loop becomes a circular-reference error.
   */
  private walk(run: Run, roots: readonly WalkRoot[]): void {
    const ctx = run.ctx;
    const memo = run.memo;
    interface Entry {
      readonly at: WalkRoot;
      readonly key: string;
      expanded: boolean;
    }
    const stack: Entry[] = [];
    const onStack = new Map<string, number>();
    const expanded = new Set<string>();
    const push = (at: WalkRoot) => stack.push({ at, key: cellKey(at.sheet.id, addressOf(at.row, at.col)), expanded: false });
    for (let i = roots.length - 1; i >= 0; i--) push(roots[i]!);
    let steps = 0;
    while (stack.length > 0 && ++steps <= MAX_WALK_STEPS) {
      const top = stack[stack.length - 1]!;
      if (memo.values.has(top.key)) {
        stack.pop();
        if (top.expanded) onStack.delete(top.key);
        continue;
      }
      if (!top.expanded) {
        if (expanded.has(top.key)) {
          stack.pop();
          continue;
        }
        const text = top.at.sheet.cellText(addressOf(top.at.row, top.at.col));
        const cls = classifyCell(text);
        if (cls.kind !== "formula") {
          stack.pop();
          continue;
        }
        top.expanded = true;
        expanded.add(top.key);
        onStack.set(top.key, stack.length - 1);
        const zones = this.resolvedZones(cls.body, top.at.sheet, ctx);
        if (zones === null || zones === "all") continue;
        for (const z of zones) {
          const view = this.sheetView(z.sheet, ctx);
          if (!view) continue;
          this.formulaCellsIn(view, z, (row, col) => {
            const key = cellKey(view.id, addressOf(row, col));
            if (memo.values.has(key)) return;
            const loopAt = onStack.get(key);
            if (loopAt !== undefined) {
              for (let i = loopAt; i < stack.length; i++) {
                const e = stack[i]!;
                if (e.expanded && onStack.has(e.key)) memo.values.set(e.key, errorValue("#REF!", "Circular reference"));
              }
              return;
            }
            if (!expanded.has(key)) push({ sheet: view, row, col });
          });
        }
        continue;
      }
      stack.pop();
      onStack.delete(top.key);
      run.reset();
      try {
        run.cellValue(top.at.sheet, top.at.row, top.at.col);
      } catch (e) {
        memo.values.set(top.key, toErrorValue(e));
      }
    }
  }

  // ---- spills and invalidation ---------------------------------------------------------------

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

  /**
   * Removes from the memo the changed cells and every formula that reads them, directly or
   * through others. Answers false when the memo must be dropped instead: a spill is planned, a
   * formula that may spill is touched (a new block can cover cells already read as empty), a
   * sheet cannot be resolved, or the work exceeds its bounds.
   */
  invalidate(memo: Memo, changes: readonly CellChange[], ctx: EvaluationContext): boolean {
    for (const plan of memo.plans.values()) if (plan.hasSpills()) return false;
    const spills = (text: string | null | undefined, sheet: SheetView): boolean => {
      const cls = classifyCell(text);
      return cls.kind === "formula" && this.maySpill(cls.body, { ...ctx, sheet });
    };
    const queue: { sheet: SheetId; row: number; col: number }[] = [];
    for (const ch of changes) {
      const view = this.sheetView(ch.sheet, ctx);
      const p = parseAddress(ch.address);
      if (!view || !p) return false;
      if (spills(ch.previousText, view) || spills(view.cellText(ch.address), view)) return false;
      memo.values.delete(cellKey(ch.sheet, ch.address));
      queue.push({ sheet: ch.sheet, row: p.row, col: p.col });
    }
    interface Dependent {
      readonly key: string;
      readonly sheet: SheetId;
      readonly row: number;
      readonly col: number;
      readonly zones: "all" | ResolvedZone[];
      readonly spills: boolean;
      removed: boolean;
    }
    const dependents: Dependent[] = [];
    for (const key of memo.values.keys()) {
      const { sheet, address } = splitCellKey(key);
      const view = this.sheetView(sheet, ctx);
      if (!view) return false;
      const cls = classifyCell(view.cellText(address));
      if (cls.kind !== "formula") continue;
      const zones = this.resolvedZones(cls.body, view, ctx);
      if (zones === null) return false;
      const p = parseAddress(address)!;
      dependents.push({ key, sheet, row: p.row, col: p.col, zones, spills: this.maySpill(cls.body, { ...ctx, sheet: view }), removed: false });
    }
    let remaining = dependents.length;
    for (let qi = 0; qi < queue.length; qi++) {
      if (qi + 1 > MAX_INVALIDATED) return false;
      if (remaining * (queue.length - qi) > MAX_INVALIDATION_WORK) return false;
      const cell = queue[qi]!;
      for (const d of dependents) {
        if (d.removed) continue;
        if (d.zones !== "all" && !d.zones.some((z) => zoneContains(z, cell.sheet, cell.row, cell.col))) continue;
        if (d.spills) return false;
        d.removed = true;
        remaining--;
        memo.values.delete(d.key);
        queue.push({ sheet: d.sheet, row: d.row, col: d.col });
      }
    }
    return true;
  }
}
