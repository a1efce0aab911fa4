// Which formulas read which cells: a reverse index kept beside the memo, so that an edit finds the
// formulas to recompute without looking at every formula in the memo. A formula is filed once
// computed and stays filed while its text stands, whether its value is dropped or not.
import type { SheetId } from "./address";
import { CellMap } from "./cell-map";
import { type FormulaClass, classifyCell } from "./classify";
import type { EvaluationContext, SheetView } from "./context";
import type { Zone } from "./dependencies";
import { RangeCache } from "./range-cache";
import { sheetView } from "./sheet-cells";
import type { Value } from "./values";

/**
 * The zones a formula reads, each on the sheet of its id or else on the formula's own sheet
 * (no written sheet name left); "all" when unknowable, null when a sheet it names cannot be found.
 */
export type ReaderZones = "all" | readonly Zone[] | null;

/** A formula cell and what its text reads. */
export interface Reader {
  readonly sheet: SheetId;
  readonly row: number;
  readonly col: number;
  /** Null when a sheet it names cannot be found: then no edit can be judged. */
  readonly zones: ReaderZones;
  readonly spills: boolean;
  /** The text it was filed with and its class, which hold while it stays filed; null when its sheet was not found. */
  readonly text: string | null;
  readonly cls: FormulaClass | null;
  /** Set once it leaves the index: the column lists let it go later, all at once. */
  gone: boolean;
}

function readsCell(r: Reader, sheet: SheetId, row: number, col: number): boolean {
  for (const z of r.zones as readonly Zone[])
    if ((z.sheetId ?? r.sheet) === sheet && row >= z.r1 && row <= z.r2 && col >= z.c1 && col <= z.c2) return true;
  return false;
}

export interface DependencyReader {
  /** What a formula of `sheet` reads, as its reader is filed with. */
  readonly readerZones: (cls: FormulaClass, sheet: SheetView, ctx: EvaluationContext) => ReaderZones;
  maySpill(body: string, ctx: EvaluationContext): boolean;
}

/** Cells noted stale on one sheet before it is simpler to read the sheet's every cell. */
const MAX_STALE = 65_536;

/** Rectangles at most this many columns wide are filed under each of their columns. */
const NARROW = 16;

/**
 * The readers of narrow rectangles over one column, in a plain list: a sheet's running totals
 * and row sums file hundreds of thousands of them, where sets would cost a hashing each. A
 * reader that leaves is marked gone and skipped; the list is swept once half of it is.
 */
interface ColumnReaders {
  readonly list: Reader[];
  gone: number;
}

/** The readers of one sheet's rectangles: narrow ones by column, wide ones together. */
interface RectangleReaders {
  readonly byColumn: Map<number, ColumnReaders>;
  readonly wide: Set<Reader>;
}

function fileInColumn(byColumn: Map<number, ColumnReaders>, col: number, r: Reader, adding: boolean): void {
  let column = byColumn.get(col);
  if (adding) {
    if (!column) byColumn.set(col, (column = { list: [], gone: 0 }));
    // A reader is filed whole before the next: met again in a column, it is the last one there.
    if (column.list[column.list.length - 1] !== r) column.list.push(r);
    return;
  }
  if (!column) return;
  // Counted once per rectangle over the column, which may be more than once per reader: the
  // sweep then only comes sooner.
  if (++column.gone * 2 < column.list.length) return;
  const kept = column.list.filter((reader) => !reader.gone);
  if (kept.length === 0) byColumn.delete(col);
  else byColumn.set(col, { list: kept, gone: 0 });
}

/**
 * The readers filed under one cell: most cells are read by one formula, held as it is, where a
 * set would cost its own lookup and iteration on every cell an edit walks through; a few in a
 * list, in the order they were filed (a large sheet has hundreds of thousands of cells read by
 * two or three formulas, and a set weighs several times a short list); more in a set.
 */
type CellReaders = Reader | Reader[] | Set<Reader>;

/** The most readers a cell's list holds before they go in a set. */
const FEW_READERS = 8;

export class ReaderIndex {
  private readonly filed = new CellMap<Reader>();
  private readonly everything = new Set<Reader>();
  /** Readers of single cells, by sheet then address. */
  private readonly byCell = new CellMap<CellReaders>();
  /** Readers of rectangles, by sheet. */
  private readonly rectangles = new Map<SheetId, RectangleReaders>();
  // An edit asks for the readers of thousands of cells of one sheet in a row: its rectangles'
  // readers (or their absence) are kept at hand until the next filing.
  private lastSheet: SheetId | null = null;
  private lastRectangles: RectangleReaders | undefined = undefined;
  private unresolved = 0;
  /** What the last `readersOf` found; past `foundCount`, readers an earlier call found. */
  private readonly foundList: Reader[] = [];
  private foundCount = 0;

  /** Number of filed formula cells. */
  get size(): number {
    return this.filed.size;
  }

  /** Whether some filed formula names a sheet that cannot be found. */
  get blind(): boolean {
    return this.unresolved > 0;
  }

  has(sheet: SheetId, row: number, col: number): boolean {
    return this.filed.has(sheet, row, col);
  }

  /** The formula filed at a cell, if any. */
  filedAt(sheet: SheetId, row: number, col: number): Reader | undefined {
    return this.filed.get(sheet, row, col);
  }

  add(reader: Reader): void {
    this.filed.set(reader.sheet, reader.row, reader.col, reader);
    this.file(reader, true);
  }

  remove(sheet: SheetId, row: number, col: number): void {
    const reader = this.filed.get(sheet, row, col);
    if (!reader) return;
    this.filed.delete(sheet, row, col);
    reader.gone = true;
    this.file(reader, false);
  }

  clear(): void {
    this.filed.clear();
    this.everything.clear();
    this.byCell.clear();
    this.rectangles.clear();
    this.lastSheet = null;
    this.lastRectangles = undefined;
    this.unresolved = 0;
    this.foundList.length = 0;
    this.foundCount = 0;
  }

  /**
   * Finds the filed formulas that read a cell and pass `keep`, and answers how many; past `limit`
   * of them the search stops, answering one more than the limit. They are then `found(0)`,
   * `found(1)`… until the next call: an edit down a long chain asks once per cell, and the list
   * keeps its room from one call to the next.
   */
  readersOf(sheet: SheetId, row: number, col: number, keep: (r: Reader) => boolean, limit: number): number {
    this.foundCount = 0;
    if (sheet !== this.lastSheet) {
      this.lastSheet = sheet;
      this.lastRectangles = this.rectangles.get(sheet);
    }
    const byCell = this.byCell.get(sheet, row, col);
    // Mostly a cell is read by one formula, and nothing reads it through a range: found at once.
    if (this.everything.size === 0 && this.lastRectangles === undefined && !(byCell instanceof Set) && !Array.isArray(byCell)) {
      if (byCell !== undefined && keep(byCell)) this.addFound(byCell);
      return this.foundCount;
    }
    return this.readersOfAll(sheet, row, col, byCell, keep, limit);
  }

  /** `readersOf` where formulas reading every cell or ranges may read the cell too. */
  private readersOfAll(sheet: SheetId, row: number, col: number, byCell: CellReaders | undefined, keep: (r: Reader) => boolean, limit: number): number {
    if (this.everything.size > 0) for (const r of this.everything) if (keep(r) && this.addFound(r) > limit) return this.foundCount;
    const rectangles = this.lastRectangles;
    const byColumn = rectangles?.byColumn.get(col);
    const wide = rectangles !== undefined && rectangles.wide.size > 0 ? rectangles.wide : undefined;
    // A formula filed in two places (A1 and A1:A9) must come out once; filed in one list, it is there once.
    const seen = (byCell ? 1 : 0) + (byColumn ? 1 : 0) + (wide ? 1 : 0) > 1 ? new Set<Reader>() : null;
    if (byCell) {
      // Filed under the cell itself, a reader reads it: no need to look at its zones.
      if (byCell instanceof Set || Array.isArray(byCell)) {
        if (!this.gather(byCell, seen, null, row, col, keep, limit)) return this.foundCount;
      } else if (keep(byCell)) {
        seen?.add(byCell);
        if (this.addFound(byCell) > limit) return this.foundCount;
      }
    }
    if (byColumn && !this.gather(byColumn.list, seen, sheet, row, col, keep, limit)) return this.foundCount;
    if (wide) this.gather(wide, seen, sheet, row, col, keep, limit);
    return this.foundCount;
  }

  /** One of the readers the last `readersOf` found. */
  found(i: number): Reader {
    return this.foundList[i]!;
  }

  /**
   * Adds to the found list the readers of a set or list that read the cell; false once past the
   * limit. With no sheet, the set is the cell's own and each of its readers reads it.
   */
  private gather(readers: Iterable<Reader>, seen: Set<Reader> | null, sheet: SheetId | null, row: number, col: number, keep: (r: Reader) => boolean, limit: number): boolean {
    for (const r of readers) {
      // A column's list may still hold readers gone from the index.
      if (r.gone || seen?.has(r) || !keep(r) || (sheet !== null && !readsCell(r, sheet, row, col))) continue;
      seen?.add(r);
      if (this.addFound(r) > limit) return false;
    }
    return true;
  }

  private addFound(r: Reader): number {
    this.foundList[this.foundCount] = r;
    return ++this.foundCount;
  }

  private fileCell(sheet: SheetId, row: number, col: number, r: Reader, adding: boolean): void {
    const held = this.byCell.get(sheet, row, col);
    if (adding) {
      if (held === undefined) this.byCell.set(sheet, row, col, r);
      else if (held instanceof Set) held.add(r);
      else if (Array.isArray(held)) {
        if (held.includes(r)) return;
        if (held.length < FEW_READERS) held.push(r);
        else this.byCell.set(sheet, row, col, new Set([...held, r]));
      }
      // A second reader: a list, in the order they were filed.
      else if (held !== r) this.byCell.set(sheet, row, col, [held, r]);
      return;
    }
    if (held === r || (held instanceof Set && held.delete(r) && held.size === 0)) this.byCell.delete(sheet, row, col);
    else if (Array.isArray(held)) {
      const at = held.indexOf(r);
      if (at >= 0) held.splice(at, 1);
      if (held.length === 0) this.byCell.delete(sheet, row, col);
    }
  }

  private rectanglesOf(sheet: SheetId): RectangleReaders {
    let rectangles = this.rectangles.get(sheet);
    if (!rectangles) this.rectangles.set(sheet, (rectangles = { byColumn: new Map(), wide: new Set() }));
    return rectangles;
  }

  private file(r: Reader, adding: boolean): void {
    if (r.zones === null) {
      this.unresolved += adding ? 1 : -1;
      return;
    }
    if (r.zones === "all") {
      if (adding) this.everything.add(r);
      else this.everything.delete(r);
      return;
    }
    for (const z of r.zones) {
      const sheet = z.sheetId ?? r.sheet;
      if (z.r1 === z.r2 && z.c1 === z.c2) this.fileCell(sheet, z.r1, z.c1, r, adding);
      else {
        const rectangles = this.rectanglesOf(sheet);
        // What readersOf kept at hand may be this sheet's absence.
        this.lastSheet = null;
        if (z.c2 - z.c1 < NARROW) for (let c = z.c1; c <= z.c2; c++) fileInColumn(rectangles.byColumn, c, r, adding);
        else if (adding) rectangles.wide.add(r);
        else rectangles.wide.delete(r);
      }
    }
  }
}

/**
 * The memo's values by sheet then address: it notes the formula cells added since the readers
 * were last brought up to date; the values of large ranges are kept beside them.
 */
export class MemoValues extends CellMap<Value> {
  readonly readers = new ReaderIndex();
  readonly ranges = new RangeCache();
  /**
   * Large zones, by sheet and rectangle, whose every formula cell a loop search found settled
   * (on no loop, or holding a value): a table read by thousands of lookups is then walked once,
   * not once a lookup. Any value taken out, or loop marks let go, can unsettle a cell: the
   * marks go with it.
   */
  readonly settledZones = new Set<string>();
  /** Cells an edit changed or took out since the sheet was last read whole, as row, column pairs; null once too many. */
  private readonly stale = new Map<SheetId, number[] | null>();
  private staleSheet: SheetId | null = null;
  private staleCells: number[] | null = null;
  /** The formula cells added since the readers were brought up to date: entries `addedFirst` to `addedCount` of these lists. */
  private readonly addedSheets: SheetId[] = [];
  private readonly addedRows: number[] = [];
  private readonly addedCols: number[] = [];
  /**
   * What the computation read of each added formula, its text and class (null when it was set
   * otherwise) and whether it may spill, so that filing it reads and parses nothing again.
   */
  private readonly addedClasses: (FormulaClass | null)[] = [];
  private readonly addedTexts: string[] = [];
  private readonly addedSpills: boolean[] = [];
  private addedCount = 0;
  /** Where filing stopped for lack of time: the entries before it are filed. */
  private addedFirst = 0;

  override set(sheet: SheetId, row: number, col: number, value: Value): boolean {
    const added = super.set(sheet, row, col, value);
    // A formula computed again after an edit is filed still: nothing to catch up with.
    if (added && !this.readers.has(sheet, row, col)) this.noteAdded(sheet, row, col, null, "", false);
    return added;
  }

  /** Memorises a computed formula's value with the text and class it was computed from. */
  setComputed(sheet: SheetId, row: number, col: number, value: Value, text: string, cls: FormulaClass, spills: boolean): void {
    const added = super.set(sheet, row, col, value);
    if (added && !this.readers.has(sheet, row, col)) this.noteAdded(sheet, row, col, cls, text, spills);
  }

  private noteAdded(sheet: SheetId, row: number, col: number, cls: FormulaClass | null, text: string, spills: boolean): void {
    const i = this.addedCount++;
    this.addedSheets[i] = sheet;
    this.addedRows[i] = row;
    this.addedCols[i] = col;
    this.addedClasses[i] = cls;
    this.addedTexts[i] = text;
    this.addedSpills[i] = spills;
  }

  /** Memorises a literal's value: no formula, so nothing to file among the readers. */
  setLiteral(sheet: SheetId, row: number, col: number, value: Value): void {
    super.set(sheet, row, col, value);
  }

  override delete(sheet: SheetId, row: number, col: number): boolean {
    const gone = super.delete(sheet, row, col);
    if (gone) {
      this.noteStale(sheet, row, col);
      if (this.settledZones.size > 0) this.settledZones.clear();
    }
    return gone;
  }

  /** Notes a cell whose value must be computed again, so that reading the sheet whole finds it. */
  noteStale(sheet: SheetId, row: number, col: number): void {
    // An edit takes out thousands of cells of one sheet: its list is kept at hand.
    if (sheet !== this.staleSheet) {
      let listed = this.stale.get(sheet);
      if (listed === undefined) this.stale.set(sheet, (listed = []));
      this.staleSheet = sheet;
      this.staleCells = listed;
    }
    const cells = this.staleCells;
    if (!cells) return;
    if (cells.length >= MAX_STALE * 2) this.stale.set(sheet, (this.staleCells = null));
    else cells.push(row, col);
  }

  /** The cells noted stale on a sheet, now forgotten; null when they were too many to list. */
  takeStale(sheet: SheetId): readonly number[] | null {
    const cells = this.stale.get(sheet);
    this.stale.delete(sheet);
    this.staleSheet = null;
    return cells === undefined ? [] : cells;
  }

  /** Forgets the values; the readers, learnt from texts, stay until a text changes. */
  override clear(): void {
    super.clear();
    this.settledZones.clear();
    this.stale.clear();
    this.staleSheet = null;
    this.staleCells = null;
    this.ranges.clear();
    this.forgetAdded();
  }

  /**
   * Files the formula cells added since the last call that are not filed yet; with a deadline
   * (a `performance.now()` time), only those it leaves room for. Answers whether some are left.
   */
  catchUp(ctx: EvaluationContext, deps: DependencyReader, deadline = Infinity): boolean {
    const sheets = this.addedSheets;
    const rows = this.addedRows;
    const cols = this.addedCols;
    const count = this.addedCount;
    let i = this.addedFirst;
    // Filing reads texts and computes nothing: no cell is added on the way.
    for (; i < count; i++) {
      if ((i & 1023) === 1023 && performance.now() > deadline) break;
      const sheet = sheets[i]!;
      const row = rows[i]!;
      const col = cols[i]!;
      if (super.has(sheet, row, col) && !this.readers.has(sheet, row, col)) this.file(sheet, row, col, ctx, deps, i);
    }
    // Once all are filed, the lists give up their room: after a large sheet is computed they
    // hold an entry for each of its formulas, which nothing reads again.
    if (i === count) {
      this.forgetAdded();
      return false;
    }
    this.addedClasses.fill(null, this.addedFirst, i);
    this.addedTexts.fill("", this.addedFirst, i);
    this.addedFirst = i;
    return true;
  }

  /** Forgets the added cells and gives up their lists' room, as the values went with them. */
  private forgetAdded(): void {
    this.addedCount = 0;
    this.addedFirst = 0;
    this.addedSheets.length = 0;
    this.addedRows.length = 0;
    this.addedCols.length = 0;
    this.addedClasses.length = 0;
    this.addedTexts.length = 0;
    this.addedSpills.length = 0;
  }

  private file(sheet: SheetId, row: number, col: number, ctx: EvaluationContext, deps: DependencyReader, added: number): void {
    const view: SheetView | null = sheetView(sheet, ctx);
    if (!view) {
      this.readers.add({ sheet, row, col, zones: null, spills: false, text: null, cls: null, gone: false });
      return;
    }
    // The text computed is the text still there: an edit since catches the readers up first.
    const known = this.addedClasses[added] ?? null;
    const text = known ? this.addedTexts[added]! : view.textAt(row, col);
    const cls = known ?? classifyCell(text);
    if (cls.kind !== "formula") return;
    const zones = deps.readerZones(cls, view, ctx);
    const spills = zones !== null && (known ? this.addedSpills[added]! : deps.maySpill(cls.body, ctx));
    this.readers.add({ sheet, row, col, zones, spills, text, cls, gone: false });
  }
}
