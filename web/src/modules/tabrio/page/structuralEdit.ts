// Inserting or deleting rows or columns of one sheet as one edit of the whole workbook: the
// formulas of every sheet that point into the moved band are rewritten and stored with the
// change, the sheet's settings documents and the named ranges follow. The edit is all or
// nothing: when a step after the back end's move fails, what was done is put back and the
// failure is answered, so cells, settings and names never disagree.
import type { Cell, CellMetadata, NamedRange, NamedRangePatch, Sheet, StructuralCellWrite, StructuralChangeInput, StructuralChangeResult } from "../api";
import { type StructuralChange, inverseChange, mapIndex } from "../references/mapping";
import { isFormulaText, rewriteForChange } from "../references/rewrite";
import { LAST_COL, LAST_ROW } from "../references/scan";
import { moveSettings } from "../settings/move";

export interface StructuralEditApi {
  listCells(sheetId: string): Promise<Cell[]>;
  applyStructuralChange(input: StructuralChangeInput): Promise<StructuralChangeResult>;
  listNamedRanges(spreadsheetId: string): Promise<NamedRange[]>;
  updateNamedRange(id: string, patch: NamedRangePatch): Promise<unknown>;
}

export interface StructuralEditSettings {
  flush(sheetId: string): Promise<void>;
  load(sheetId: string): Promise<unknown>;
  documents(sheetId: string): ReadonlyMap<string, unknown>;
  replace(sheetId: string, docs: ReadonlyMap<string, unknown>): Promise<void>;
}

export interface StructuralEditDeps {
  readonly api: StructuralEditApi;
  readonly settings: StructuralEditSettings;
  /** Saves the page's pending cell edits. */
  flushCells(): Promise<void>;
}

/** How one structural edit is undone; `redo` runs the edit again. */
export interface StructuralUndo {
  readonly sheetId: string;
  readonly change: StructuralChange;
  readonly inverse: StructuralChange;
  readonly cellWrites: StructuralCellWrite[];
  readonly metadataWrites: CellMetadata[];
  /** The previous document of each settings key that changed; undefined when it was absent. */
  readonly settingsBefore: Map<string, unknown>;
  readonly rangesUpdated: { id: string; previous: string }[];
}

export type EditRefusal = "sheetLimit" | "tooMany";

/** Why the edit cannot run on a sheet of this size, or null. */
export function refusal(sheet: Sheet, change: StructuralChange): EditRefusal | null {
  const current = change.axis === "row" ? sheet.row_count : sheet.col_count;
  const limit = change.axis === "row" ? LAST_ROW + 1 : LAST_COL + 1;
  if (change.mode === "insert") return current + change.count > limit ? "sheetLimit" : null;
  return change.count >= current ? "tooMany" : null;
}

interface RewrittenCell {
  readonly sheetId: string;
  readonly before: { row: number; col: number; text: string; dataType: Cell["data_type"] };
  readonly after: { row: number; col: number; text: string };
}

/** Every formula of the workbook that the change rewrites, with its place before and after. */
export function rewrittenFormulas(sheets: readonly Sheet[], cellsBySheet: ReadonlyMap<string, Cell[]>, changed: Sheet, change: StructuralChange): RewrittenCell[] {
  const out: RewrittenCell[] = [];
  for (const sheet of sheets) {
    for (const cell of cellsBySheet.get(sheet.id) ?? []) {
      if (cell.value === null || !isFormulaText(cell.value)) continue;
      let { row, col } = cell;
      if (sheet.id === changed.id) {
        const moved = mapIndex(change, change.axis === "row" ? row : col);
        if (moved === null) continue;
        if (change.axis === "row") row = moved;
        else col = moved;
      }
      const text = rewriteForChange(cell.value, sheet.name, changed.name, change);
      if (text !== cell.value) out.push({ sheetId: sheet.id, before: { row: cell.row, col: cell.col, text: cell.value, dataType: cell.data_type }, after: { row, col, text } });
    }
  }
  return out;
}

/**
 * The sheet whose name an unqualified reference of the range names: its own sheet when it is
 * scoped to one, the only sheet of a one-sheet workbook, else none (a workbook-wide range is
 * read on whichever sheet uses it, so an edit of one sheet cannot tell where it points).
 */
export function rangeSheetName(range: NamedRange, sheets: readonly Sheet[]): string | null {
  if (range.sheet_id === null) return sheets.length === 1 ? sheets[0]!.name : null;
  return sheets.find((s) => s.id === range.sheet_id)?.name ?? null;
}

/** A failed edit whose putting back failed too: part of it stays done. */
export class EditLeftPartly extends Error {
  constructor(
    readonly failure: unknown,
    readonly rollbackFailure: unknown,
  ) {
    super("structural edit left partly done");
  }
}

const sameJson = (a: unknown, b: unknown) => JSON.stringify(a ?? null) === JSON.stringify(b ?? null);

/** Runs the edit; answers its undo record, or rejects after putting back what it had done. */
export async function runStructuralEdit(
  deps: StructuralEditDeps,
  spreadsheetId: string,
  sheets: readonly Sheet[],
  sheet: Sheet,
  change: StructuralChange,
): Promise<StructuralUndo> {
  const { api, settings } = deps;
  await deps.flushCells();
  await settings.load(sheet.id);
  await settings.flush(sheet.id);
  const cellsBySheet = new Map<string, Cell[]>();
  for (const s of sheets) cellsBySheet.set(s.id, await api.listCells(s.id));
  const docs = settings.documents(sheet.id);
  const rewritten = rewrittenFormulas(sheets, cellsBySheet, sheet, change);

  const result = await api.applyStructuralChange({
    sheet_id: sheet.id,
    ...change,
    cell_writes: rewritten.map((r) => ({ sheet_id: r.sheetId, row: r.after.row, col: r.after.col, value: r.after.text, data_type: "formula" })),
  });

  const undo: StructuralUndo = {
    sheetId: sheet.id,
    change,
    inverse: inverseChange(change),
    cellWrites: [
      ...rewritten.map((r) => ({ sheet_id: r.sheetId, row: r.before.row, col: r.before.col, value: r.before.text, data_type: r.before.dataType })),
      ...result.deleted_cells.map((c) => ({ sheet_id: c.sheet_id, row: c.row, col: c.col, value: c.value, data_type: c.data_type })),
    ],
    metadataWrites: result.deleted_metadata,
    settingsBefore: new Map(),
    rangesUpdated: [],
  };

  try {
    const moved = moveSettings(change, docs, sheet.id);
    const changedDocs = new Map<string, unknown>();
    for (const [key, doc] of moved) {
      if (sameJson(doc, docs.get(key))) continue;
      changedDocs.set(key, doc);
      undo.settingsBefore.set(key, docs.get(key));
    }
    await settings.replace(sheet.id, changedDocs);

    for (const range of await api.listNamedRanges(spreadsheetId)) {
      const sheetName = rangeSheetName(range, sheets);
      if (sheetName === null) continue;
      const next = rewriteForChange(`=${range.range_ref}`, sheetName, sheet.name, change).slice(1);
      // A range whose band was deleted keeps its old reference.
      if (next === range.range_ref || next.includes("#REF!")) continue;
      try {
        await api.updateNamedRange(range.id, { range_ref: next });
        undo.rangesUpdated.push({ id: range.id, previous: range.range_ref });
      } catch {
        // a range that cannot be updated keeps its reference
      }
    }
  } catch (error) {
    try {
      await undoStructuralEdit(deps, undo);
    } catch (rollbackFailure) {
      throw new EditLeftPartly(error, rollbackFailure);
    }
    throw error;
  }
  return undo;
}

/** Puts the workbook back as it was before the edit: cells, formatting, settings and names. */
export async function undoStructuralEdit(deps: StructuralEditDeps, undo: StructuralUndo): Promise<void> {
  const { api, settings } = deps;
  await deps.flushCells();
  await api.applyStructuralChange({
    sheet_id: undo.sheetId,
    ...undo.inverse,
    cell_writes: undo.cellWrites,
    metadata_writes: undo.metadataWrites,
  });
  // Only the documents that were written go back: a failed edit may have stopped before some.
  const now = undo.settingsBefore.size > 0 ? settings.documents(undo.sheetId) : new Map<string, unknown>();
  const changed = new Map([...undo.settingsBefore].filter(([key, doc]) => !sameJson(now.get(key), doc)));
  if (changed.size > 0) await settings.replace(undo.sheetId, changed);
  for (const r of undo.rangesUpdated) await api.updateNamedRange(r.id, { range_ref: r.previous });
}
