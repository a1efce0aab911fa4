// One open workbook on the page: its sheets, every cell text fed to the formula engine, the
// named ranges, the pending saves of cells and settings, and the undo history. React reads it
// through `subscribe` and `revision`; everything else here is plain code.
import { Workbook, addressOf } from "../../../formula";
import * as api from "../api";
import type { NamedRange, Sheet, Spreadsheet } from "../api";
import type { StructuralChange } from "../references/mapping";
import { SettingsStore } from "../settings/settingsStore";
import { moveWaitingScript } from "../gallery/templateScript";
import { CellSaver } from "./cellSaver";
import { History } from "./history";
import { type EditRefusal, type StructuralEditDeps, type StructuralUndo, refusal, runStructuralEdit, undoStructuralEdit } from "./structuralEdit";

export interface CellEdit {
  readonly row: number;
  readonly col: number;
  /** The new text; empty clears the cell. */
  readonly text: string;
}

export interface SessionServices {
  /** A failure of work that no user action awaits (a delayed save). */
  readonly onBackgroundFailure: (error: unknown) => void;
  readonly workbook?: Workbook;
}

export class WorkbookSession {
  readonly workbook: Workbook;
  readonly saver: CellSaver;
  readonly settings: SettingsStore;
  readonly history = new History();
  sheets: Sheet[] = [];
  namedRanges: NamedRange[] = [];
  activeSheetId = "";
  revision = 0;
  private readonly listeners = new Set<() => void>();
  private structuralRunning = false;

  constructor(
    public spreadsheet: Spreadsheet,
    services: SessionServices,
  ) {
    this.workbook = services.workbook ?? new Workbook();
    this.saver = new CellSaver(api.setCellsBatch, services.onBackgroundFailure);
    this.settings = new SettingsStore(api, services.onBackgroundFailure);
    this.settings.subscribe(() => this.changed());
  }

  /** Opens a workbook with the cells of every sheet, so that formulas between sheets compute. */
  static async open(id: string, services: SessionServices): Promise<WorkbookSession> {
    const found = await api.getSpreadsheet(id);
    if (!found) throw { kind: "NotFound", message: `spreadsheet ${id}` };
    const session = new WorkbookSession(found.spreadsheet, services);
    session.sheets = found.sheets;
    session.activeSheetId = found.spreadsheet.active_sheet_id ?? found.sheets[0]?.id ?? "";
    if (!found.sheets.some((s) => s.id === session.activeSheetId)) session.activeSheetId = found.sheets[0]?.id ?? "";
    await session.reloadCells();
    void session.settings.load(session.activeSheetId);
    void moveWaitingScript(api, id, typeof localStorage === "undefined" ? null : localStorage);
    return session;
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
    return this.sheets.find((s) => s.id === this.activeSheetId) ?? this.sheets[0]!;
  }

  /** Reads the sheets, every sheet's cells and the named ranges again from the back end. */
  async reloadCells(): Promise<void> {
    const [sheets, ranges] = await Promise.all([api.listSheets(this.spreadsheet.id), api.listNamedRanges(this.spreadsheet.id)]);
    const cells = await Promise.all(sheets.map((s) => api.listCells(s.id)));
    this.applyLoaded(
      sheets,
      ranges,
      cells.map((list) => list.filter((c) => c.value !== null && c.value !== "").map((c) => [addressOf(c.row, c.col), c.value!] as const)),
    );
  }

  /** Takes what was read: the sheets in tab order, the named ranges and each sheet's texts by address. */
  applyLoaded(sheets: Sheet[], ranges: NamedRange[], texts: readonly (readonly (readonly [string, string])[])[]): void {
    this.sheets = sheets;
    if (!sheets.some((s) => s.id === this.activeSheetId)) this.activeSheetId = sheets[0]?.id ?? "";
    this.namedRanges = ranges;
    this.workbook.setSheets(sheets.map((s) => ({ id: s.id, name: s.name })));
    this.workbook.setNamedRanges(ranges);
    sheets.forEach((s, i) => this.workbook.loadCells(s.id, texts[i] ?? []));
    this.changed();
  }

  cellText(row: number, col: number, sheetId = this.activeSheetId): string {
    return this.workbook.cellText(sheetId, addressOf(row, col)) ?? "";
  }

  /** Writes texts into the active sheet as one undoable step. */
  editCells(edits: readonly CellEdit[]): void {
    const sheetId = this.activeSheetId;
    const steps = edits
      .map((e) => ({ ...e, previous: this.cellText(e.row, e.col, sheetId) }))
      .filter((e) => e.previous !== e.text);
    if (steps.length === 0) return;
    this.applyTexts(sheetId, steps.map((s) => ({ row: s.row, col: s.col, text: s.text })));
    this.history.record({
      undo: async () => this.applyTexts(sheetId, steps.map((s) => ({ row: s.row, col: s.col, text: s.previous }))),
      redo: async () => this.applyTexts(sheetId, steps.map((s) => ({ row: s.row, col: s.col, text: s.text }))),
    });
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
    void this.settings.load(sheetId);
    void api.setActiveSheet(this.spreadsheet.id, sheetId).catch(() => undefined);
    this.changed();
  }

  async addSheet(name: string): Promise<void> {
    const sheet = await api.createSheet(this.spreadsheet.id, name);
    await this.reloadCells();
    this.selectSheet(sheet.id);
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
    this.saver.drop();
    for (const s of this.sheets) this.settings.forget(s.id);
    this.history.clear();
    await this.reloadCells();
    void this.settings.load(this.activeSheetId);
  }

  /** Saves every pending edit now. */
  async flush(): Promise<void> {
    await this.saver.flush();
    await this.settings.flush(this.activeSheetId);
  }
}

