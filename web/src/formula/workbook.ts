// The workbook model the spreadsheet page feeds: ordered sheets (by id, names need not be
// unique), their cell texts, the named ranges; it owns the memo and keeps it across edits when
// the invalidation allows, so an edit recomputes only what depends on it.
import { type CellAddress, type SheetId, addressOf, cellAddress, parseAddress } from "./address";
import { CellFill } from "./cell-fill";
import { type EvaluationContext, Memo, type SheetExtent, type SheetView } from "./context";
import { type CellChange, FormulaEngine, type SpillInfo } from "./engine";
import type { Rectangle } from "./dependencies";
import type { NamedRangeTarget } from "./parser";
import { type CellClass, classifyCell, plainNumber } from "./classify";
import { readsOnlyWithin } from "./read-within";
import { opensFormula } from "./sheet-cells";
import { SheetValues } from "./sheet-values";
import { showValue } from "./text-forms";
import type { Value } from "./values";

export interface SheetInfo {
  readonly id: string;
  readonly name: string;
}

/** A named range as the store lists it; `sheet_id` null means the whole workbook. */
export interface NamedRangeInfo {
  readonly name: string;
  readonly range_ref: string;
  readonly sheet_id: string | null;
}

export interface WorkbookOptions {
  readonly engine?: FormulaEngine;
  readonly clock?: () => number;
  readonly random?: () => number;
}

let shared: FormulaEngine | null = null;

const PRESIZED_ROWS = 65_536;

/** The page's single engine, created on first use. */
export function formulaEngine(): FormulaEngine {
  shared ??= new FormulaEngine();
  return shared;
}

/**
 * A sheet's texts by column then row: a read costs two indexings where a map by address would
 * make and hash an address string for each cell.
 */
class SheetData implements SheetView {
  readonly id: SheetId;
  name: string;
  private columns: (string | undefined)[][] = [];
  /** The class of each text once asked for: a formula cell is classified on every read, the sheet's cells in a few passes. */
  private classes: (CellClass | undefined)[][] = [];
  /** The columns that hold, or held since the last load, a text that may be a formula: the others hold none. */
  private formulaColumns: boolean[] = [];
  /** The last formula text classified, and its class. */
  private lastFormula: string | null = null;
  private lastClass: CellClass | null = null;
  private count = 0;
  private used: SheetExtent | null = { rows: 0, cols: 0 };
  /** The texts by address, made when asked for and kept until a text changes. */
  private listed: Map<CellAddress, string> | null = null;

  constructor(id: SheetId, name: string) {
    this.id = id;
    this.name = name;
  }

  /** How many cells hold a text. */
  get size(): number {
    return this.count;
  }

  cellText(address: CellAddress): string | null {
    const p = parseAddress(address);
    return p ? (this.columns[p.col]?.[p.row] ?? null) : null;
  }

  textAt(row: number, col: number): string | null {
    return this.columns[col]?.[row] ?? null;
  }

  readonly classAt = (row: number, col: number): CellClass => {
    const known = this.classes[col]?.[row];
    if (known !== undefined) return known;
    const texts = this.columns[col];
    const text = texts?.[row] ?? null;
    // A text opening with "=" gets a class of its own, kept here; the same text down a column
    // shares its class, and what the engine learns of it.
    const own = text !== null && text.charCodeAt(0) === 61;
    let cls: CellClass;
    if (own && text === this.lastFormula) cls = this.lastClass!;
    else {
      cls = classifyCell(text, !own);
      if (own) {
        this.lastFormula = text;
        this.lastClass = cls;
      }
    }
    // Made as long as the column of texts: filled one by one, it would be copied as it grows.
    // Not past PRESIZED_ROWS, where an array made with its length is no longer a plain list.
    const length = texts?.length ?? 0;
    (this.classes[col] ??= length <= PRESIZED_ROWS ? new Array<CellClass | undefined>(length) : [])[row] = cls;
    return cls;
  };

  readonly forEachText = (f: (row: number, col: number, text: string) => void): void => {
    const columns = this.columns;
    for (let col = 0; col < columns.length; col++) {
      const rows = columns[col];
      if (!rows) continue;
      for (let row = 0; row < rows.length; row++) {
        const text = rows[row];
        if (text !== undefined) f(row, col, text);
      }
    }
  };

  readonly forEachFormulaText = (f: (row: number, col: number, text: string) => void): void => {
    const columns = this.columns;
    for (let col = 0; col < columns.length; col++) {
      const rows = columns[col];
      if (!rows || !this.formulaColumns[col]) continue;
      for (let row = 0; row < rows.length; row++) {
        const text = rows[row];
        if (text !== undefined && opensFormula(text)) f(row, col, text);
      }
    }
  };

  readonly listCells = (): ReadonlyMap<CellAddress, string> => {
    if (!this.listed) {
      const listed = new Map<CellAddress, string>();
      this.forEachText((row, col, text) => listed.set(addressOf(row, col), text));
      this.listed = listed;
    }
    return this.listed;
  };

  readonly extent = (): SheetExtent => {
    if (!this.used) {
      let rows = 0;
      let cols = 0;
      this.forEachText((row, col) => {
        if (row + 1 > rows) rows = row + 1;
        if (col + 1 > cols) cols = col + 1;
      });
      this.used = { rows, cols };
    }
    return this.used;
  };

  clear(): void {
    this.columns = [];
    this.classes = [];
    this.formulaColumns = [];
    this.count = 0;
    this.used = { rows: 0, cols: 0 };
    this.listed = null;
  }

  /** Replaces every text by those given, keyed by address, or by those of a fill. */
  load(cells: Iterable<readonly [string, string]> | CellFill): void {
    const fill = cells instanceof CellFill ? cells : new CellFill().putAll(cells);
    this.clear();
    this.columns = fill.columns;
    this.formulaColumns = fill.formulaColumns;
    this.count = fill.count;
    this.used = { rows: fill.rows, cols: fill.cols };
  }

  /** Writes a text; an empty text or null empties the cell. Answers the previous text. */
  write(row: number, col: number, text: string | null): string | null {
    const rows = this.columns[col];
    const before = rows?.[row] ?? null;
    const filled = text !== null && text !== "";
    if (filled) {
      (rows ?? (this.columns[col] = []))[row] = text;
      if (opensFormula(text)) this.formulaColumns[col] = true;
    } else if (before !== null) rows![row] = undefined;
    else return null;
    this.listed = null;
    const classes = this.classes[col];
    if (classes !== undefined && classes[row] !== undefined) classes[row] = undefined;
    if ((before !== null) === filled) return before;
    this.count += filled ? 1 : -1;
    if (this.used) this.resize(row, col, filled);
    return before;
  }

  /** Keeps the used part up to date after a cell is filled or emptied, without reading every cell. */
  private resize(row: number, col: number, filled: boolean): void {
    const used = this.used!;
    if (filled) {
      if (row + 1 > used.rows || col + 1 > used.cols) this.used = { rows: Math.max(used.rows, row + 1), cols: Math.max(used.cols, col + 1) };
    }
    // An emptied cell on the edge may shrink it: measured again when next asked.
    else if (row + 1 === used.rows || col + 1 === used.cols) this.used = null;
  }
}

export class Workbook {
  readonly engine: FormulaEngine;
  readonly memo = new Memo();
  private sheets: SheetData[] = [];
  private readonly byId = new Map<SheetId, SheetData>();
  private names: readonly NamedRangeInfo[] = [];
  private readonly clock: (() => number) | undefined;
  private readonly random: (() => number) | undefined;

  constructor(options: WorkbookOptions = {}) {
    this.engine = options.engine ?? formulaEngine();
    this.clock = options.clock;
    this.random = options.random;
  }

  /** Sets the ordered sheet list; cells of sheets that stay are kept, the memo is dropped. */
  setSheets(list: readonly SheetInfo[]): void {
    const next: SheetData[] = [];
    for (const s of list) {
      const id = s.id as SheetId;
      const existing = this.byId.get(id);
      if (existing) {
        existing.name = s.name;
        next.push(existing);
      } else next.push(new SheetData(id, s.name));
    }
    this.sheets = next;
    this.byId.clear();
    for (const s of next) this.byId.set(s.id, s);
    this.memo.clear();
  }

  sheetList(): SheetInfo[] {
    return this.sheets.map((s) => ({ id: s.id, name: s.name }));
  }

  setNamedRanges(list: readonly NamedRangeInfo[]): void {
    this.names = [...list];
    this.memo.clear();
  }

  /** Replaces every cell of a sheet (a load); the memo is dropped. A fill is taken as it is, not copied. */
  loadCells(sheet: string, cells: Iterable<readonly [string, string]> | CellFill): void {
    this.sheet(sheet).load(cells);
    this.memo.clear();
  }

  /**
   * Applies one edit of cell texts and keeps the memo when only what depends on the changed
   * cells had to go; answers whether the memo was kept.
   */
  editCells(sheet: string, changes: Iterable<readonly [string, string | null]>): boolean {
    const data = this.sheet(sheet);
    const applied: CellChange[] = [];
    for (const [raw, text] of changes) {
      const address = cellAddress(raw);
      const p = parseAddress(address)!;
      const previousText = data.write(p.row, p.col, text);
      applied.push({ sheet: data.id, address, previousText });
    }
    // When the edit cannot be judged, the invalidation drops the memo itself.
    return this.engine.invalidate(this.memo, applied, this.context(sheet));
  }

  cellText(sheet: string, address: string): string | null {
    return this.sheet(sheet).cellText(cellAddress(address));
  }

  /** The evaluation context of a sheet, as the engine's calls take it. */
  context(sheet: string, currentRef: string | null = null): EvaluationContext {
    const data = this.sheet(sheet);
    return {
      sheet: data,
      sheetResolver: (name) => this.sheetByName(name),
      sheetById: (id) => this.byId.get(id) ?? null,
      namedRangeResolver: (name) => this.resolveName(name),
      currentRef: currentRef === null ? null : cellAddress(currentRef),
      memo: this.memo,
      ...(this.clock ? { clock: this.clock } : {}),
      ...(this.random ? { random: this.random } : {}),
    };
  }

  value(sheet: string, address: string): Value {
    return this.engine.evaluateCell(cellAddress(address), this.context(sheet));
  }

  shown(sheet: string, address: string): string {
    return showValue(this.value(sheet, address));
  }

  /** Every non-empty cell of a sheet and every cell a spill covers, with its value. */
  evaluateSheet(sheet: string): SheetValues {
    const data = this.sheet(sheet);
    const ctx = this.context(sheet);
    const memo = this.memo.values;
    // The memo holds values of non-empty cells only: as many as the sheet has means all of them.
    // Mostly what is missing is what the last edits took out, and only that is computed first.
    // Plain numbers, most of a large sheet's cells, are read first in one pass that lists the
    // other cells, computed next in the sheet's order: the numbers are not visited again.
    if (memo.sizeOf(data.id) === 0) {
      memo.takeStale(data.id);
      const rest = new Int32Array(data.size * 2);
      let at = 0;
      data.forEachText((row, col, text) => {
        const n = plainNumber(text);
        if (n !== null) memo.setLiteral(data.id, row, col, n);
        else {
          rest[at++] = row;
          rest[at++] = col;
        }
      });
      this.engine.evaluateCells(rest.subarray(0, at), ctx, () => {});
    } else if (memo.sizeOf(data.id) < data.size) {
      const stale = memo.takeStale(data.id);
      if (stale) this.engine.evaluateCells(stale, ctx, () => {});
    }
    let out: SheetValues;
    if (memo.sizeOf(data.id) === data.size) out = new SheetValues(memo.copyColumns(data.id), data.size);
    else {
      out = new SheetValues();
      // Made at its size: pushed to, a list of a large sheet's cells is copied each time it grows.
      const cells = new Int32Array(data.size * 2);
      let at = 0;
      data.forEachText((row, col) => {
        cells[at++] = row;
        cells[at++] = col;
      });
      this.engine.evaluateCells(cells, ctx, (row, col, value) => out.set(row, col, value));
    }
    for (const spill of this.engine.listSpills(ctx)) {
      for (let i = 0; i < spill.rows; i++)
        for (let j = 0; j < spill.cols; j++) {
          if (i === 0 && j === 0) continue;
          out.set(spill.row + i, spill.col + j, spill.values[i * spill.cols + j] ?? null);
        }
    }
    return out;
  }

  /**
   * Whether a cell's value can be told from the cells of `known` alone, the part of the sheet
   * whose texts are all loaded; `judged` keeps the answers over the same texts.
   */
  readsOnlyWithin(sheet: string, row: number, col: number, known: Rectangle, judged: Map<number, boolean>): boolean {
    return readsOnlyWithin(this.engine, this.context(sheet), row, col, known, judged);
  }

  listSpills(sheet: string): SpillInfo[] {
    return this.engine.listSpills(this.context(sheet));
  }

  /** Evaluates a text typed into the formula bar without storing it. */
  evaluate(sheet: string, text: string, at: string | null = null): Value {
    return this.engine.evaluate(text, this.context(sheet, at));
  }

  private sheet(id: string): SheetData {
    const data = this.byId.get(id as SheetId);
    if (!data) throw new Error(`unknown sheet id ${id}`);
    return data;
  }

  /** A written sheet name: the first sheet in tab order whose name matches without regard to case. */
  private sheetByName(name: string): SheetView | null {
    const lower = name.toLowerCase();
    return this.sheets.find((s) => s.name.toLowerCase() === lower) ?? null;
  }

  /** The first named range whose upper-cased name matches, read in its own sheet when scoped. */
  private resolveName(upper: string): NamedRangeTarget | null {
    const hit = this.names.find((n) => n.name.toUpperCase() === upper);
    if (!hit) return null;
    return { rangeRef: hit.range_ref, sheetId: hit.sheet_id === null ? null : (hit.sheet_id as SheetId) };
  }
}
