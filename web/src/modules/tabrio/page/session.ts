// One open workbook on the page: its sheets, every cell text fed to the formula engine, the
// named ranges, the pending saves of cells and settings, and the undo history. React reads it
// through `subscribe` and `revision`; everything else here is plain code.
import { CellFill, type Rectangle, Workbook, addressOf, fillInTurns } from "../../../formula";
import * as api from "../api";
import type { CellMetadata, CellMetadataInput, CellText, NamedRange, Sheet, SheetSetting, Spreadsheet } from "../api";
import type { StructuralChange } from "../references/mapping";
import { interruptedImportsSwept } from "../exchange/importMark";
import { type ImportUnderWay, importUnderWay } from "../exchange/writeImport";
import { SettingsStore } from "../settings/settingsStore";
import { moveWaitingScript } from "../gallery/templateScript";
import { CellSaver } from "./cellSaver";
import { FIRST_SCREEN, inFirstScreen } from "./firstScreen";
import { History, type HistoryEntry } from "./history";
import { type EditRefusal, type StructuralEditDeps, type StructuralUndo, refusal, runStructuralEdit, undoStructuralEdit } from "./structuralEdit";

export interface CellEdit {
  readonly row: number;
  readonly col: number;
  /** The new text; empty clears the cell. */
  readonly text: string;
}

/** The eight formatting attributes of a cell; a member set to null clears it. */
export type FormatPatch = Partial<Omit<CellMetadata, "sheet_id" | "row" | "col">>;

const FORMAT_KEYS = ["color_id", "bg_color_id", "color_hex", "bg_color_hex", "font_weight", "font_style", "text_align", "number_format"] as const;

/** Formatting is written cell by cell: a larger rectangle would mean that many calls. */
export const FORMAT_CELL_LIMIT = 10_000;

export const cellKey = (row: number, col: number) => `${row},${col}`;

export interface SessionServices {
  /** A failure of work that no user action awaits (a delayed save). */
  readonly onBackgroundFailure: (error: unknown) => void;
  readonly workbook?: Workbook;
}

/** Why a workbook cannot be shown: it is gone, or it has no sheet. */
export class WorkbookUnavailable extends Error {
  constructor(readonly reason: "missing" | "noSheets") {
    super(reason);
  }
}

/** A rectangle too large to format cell by cell. */
export class TooManyCells extends Error {
  constructor(readonly limit: number) {
    super(`more than ${limit} cells`);
  }
}

/**
 * The sheet last shown of each workbook opened since the page loaded: a workbook never shown
 * on another sheet has no active sheet of record, and its first sheet is the one shown.
 */
const lastShownSheet = new Map<string, string>();

export { FIRST_SCREEN };

/** How long a sheet whose first screen is in may wait for the rest before it is drawn from that part. */
const WHOLE_SHEET_GRACE_MS = 120;

/**
 * What `partial` holds while no cell is loaded yet: the sheet's frame (headers, lines, tabs,
 * toolbars) is drawn, none of its cells.
 */
export const NO_CELLS: Rectangle = { r1: 0, c1: 0, r2: -1, c2: -1 };

/** The reads of one sheet: its first screen, all of its cells, its formatting and its settings. */
interface SheetRead {
  readonly sheetId: string;
  readonly firstScreen: Promise<CellText[]>;
  readonly cells: Promise<Iterable<readonly [string, string]>>;
  readonly formats: Promise<CellMetadata[]>;
  readonly settings: Promise<SheetSetting[]>;
}

/** A sheet's texts by address: from the import still writing them, else as stored. */
const cellsOf = (sheetId: string, pending: ImportUnderWay | null): Promise<Iterable<readonly [string, string]>> => {
  const imported = pending?.texts.get(sheetId);
  return imported ? Promise.resolve(imported) : api.listCells(sheetId, null, true).then(textsOf);
};

/** A sheet's settings documents as stored, with those the import still writing it has not written yet. */
const settingsOf = (sheetId: string, pending: ImportUnderWay | null): Promise<SheetSetting[]> => {
  const read = api.getSheetSettings(sheetId);
  const later = pending?.laterSettings(sheetId) ?? [];
  if (later.length === 0) return read;
  const keys = new Set(later.map((s) => s.key));
  return read.then((stored) => [...stored.filter((s) => !keys.has(s.key)), ...later]);
};

/** A sheet's formatting: from the import still writing it, else as stored. */
const formatsOf = (sheetId: string, pending: ImportUnderWay | null): Promise<CellMetadata[]> => {
  const imported = pending?.formats(sheetId);
  return imported ? Promise.resolve(imported) : api.getCellMetadata(sheetId);
};

function readSheet(sheetId: string, pending: ImportUnderWay | null): SheetRead {
  const range = { row_from: FIRST_SCREEN.r1, row_to: FIRST_SCREEN.r2 + 1, col_from: FIRST_SCREEN.c1, col_to: FIRST_SCREEN.c2 + 1 };
  // Asked for first, so that it is answered before the whole sheet.
  const firstScreen = api.listCells(sheetId, range, true);
  return { sheetId, firstScreen, cells: cellsOf(sheetId, pending), formats: formatsOf(sheetId, pending), settings: settingsOf(sheetId, pending) };
}

/** Resolves once the browser has painted its next frame (at once where nothing paints). */
export const afterNextPaint = () =>
  new Promise<void>((done) => (typeof requestAnimationFrame === "undefined" ? done() : requestAnimationFrame(() => setTimeout(done, 0))));

/** How long one turn of reading a large import's cells may hold the page's thread. */
const FILL_TURN_MS = 30;

const nextTask = () => new Promise<void>((done) => setTimeout(done, 0));

/** Reads each sheet's texts in turns, one sheet after another. */
async function fillSheets(cells: readonly Iterable<readonly [string, string]>[]): Promise<CellFill[]> {
  const fills: CellFill[] = [];
  for (const sheet of cells) fills.push(await fillInTurns(sheet, nextTask, FILL_TURN_MS));
  return fills;
}

/** Texts by address of the cells that hold one. */
const textsOf = (cells: readonly CellText[]) =>
  cells.filter(([, , value]) => value !== null && value !== "").map(([row, col, value]) => [addressOf(row, col), value!] as const);

export class WorkbookSession {
  readonly workbook: Workbook;
  readonly saver: CellSaver;
  readonly settings: SettingsStore;
  readonly history = new History();
  sheets: Sheet[] = [];
  namedRanges: NamedRange[] = [];
  /** Each sheet's cell formatting by "row,col". */
  metadata = new Map<string, Map<string, CellMetadata>>();
  activeSheetId = "";
  revision = 0;
  /**
   * The part of the active sheet whose cells are all loaded while the rest are read: NO_CELLS
   * until any is, then its first screen when it is drawn from it. Null once every cell of the
   * workbook is.
   */
  partial: Rectangle | null = NO_CELLS;
  /** Settles once every cell of the workbook is loaded (and stored); rejects when that failed. */
  complete: Promise<void> = Promise.resolve();
  /**
   * The import whose cells are still being written, while they are: the workbook is drawn and
   * computed from its texts, and takes no input until the store holds every one of them.
   */
  storing: ImportUnderWay | null = null;
  private judged = { revision: -1, answers: new Map<number, boolean>() };
  private readonly listeners = new Set<() => void>();
  private structuralRunning = false;

  private readonly onBackgroundFailure: (error: unknown) => void;

  constructor(
    public spreadsheet: Spreadsheet,
    services: SessionServices,
  ) {
    this.onBackgroundFailure = services.onBackgroundFailure;
    this.workbook = services.workbook ?? new Workbook();
    this.saver = new CellSaver(api.setCellsBatch, services.onBackgroundFailure);
    // A sheet read while an import is still writing it gets the settings not written yet from there.
    this.settings = new SettingsStore({ ...api, getSheetSettings: (sheetId) => settingsOf(sheetId, this.storing) }, services.onBackgroundFailure);
    this.settings.subscribe(() => this.changed());
  }

  /**
   * Opens a workbook with the cells of every sheet, so that formulas between sheets compute.
   * The sheets come with the workbook, so their cells, formatting and named ranges and the
   * active sheet's settings are read at once. `sheetHint`, the sheet the workbook list says is
   * active (else the one last shown here), is read while the workbook itself is; a hint that
   * turns out not to be one of its sheets is only a wasted read.
   *
   * When the active sheet's first screen is in before all of the cells are, the session is
   * answered with none of them loaded (`partial` is NO_CELLS), so that the page draws the
   * workbook's frame while they are read, and `complete` settles once they all are; a sheet
   * whose cells are still not all in a moment later is drawn from its first screen meanwhile.
   * A sheet under a filter waits for all of its cells, since what its filter hides depends on
   * every row.
   */
  static async open(id: string, services: SessionServices, sheetHint: string | null = null): Promise<WorkbookSession> {
    // A link followed just after login may name a workbook an interrupted import left: it is
    // gone once the start's removal is over, not shown for a moment in part.
    await interruptedImportsSwept();
    sheetHint ??= lastShownSheet.get(id) ?? null;
    const pending = importUnderWay(id);
    const early = sheetHint === null ? null : readSheet(sheetHint, pending);
    const ranges = api.listNamedRanges(id);
    // Awaited only when needed: a failure of an unused read is no failure.
    for (const read of [early?.firstScreen, early?.cells, early?.formats, early?.settings, ranges]) read?.catch(() => undefined);
    const found = await api.getSpreadsheet(id);
    if (!found) throw new WorkbookUnavailable("missing");
    if (found.sheets.length === 0) throw new WorkbookUnavailable("noSheets");
    const session = new WorkbookSession(found.spreadsheet, services);
    session.storing = pending;
    session.sheets = found.sheets;
    session.activeSheetId = found.spreadsheet.active_sheet_id ?? found.sheets[0]?.id ?? "";
    if (!found.sheets.some((s) => s.id === session.activeSheetId)) session.activeSheetId = found.sheets[0]?.id ?? "";
    lastShownSheet.set(id, session.activeSheetId);
    const active = early?.sheetId === session.activeSheetId ? early : readSheet(session.activeSheetId, pending);
    active.firstScreen.catch(() => undefined);

    // A hint that was not the active sheet still read one of the sheets.
    const reads = early && early !== active ? [active, early] : [active];
    // A settings read that fails is kept by the store and shown on the page; it never rejects.
    if (pending) {
      await session.settings.load(session.activeSheetId, active.settings);
      // A large import's number styles take a while to read: the frame is drawn in a task of its own.
      await new Promise((done) => setTimeout(done, 0));
      session.showFrame();
      session.complete = session.openImported(pending, reads, ranges, Promise.all([active.firstScreen, active.formats, ranges]));
      session.complete.catch(() => undefined);
      return session;
    }
    const loaded = session.loadSheets(found.sheets, reads, ranges);
    await session.settings.load(session.activeSheetId, active.settings);
    const firstScreen = await Promise.race([
      loaded.then(() => null),
      Promise.all([active.firstScreen, active.formats, ranges]).catch(() => null),
    ]);
    // The whole workbook may be in already, with its first screen.
    if (firstScreen === null || session.partial === null || session.setting("filter") !== null) {
      await loaded;
    } else {
      session.showFrame();
      session.complete = (async () => {
        // A sheet whose cells are all in moments later is drawn once, whole, and takes input at once.
        await Promise.race([loaded.catch(() => undefined), new Promise((done) => setTimeout(done, WHOLE_SHEET_GRACE_MS))]);
        if (session.partial === NO_CELLS) session.showFirstScreen(firstScreen[0], firstScreen[1], firstScreen[2]);
        await loaded;
      })();
      session.complete.catch(() => undefined);
    }
    void session.complete.then(() => moveWaitingScript(api, id, typeof localStorage === "undefined" ? null : localStorage), () => undefined);
    return session;
  }

  /**
   * Opens a workbook whose import is still writing its cells: its first screen (stored before
   * the workbook was handed over) is drawn, then the whole workbook from the imported texts,
   * and it takes input once the store holds every cell. A sheet under a filter is drawn whole
   * at once. Rejects when the writing failed (the workbook is gone then).
   */
  private async openImported(pending: ImportUnderWay, reads: readonly SheetRead[], ranges: Promise<NamedRange[]>, firstScreen: Promise<[CellText[], CellMetadata[], NamedRange[]]>): Promise<void> {
    try {
      const [cells, formats, named] = await firstScreen;
      // What the page reads of the store is in: the rest comes from the import itself. The
      // rest of the cells are written once the whole workbook is taken in: each slice's text is
      // made on the page, and would hold the page's thread before the values are computed.
      const painted = this.setting("filter") === null;
      if (painted) {
        // The import hands over the whole sheet's formatting: the first screen needs its own only.
        this.showFirstScreen(cells, formats.filter((m) => inFirstScreen(m.row, m.col)), named);
        // Painted, and left up for a frame more, before the whole workbook takes the thread for
        // a few hundred milliseconds: a window that presents its frames late (or anyone watching
        // for the first frame that holds the cells, then for its paint) would otherwise see the
        // first screen only once the whole workbook is drawn.
        await afterNextPaint();
        await afterNextPaint();
      }
      await this.loadSheets(this.sheets, reads, ranges, painted);
    } finally {
      pending.release();
    }
    await pending.stored;
    this.storing = null;
    this.changed();
  }

  /** Draws the workbook's frame, its sheets known and none of their cells, while they are read. */
  private showFrame(): void {
    this.workbook.setSheets(this.sheets.map((s) => ({ id: s.id, name: s.name })));
    this.changed();
  }

  /** Draws the active sheet from its first screen while the rest of the workbook is read. */
  private showFirstScreen(cells: CellText[], formats: CellMetadata[], ranges: NamedRange[]): void {
    this.metadata = new Map([[this.activeSheetId, new Map(formats.map((m) => [cellKey(m.row, m.col), m]))]]);
    this.partial = FIRST_SCREEN;
    this.applyLoaded(
      this.sheets,
      ranges,
      this.sheets.map((s) => (s.id === this.activeSheetId ? textsOf(cells) : [])),
    );
  }

  /**
   * Whether the value computed for a cell of the active sheet is its own: always once every
   * cell is loaded; while only the first screen is, when it reads nothing beyond it.
   */
  settledAt(row: number, col: number): boolean {
    if (this.partial === null) return true;
    if (this.partial === NO_CELLS) return false;
    if (this.judged.revision !== this.revision) this.judged = { revision: this.revision, answers: new Map() };
    return this.workbook.readsOnlyWithin(this.activeSheetId, row, col, this.partial, this.judged.answers);
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getRevision = (): number => this.revision;

  private changed(): void {
    this.revision++;
    for (const l of this.listeners) l();
  }

  get activeSheet(): Sheet {
    const sheet = this.sheets.find((s) => s.id === this.activeSheetId) ?? this.sheets[0];
    if (!sheet) throw new WorkbookUnavailable("noSheets");
    return sheet;
  }

  formatAt(row: number, col: number, sheetId = this.activeSheetId): CellMetadata | undefined {
    return this.metadata.get(sheetId)?.get(cellKey(row, col));
  }

  /**
   * Sets formatting attributes on every cell of a rectangle of the active sheet as one
   * undoable step; the other attributes of each cell stay.
   */
  async format(rect: { r1: number; r2: number; c1: number; c2: number }, patch: FormatPatch): Promise<void> {
    const sheetId = this.activeSheetId;
    if ((rect.r2 - rect.r1 + 1) * (rect.c2 - rect.c1 + 1) > FORMAT_CELL_LIMIT) throw new TooManyCells(FORMAT_CELL_LIMIT);
    const before: CellMetadataInput[] = [];
    const after: CellMetadataInput[] = [];
    for (let row = rect.r1; row <= rect.r2; row++)
      for (let col = rect.c1; col <= rect.c2; col++) {
        const old = this.formatAt(row, col, sheetId);
        const base: CellMetadataInput = { sheet_id: sheetId, row, col };
        const prev = { ...base, ...Object.fromEntries(FORMAT_KEYS.map((k) => [k, old?.[k] ?? null])) } as CellMetadataInput;
        before.push(prev);
        after.push({ ...prev, ...patch });
      }
    await this.writeFormats(sheetId, after);
    this.history.record({ undo: () => this.writeFormats(sheetId, before), redo: () => this.writeFormats(sheetId, after) });
  }

  private async writeFormats(sheetId: string, list: readonly CellMetadataInput[]): Promise<void> {
    let formats = this.metadata.get(sheetId);
    if (!formats) this.metadata.set(sheetId, (formats = new Map()));
    for (const m of list) {
      const full = { ...Object.fromEntries(FORMAT_KEYS.map((k) => [k, null])), ...m } as CellMetadata;
      if (FORMAT_KEYS.every((k) => full[k] === null)) formats.delete(cellKey(m.row, m.col));
      else formats.set(cellKey(m.row, m.col), full);
    }
    this.changed();
    try {
      for (let i = 0; i < list.length; i += 50) await Promise.all(list.slice(i, i + 50).map((m) => api.setCellMetadata(m)));
    } catch (error) {
      const fresh = await api.getCellMetadata(sheetId).catch(() => null);
      if (fresh) this.metadata.set(sheetId, new Map(fresh.map((m) => [cellKey(m.row, m.col), m])));
      this.changed();
      throw error;
    }
  }

  /** A sheet settings document of the active sheet, as read. */
  setting<T>(key: string): T | null {
    return (this.settings.document(this.activeSheetId, key) as T | undefined) ?? null;
  }

  /** Changes a settings document of the active sheet as one undoable step (written 300 ms later). */
  changeSetting(key: string, next: unknown): void {
    const sheetId = this.activeSheetId;
    const previous = this.settings.document(sheetId, key) ?? null;
    this.settings.change(sheetId, key, next);
    this.history.record({
      undo: async () => this.settings.change(sheetId, key, previous),
      redo: async () => this.settings.change(sheetId, key, next),
    });
  }

  /** Reads the sheets, every sheet's cells and the named ranges again from the back end. */
  async reloadCells(): Promise<void> {
    await this.loadSheets(await api.listSheets(this.spreadsheet.id));
  }

  /**
   * Reads the cells and formatting of these sheets and the workbook's named ranges, and takes
   * them; `reads` and `ranges` are reads already under way; `painted`, the first screen on the
   * page was seen painted already.
   */
  private async loadSheets(sheets: Sheet[], reads: readonly SheetRead[] = [], ranges: Promise<NamedRange[]> | null = null, painted = false): Promise<void> {
    const readOf = (id: string) => reads.find((r) => r.sheetId === id);
    const [namedRanges, cells, formats] = await Promise.all([
      ranges ?? api.listNamedRanges(this.spreadsheet.id),
      Promise.all(sheets.map((s) => readOf(s.id)?.cells ?? cellsOf(s.id, this.storing))),
      Promise.all(sheets.map((s) => readOf(s.id)?.formats ?? formatsOf(s.id, this.storing))),
    ]);
    // While an import writes the cells the workbook takes no input: a large one is read in
    // turns, the page answering between them, and shown only once every sheet is read whole.
    const texts = this.storing ? await fillSheets(cells) : cells;
    // A first screen on the page is painted before the whole workbook replaces it; a frame
    // with no cell need not be.
    if (!painted && this.partial !== null && this.partial !== NO_CELLS) await afterNextPaint();
    this.takeLoaded(sheets, namedRanges, texts);
    if (this.storing) await this.computeFirstScreen();
    this.metadata = new Map(sheets.map((s, i) => [s.id, new Map(formats[i]!.map((m) => [cellKey(m.row, m.col), m]))]));
    this.partial = null;
    this.changed();
  }

  /**
   * Computes, in turns, what the whole active sheet's first draw reads (its spills and the
   * values of its first screen), which would otherwise be computed in that draw's one task.
   * The workbook holds every cell by now: a draw meanwhile shows only values of the whole.
   */
  private async computeFirstScreen(): Promise<void> {
    const sheetId = this.activeSheetId;
    await nextTask();
    // Its plan of every formula is made first, in a turn of its own.
    this.workbook.listSpills(sheetId);
    let until = 0;
    for (let row = FIRST_SCREEN.r1; row <= FIRST_SCREEN.r2; row++)
      for (let col = FIRST_SCREEN.c1; col <= FIRST_SCREEN.c2; col++) {
        if (this.workbook.context(sheetId).sheet.textAt(row, col) === null) continue;
        if (performance.now() > until) {
          await nextTask();
          until = performance.now() + FILL_TURN_MS;
        }
        this.workbook.value(sheetId, addressOf(row, col));
      }
  }

  /** Takes what was read: the sheets in tab order, the named ranges and each sheet's texts by address. */
  applyLoaded(sheets: Sheet[], ranges: NamedRange[], texts: readonly (Iterable<readonly [string, string]> | CellFill)[]): void {
    this.takeLoaded(sheets, ranges, texts);
    this.changed();
  }

  private takeLoaded(sheets: Sheet[], ranges: NamedRange[], texts: readonly (Iterable<readonly [string, string]> | CellFill)[]): void {
    this.sheets = sheets;
    if (!sheets.some((s) => s.id === this.activeSheetId)) this.activeSheetId = sheets[0]?.id ?? "";
    this.namedRanges = ranges;
    this.workbook.setSheets(sheets.map((s) => ({ id: s.id, name: s.name })));
    this.workbook.setNamedRanges(ranges);
    sheets.forEach((s, i) => this.workbook.loadCells(s.id, texts[i] ?? []));
  }

  cellText(row: number, col: number, sheetId = this.activeSheetId): string {
    return this.workbook.cellText(sheetId, addressOf(row, col)) ?? "";
  }

  /** Writes texts into the active sheet as one undoable step. */
  editCells(edits: readonly CellEdit[], also?: HistoryEntry): void {
    this.editSheets(
      edits.map((e) => ({ ...e, sheetId: this.activeSheetId })),
      also,
    );
  }

  /**
   * Writes texts into any sheets as one undoable step (a moved block and the formulas that
   * follow it); `also` is a further step of the same edit, run after the texts (formatting
   * that moves with them), and undone after them.
   */
  editSheets(edits: readonly { sheetId: string; row: number; col: number; text: string }[], also?: HistoryEntry): void {
    const steps = edits.map((e) => ({ ...e, previous: this.cellText(e.row, e.col, e.sheetId) })).filter((e) => e.previous !== e.text);
    if (steps.length === 0 && !also) return;
    const apply = (which: "text" | "previous") => {
      const bySheet = new Map<string, CellEdit[]>();
      for (const s of steps) {
        let list = bySheet.get(s.sheetId);
        if (!list) bySheet.set(s.sheetId, (list = []));
        list.push({ row: s.row, col: s.col, text: s[which] });
      }
      for (const [sheetId, list] of bySheet) this.applyTexts(sheetId, list);
    };
    apply("text");
    void also?.redo().catch(this.onBackgroundFailure);
    this.history.record({
      undo: async () => {
        apply("previous");
        await also?.undo();
      },
      redo: async () => {
        apply("text");
        await also?.redo();
      },
    });
  }

  /**
   * The step that gives cells the formatting of other cells of the active sheet: each
   * (from, to) pair copies from's formatting (or its absence) onto to; `clear` cells lose theirs.
   */
  formatCopy(pairs: readonly { from: { row: number; col: number }; to: { row: number; col: number } }[], clear: readonly { row: number; col: number }[] = []): HistoryEntry | undefined {
    const sheetId = this.activeSheetId;
    const full = (row: number, col: number, m: CellMetadata | undefined): CellMetadataInput =>
      ({ sheet_id: sheetId, row, col, ...Object.fromEntries(FORMAT_KEYS.map((k) => [k, m?.[k] ?? null])) }) as CellMetadataInput;
    const after = new Map<string, CellMetadataInput>();
    for (const p of clear) after.set(cellKey(p.row, p.col), full(p.row, p.col, undefined));
    for (const p of pairs) after.set(cellKey(p.to.row, p.to.col), full(p.to.row, p.to.col, this.formatAt(p.from.row, p.from.col, sheetId)));
    const changed = [...after.values()].filter((m) => JSON.stringify(full(m.row, m.col, this.formatAt(m.row, m.col, sheetId))) !== JSON.stringify(m));
    if (changed.length === 0) return undefined;
    const before = changed.map((m) => full(m.row, m.col, this.formatAt(m.row, m.col, sheetId)));
    return { undo: () => this.writeFormats(sheetId, before), redo: () => this.writeFormats(sheetId, changed) };
  }

  /** Every sheet's texts by address, for edits that read the whole workbook. */
  sheetTexts(): { id: string; name: string; texts: ReadonlyMap<string, string> }[] {
    return this.sheets.map((s) => ({ id: s.id, name: s.name, texts: this.workbook.context(s.id).sheet.listCells?.() ?? new Map() }));
  }

  private applyTexts(sheetId: string, edits: readonly CellEdit[]): void {
    this.workbook.editCells(
      sheetId,
      edits.map((e) => [addressOf(e.row, e.col), e.text === "" ? null : e.text] as const),
    );
    for (const e of edits) this.saver.edit(sheetId, e.row, e.col, e.text);
    this.changed();
  }

  selectSheet(sheetId: string): void {
    this.activeSheetId = sheetId;
    lastShownSheet.set(this.spreadsheet.id, sheetId);
    void this.settings.load(sheetId);
    void api.setActiveSheet(this.spreadsheet.id, sheetId).catch(() => undefined);
    this.changed();
  }

  async addSheet(name: string): Promise<void> {
    const sheet = await api.createSheet(this.spreadsheet.id, name);
    await this.reloadCells();
    this.selectSheet(sheet.id);
  }

  /** Deletes a sheet (never the last one); pending edits of the workbook are saved first. */
  async deleteSheet(sheetId: string): Promise<void> {
    if (this.sheets.length <= 1) return;
    await this.flush();
    await api.deleteSheet(sheetId);
    this.settings.forget(sheetId);
    this.history.clear();
    await this.reloadCells();
    if (this.activeSheetId !== sheetId && this.sheets.some((s) => s.id === this.activeSheetId)) return;
    this.selectSheet(this.sheets[0]!.id);
  }

  /** Moves a sheet's tab by `by` places. */
  async moveSheet(sheetId: string, by: number): Promise<void> {
    const order = this.sheets.map((s) => s.id);
    const from = order.indexOf(sheetId);
    const to = Math.min(order.length - 1, Math.max(0, from + by));
    if (from < 0 || from === to) return;
    order.splice(to, 0, ...order.splice(from, 1));
    await api.reorderSheets(this.spreadsheet.id, order);
    await this.reloadCells();
  }

  /** Renames the workbook; an empty or unchanged name is no change. */
  async rename(name: string): Promise<void> {
    const trimmed = name.trim();
    if (trimmed === "" || trimmed === this.spreadsheet.name) return;
    this.spreadsheet = await api.updateSpreadsheet(this.spreadsheet.id, { name: trimmed });
    this.changed();
  }

  async renameSheet(sheetId: string, name: string): Promise<void> {
    await api.renameSheet(sheetId, name);
    await this.reloadCells();
  }

  private editDeps(): StructuralEditDeps {
    return { api, settings: this.settings, flushCells: () => this.saver.flush() };
  }

  /**
   * Inserts or deletes rows or columns of the active sheet. Answers a refusal, "busy" when
   * another edit runs, or null once done; a failure rejects after the sheet was reloaded.
   */
  async structuralEdit(change: StructuralChange): Promise<EditRefusal | "busy" | null> {
    const sheet = this.activeSheet;
    const refused = refusal(sheet, change);
    if (refused) return refused;
    if (this.structuralRunning) return "busy";
    this.structuralRunning = true;
    try {
      let record: StructuralUndo = await this.withReload(() => runStructuralEdit(this.editDeps(), this.spreadsheet.id, this.sheets, sheet, change));
      const sheetId = sheet.id;
      this.history.record({
        undo: () => this.withReload(() => undoStructuralEdit(this.editDeps(), record)),
        redo: async () => {
          const again = this.sheets.find((s) => s.id === sheetId);
          if (!again) throw { kind: "NotFound", message: `sheet ${sheetId}` };
          record = await this.withReload(() => runStructuralEdit(this.editDeps(), this.spreadsheet.id, this.sheets, again, change));
        },
      });
      return null;
    } finally {
      this.structuralRunning = false;
    }
  }

  /** Runs a step that changes the back end, then reads the workbook again, whether it worked or not. */
  private async withReload<T>(step: () => Promise<T>): Promise<T> {
    try {
      return await step();
    } finally {
      await this.reloadCells().catch(() => undefined);
    }
  }

  /** After a restore replaced the workbook: pending edits and the history go, everything is read again. */
  async afterRestore(): Promise<void> {
    // The version brings back the workbook's name too: the list of workbooks is read again,
    // so the name shown is the restored one. A failed read keeps the name shown.
    const id = this.spreadsheet.id;
    const listed = api.listSpreadsheets().then(
      (all) => all.find((w) => w.id === id) ?? null,
      () => null,
    );
    this.saver.drop();
    for (const s of this.sheets) this.settings.forget(s.id);
    this.history.clear();
    await this.reloadCells();
    void this.settings.load(this.activeSheetId);
    const restored = await listed;
    if (restored) {
      this.spreadsheet = restored;
      this.changed();
    }
  }

  /** Saves every pending edit now. */
  async flush(): Promise<void> {
    await this.saver.flush();
    await this.settings.flush(this.activeSheetId);
  }
}

