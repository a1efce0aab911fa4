// The spreadsheet store's commands: workbooks, sheets, cells and their formatting, sheet
// and workbook settings, structural row and column changes, named ranges, versions,
// templates and duplication. Failures are `CommandError`. Records and the inputs inside
// `input`, `patch`, `cells` and `metadata` use snake_case; settings values are JSON texts.
import { invoke, invokeCreate } from "../../ipc/invoke";
import type { SnapshotKind, SnapshotSummary } from "../versions";

/** A workbook; times in ms. */
export interface Spreadsheet {
  readonly id: string;
  readonly name: string;
  readonly description: string | null;
  readonly created_at: number;
  readonly updated_at: number;
  readonly last_opened_at: number | null;
  readonly active_sheet_id: string | null;
}

export interface Sheet {
  readonly id: string;
  readonly spreadsheet_id: string;
  readonly name: string;
  readonly order_index: number;
  readonly row_count: number;
  readonly col_count: number;
  readonly color_id: number | null;
  readonly color_hex: string | null;
  readonly created_at: number;
  readonly updated_at: number;
}

/** A workbook and its sheets in tab order. */
export interface SpreadsheetWithSheets {
  readonly spreadsheet: Spreadsheet;
  readonly sheets: Sheet[];
}

export interface SpreadsheetInput {
  readonly name: string;
  readonly description?: string | null;
}

/** `name` absent or null leaves it; `description` absent leaves it, null clears it. */
export interface SpreadsheetPatch {
  readonly name?: string | null;
  readonly description?: string | null;
}

export type CellDataType = "text" | "number" | "date" | "boolean" | "formula";

export interface Cell {
  readonly sheet_id: string;
  readonly row: number;
  readonly col: number;
  readonly value: string | null;
  readonly formatted_value: string | null;
  readonly data_type: CellDataType;
  readonly created_at: number;
  readonly updated_at: number;
}

/** A value that is null or blank clears the cell; `data_type` absent: "text". */
export interface CellInput {
  readonly row: number;
  readonly col: number;
  readonly value?: string | null;
  readonly data_type?: CellDataType;
}

/** Half-open: rows `row_from` ≤ row < `row_to`, the same for columns. */
export interface CellRange {
  readonly row_from: number;
  readonly row_to: number;
  readonly col_from: number;
  readonly col_to: number;
}

/** A cell's formatting; a null member has no formatting of that sort. */
export interface CellMetadata {
  readonly sheet_id: string;
  readonly row: number;
  readonly col: number;
  readonly color_id: number | null;
  readonly bg_color_id: number | null;
  readonly color_hex: string | null;
  readonly bg_color_hex: string | null;
  readonly font_weight: "normal" | "bold" | null;
  readonly font_style: "normal" | "italic" | null;
  readonly text_align: "left" | "center" | "right" | null;
  readonly number_format: "general" | "number" | "currency" | "percent" | "date" | null;
}

/** The formatting a writer sends: every member but the position may be left out. */
export type CellMetadataInput = Pick<CellMetadata, "sheet_id" | "row" | "col"> & Partial<Omit<CellMetadata, "sheet_id" | "row" | "col">>;

/** One setting of a sheet or a workbook; `value_json` is the page's JSON text. */
export interface SheetSetting {
  readonly key: string;
  readonly value_json: string;
}

/** A cell to store after a structural change, in the coordinates after it. */
export interface StructuralCellWrite {
  readonly sheet_id: string;
  readonly row: number;
  readonly col: number;
  readonly value?: string | null;
  readonly data_type?: CellDataType | null;
}

/** Inserts or deletes a band of `count` whole rows or columns from `index` (0-based). */
export interface StructuralChangeInput {
  readonly sheet_id: string;
  readonly axis: "row" | "col";
  readonly mode: "insert" | "delete";
  readonly index: number;
  readonly count: number;
  readonly cell_writes?: readonly StructuralCellWrite[];
  readonly metadata_writes?: readonly CellMetadataInput[];
}

/** For a delete, what the band held (to undo it); empty for an insert. */
export interface StructuralChangeResult {
  readonly deleted_cells: Cell[];
  readonly deleted_metadata: CellMetadata[];
  readonly sheet: Sheet;
}

export interface NamedRange {
  readonly id: string;
  readonly spreadsheet_id: string;
  readonly sheet_id: string | null;
  readonly name: string;
  readonly range_ref: string;
  readonly description: string | null;
  readonly created_at: number;
  readonly updated_at: number;
}

export interface NamedRangeInput {
  readonly spreadsheet_id: string;
  readonly sheet_id?: string | null;
  readonly name: string;
  readonly range_ref: string;
  readonly description?: string | null;
}

/** Absent or null keeps `name` and `range_ref`; a null `description` clears it. */
export interface NamedRangePatch {
  readonly name?: string | null;
  readonly range_ref?: string | null;
  readonly description?: string | null;
}

/** One version of a workbook; `payload_json` is the workbook's content as JSON text. */
export interface SpreadsheetSnapshot {
  readonly id: string;
  readonly spreadsheet_id: string;
  readonly name: string;
  readonly payload_json: string;
  readonly label: string | null;
  readonly snapshot_at: number;
  readonly kind: SnapshotKind;
}

/** A version as listed for its time and kind, without its payload. */
export type SpreadsheetSnapshotHead = Omit<SpreadsheetSnapshot, "payload_json">;

export interface SpreadsheetSnapshotInput {
  readonly spreadsheet_id: string;
  readonly label?: string | null;
  /** Absent or null: "manual". */
  readonly kind?: SnapshotKind | null;
}

export type SpreadsheetSnapshotSummary = SnapshotSummary<"spreadsheet_id">;

export type TemplateCategory = "finance" | "productivity" | "business" | "study" | "science" | "personal";

export interface TemplateCell {
  readonly address: string;
  readonly value: string;
  readonly data_type: CellDataType | "auto";
}

export interface TemplateMetadata {
  readonly address: string;
  readonly color_id: number | null;
  readonly bg_color_id: number | null;
  readonly font_weight: string | null;
  readonly font_style: string | null;
  readonly text_align: string | null;
  readonly number_format: string | null;
  readonly color_hex: string | null;
  readonly bg_color_hex: string | null;
}

/** A template's sheets as the registry gives them: the first whole, the others' cells only. */
export interface TemplatePreview {
  readonly sheet: {
    readonly name: string;
    readonly color_id: number | null;
    readonly cells: TemplateCell[];
    readonly metadata: TemplateMetadata[];
  } & Record<string, unknown>;
  readonly others: { readonly name: string; readonly cells: TemplateCell[] }[];
}

export interface TemplateSummary {
  readonly id: string;
  readonly name_fr: string;
  readonly name_en: string;
  readonly description_fr: string;
  readonly description_en: string;
  readonly category: TemplateCategory;
  readonly icon: string;
  readonly sheet_count: number;
  readonly python_script?: string;
  readonly featured: boolean;
  readonly preview?: TemplatePreview;
}

export const createSpreadsheet = (input: SpreadsheetInput) => invokeCreate<Spreadsheet>("cmd_tabrio_create_spreadsheet", { input });

/** Newest change first. */
export const listSpreadsheets = () => invoke<Spreadsheet[]>("cmd_tabrio_list_spreadsheets");

/** The workbook with its sheets, or null. */
export const getSpreadsheet = (id: string) => invoke<SpreadsheetWithSheets | null>("cmd_tabrio_get_spreadsheet", { id });

export const updateSpreadsheet = (id: string, patch: SpreadsheetPatch) => invoke<Spreadsheet>("cmd_tabrio_update_spreadsheet", { id, patch });

export const deleteSpreadsheet = (id: string) => invoke<null>("cmd_tabrio_delete_spreadsheet", { id });

/** A copy of the workbook under a new name, its sheets, cells, formatting and settings included. */
export const duplicateSpreadsheet = (id: string, name: string) => invokeCreate<Spreadsheet>("cmd_tabrio_duplicate_spreadsheet", { id, name });

/** `orderIndex` null: after the last sheet. */
export const createSheet = (spreadsheetId: string, name: string, orderIndex: number | null = null) =>
  invokeCreate<Sheet>("cmd_tabrio_create_sheet", { spreadsheetId, name, orderIndex });

/** In tab order. */
export const listSheets = (spreadsheetId: string) => invoke<Sheet[]>("cmd_tabrio_list_sheets", { spreadsheetId });

export const renameSheet = (sheetId: string, newName: string) => invoke<Sheet>("cmd_tabrio_rename_sheet", { sheetId, newName });

export const deleteSheet = (sheetId: string) => invoke<null>("cmd_tabrio_delete_sheet", { sheetId });

export const reorderSheets = (spreadsheetId: string, orderedSheetIds: readonly string[]) =>
  invoke<null>("cmd_tabrio_reorder_sheets", { spreadsheetId, orderedSheetIds });

export const setSheetColor = (sheetId: string, colorId: number | null) => invoke<Sheet>("cmd_tabrio_set_sheet_color", { sheetId, colorId });

export const setSheetColorHex = (sheetId: string, colorHex: string | null) => invoke<Sheet>("cmd_tabrio_set_sheet_color_hex", { sheetId, colorHex });

export const setActiveSheet = (spreadsheetId: string, sheetId: string) => invoke<null>("cmd_tabrio_set_active_sheet", { spreadsheetId, sheetId });

export const setSheetDimensions = (sheetId: string, rowCount: number, colCount: number) =>
  invoke<Sheet>("cmd_tabrio_set_sheet_dimensions", { sheetId, rowCount, colCount });

/** The stored cell, or null when the input cleared it. */
export const setCell = (sheetId: string, input: CellInput) => invoke<Cell | null>("cmd_tabrio_set_cell", { sheetId, input });

/**
 * Answers how many entries were written with a value. The cells go in columns (rows, cols, values, and data_types unless every cell is "text"), a form
 * the command also reads: for an import's 100,000 cells per call, half the time to write the text
 * on the page and no member names to carry and read.
 */
export function setCellsBatch(sheetId: string, cells: readonly CellInput[]): Promise<number> {
  const rows = new Array<number>(cells.length);
  const cols = new Array<number>(cells.length);
  const values = new Array<string | null>(cells.length);
  let typed = false;
  for (let i = 0; i < cells.length; i++) {
    const c = cells[i]!;
    rows[i] = c.row;
    cols[i] = c.col;
    values[i] = c.value ?? null;
    if (c.data_type !== undefined && c.data_type !== "text") typed = true;
  }
  return setCellColumns(sheetId, typed ? { rows, cols, values, data_types: cells.map((c) => c.data_type ?? "text") } : { rows, cols, values });
}

/** Cells of a batch column by column: cell i is at `rows[i]`, `cols[i]`, with `values[i]` (texts when `data_types` is left out). */
export interface CellColumns {
  readonly rows: readonly number[];
  readonly cols: readonly number[];
  readonly values: readonly (string | null)[];
  readonly data_types?: readonly string[];
}

/** `setCellsBatch` for cells already in columns. */
export const setCellColumns = (sheetId: string, cells: CellColumns) => invoke<number>("cmd_tabrio_set_cells_batch", { sheetId, cells });

export const deleteCell = (sheetId: string, row: number, col: number) => invoke<null>("cmd_tabrio_delete_cell", { sheetId, row, col });

/** The stored cells of the range, or of the whole sheet when `range` is null; by row, then column. */
/** A cell as the grid draws it: its row, its column and its text. */
export type CellText = readonly [row: number, col: number, value: string | null];

/** The cells by row, then column: whole, or (`textsOnly`) only what the grid draws of each. */
export function listCells(sheetId: string, range?: CellRange | null): Promise<Cell[]>;
export function listCells(sheetId: string, range: CellRange | null, textsOnly: true): Promise<CellText[]>;
export function listCells(sheetId: string, range: CellRange | null = null, textsOnly = false) {
  return invoke<Cell[] | CellText[]>("cmd_tabrio_list_cells", { sheetId, range, textsOnly });
}

export const getCellMetadata = (sheetId: string, range: CellRange | null = null) =>
  invoke<CellMetadata[]>("cmd_tabrio_get_cell_metadata", { sheetId, range });

export const setCellMetadata = (metadata: CellMetadataInput) => invoke<null>("cmd_tabrio_set_cell_metadata", { metadata });

export const applyStructuralChange = (input: StructuralChangeInput) => invoke<StructuralChangeResult>("cmd_tabrio_apply_structural_change", { input });

/** By key. */
export const getSheetSettings = (sheetId: string) => invoke<SheetSetting[]>("cmd_tabrio_get_sheet_settings", { sheetId });

export const setSheetSetting = (sheetId: string, key: string, valueJson: string) => invoke<null>("cmd_tabrio_set_sheet_setting", { sheetId, key, valueJson });

export const deleteSheetSetting = (sheetId: string, key: string) => invoke<null>("cmd_tabrio_delete_sheet_setting", { sheetId, key });

/** By key. */
export const getSpreadsheetSettings = (spreadsheetId: string) => invoke<SheetSetting[]>("cmd_tabrio_get_spreadsheet_settings", { spreadsheetId });

export const setSpreadsheetSetting = (spreadsheetId: string, key: string, valueJson: string) =>
  invoke<null>("cmd_tabrio_set_spreadsheet_setting", { spreadsheetId, key, valueJson });

export const deleteSpreadsheetSetting = (spreadsheetId: string, key: string) =>
  invoke<null>("cmd_tabrio_delete_spreadsheet_setting", { spreadsheetId, key });

export const createNamedRange = (input: NamedRangeInput) => invoke<NamedRange>("cmd_tabrio_create_named_range", { input });

export const listNamedRanges = (spreadsheetId: string) => invoke<NamedRange[]>("cmd_tabrio_list_named_ranges", { spreadsheetId });

export const updateNamedRange = (id: string, patch: NamedRangePatch) => invoke<NamedRange>("cmd_tabrio_update_named_range", { id, patch });

export const deleteNamedRange = (id: string) => invoke<null>("cmd_tabrio_delete_named_range", { id });

/** The range reference stored under the name, or null. */
export const resolveNamedRange = (spreadsheetId: string, name: string) => invoke<string | null>("cmd_tabrio_resolve_named_range", { spreadsheetId, name });

export const snapshotSummaries = () => invoke<SpreadsheetSnapshotSummary[]>("cmd_tabrio_snapshot_summaries");

/** A new automatic version, answered without its payload, or null when nothing changed since the newest one. */
export const autoSnapshot = (spreadsheetId: string) => invoke<SpreadsheetSnapshotHead | null>("cmd_tabrio_auto_snapshot", { spreadsheetId, withPayload: false });

/** Newest first, payloads included unless `withPayloads` is false. */
export function listSnapshots(spreadsheetId: string): Promise<SpreadsheetSnapshot[]>;
export function listSnapshots(spreadsheetId: string, withPayloads: false): Promise<SpreadsheetSnapshotHead[]>;
export function listSnapshots(spreadsheetId: string, withPayloads = true) {
  return invoke<SpreadsheetSnapshotHead[]>("cmd_tabrio_list_snapshots", { spreadsheetId, withPayloads });
}

export const createSnapshot = (input: SpreadsheetSnapshotInput) => invokeCreate<SpreadsheetSnapshot>("cmd_tabrio_create_snapshot", { input });

/** Puts the version's content back into its workbook; answers the workbook. */
export const restoreSnapshot = (snapshotId: string) => invoke<Spreadsheet>("cmd_tabrio_restore_snapshot", { snapshotId });

/** Names a version (an automatic one becomes a milestone); null removes the name. */
export const renameSnapshot = (id: string, label: string | null) => invoke<null>("cmd_tabrio_rename_snapshot", { id, label });

export const deleteSnapshot = (id: string) => invoke<null>("cmd_tabrio_delete_snapshot", { id });

/** The template registry with a preview of each template; needs no session. */
export const listTemplates = () => invoke<TemplateSummary[]>("cmd_tabrio_list_templates");

export const createFromTemplate = (templateId: string, spreadsheetName: string) =>
  invokeCreate<Spreadsheet>("cmd_tabrio_create_from_template", { templateId, spreadsheetName });
