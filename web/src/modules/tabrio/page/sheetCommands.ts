// The page's commands over the selection of the active sheet: cell formatting through the
// formatting commands, every other look through the sheet's settings documents (written
// 300 ms after the last change), each one undoable. A refusal or failure is reported through
// `report`, in the page's own words.
import type { TFunction } from "i18next";
import type { CondRule, FilterColumn, FloatingChart, Layout, NumberStyle, Rect, SheetFilter, TextStyle, ValidationRule } from "../settings/documents";
import { SettingsUnavailable } from "../settings/settingsStore";
import { tabrioErrorText } from "../versions/errorText";
import { fillEdits, moveEdits } from "./blockMove";
import {
  type BorderMode,
  CELL_DOCUMENT_LIMIT,
  type FreezeMode,
  cellCount,
  chartBox,
  chartFor,
  filterFor,
  frozenFor,
  newId,
  placeNewChart,
  toggleCheckboxes,
  toggleMerge,
  withBorders,
  withCellStyle,
  withComment,
  withIndexes,
  withSize,
} from "./sheetActions";
import { gridShownArea } from "./Grid";
import { sheetLook } from "./sheetLook";
import type { CellPos } from "./selection";
import { type FormatPatch, TooManyCells, type WorkbookSession, cellKey } from "./session";

export type Report = (message: string) => void;

export function sheetCommands(session: WorkbookSession, t: TFunction, report: Report) {
  const fail = (error: unknown) => {
    if (error instanceof SettingsUnavailable) report(t("settings.unavailable"));
    else if (error instanceof TooManyCells) report(t("settings.tooMany", { count: error.limit }));
    else report(tabrioErrorText(error, t));
  };
  const change = <T>(key: string, next: (doc: T | null) => unknown) => {
    try {
      session.changeSetting(key, next(session.setting<T>(key)));
    } catch (error) {
      fail(error);
    }
  };
  const limited = (r: Rect, run: () => void) => {
    if (cellCount(r) > CELL_DOCUMENT_LIMIT) report(t("settings.tooMany", { count: CELL_DOCUMENT_LIMIT }));
    else run();
  };

  return {
    format: (r: Rect, patch: FormatPatch) => void session.format(r, patch).catch(fail),
    numberStyle: (r: Rect, patch: Partial<Record<keyof NumberStyle, unknown>>) => limited(r, () => change<Record<string, NumberStyle>>("number_styles", (d) => withCellStyle(d, r, patch))),
    textStyle: (r: Rect, patch: Partial<Record<keyof TextStyle, unknown>>) => limited(r, () => change<Record<string, TextStyle>>("text_styles", (d) => withCellStyle(d, r, patch))),
    borders: (r: Rect, mode: BorderMode) => limited(r, () => change("borders", (d) => withBorders(d as never, r, mode))),
    merge: (r: Rect) => change<Rect[]>("merges", (d) => toggleMerge(d, r)),
    freeze: (mode: FreezeMode, at: CellPos) => change("frozen", () => frozenFor(mode, at)),
    hide: (axis: "row" | "col", r: Rect, hidden: boolean) =>
      change<Record<string, true>>(axis === "row" ? "hidden_rows" : "hidden_cols", (d) => (axis === "row" ? withIndexes(d, r.r1, r.r2, hidden) : withIndexes(d, r.c1, r.c2, hidden))),
    unhideAll: (r: Rect) => {
      change<Record<string, true>>("hidden_rows", (d) => withIndexes(d, r.r1, r.r2, false));
      change<Record<string, true>>("hidden_cols", (d) => withIndexes(d, r.c1, r.c2, false));
    },
    resize: (axis: "row" | "col", index: number, size: number) => change<Layout>("layout", (d) => withSize(d, axis, index, size)),
    comment: (pos: CellPos, text: string) => change<Record<string, string>>("comments", (d) => withComment(d, cellKey(pos.row, pos.col), text)),
    checkboxes: (r: Rect) => limited(r, () => change<Record<string, true>>("checkboxes", (d) => toggleCheckboxes(d, r))),
    toggleCheckbox: (pos: CellPos) => {
      const on = session.cellText(pos.row, pos.col).toUpperCase() === "TRUE";
      session.editCells([{ row: pos.row, col: pos.col, text: on ? "FALSE" : "TRUE" }]);
    },
    filter: (r: Rect) => change<SheetFilter>("filter", (d) => filterFor(d, r)),
    filterColumn: (col: number, next: FilterColumn | null) =>
      change<SheetFilter>("filter", (d) => {
        if (!d) return null;
        const columns = { ...d.columns };
        if (next) columns[String(col)] = next;
        else delete columns[String(col)];
        return { ...d, columns };
      }),
    addCond: (r: Rect, rule: Omit<CondRule, "id" | "range">) => change<CondRule[]>("cond_format", (d) => [...(d ?? []), { ...rule, id: newId("regle"), range: r }]),
    removeCond: (id: string) => change<CondRule[]>("cond_format", (d) => (d ?? []).filter((x) => x.id !== id)),
    addValidation: (r: Rect, rule: Omit<ValidationRule, "id" | "range">) => change<ValidationRule[]>("validation", (d) => [...(d ?? []), { ...rule, id: newId("validation"), range: r }]),
    removeValidation: (id: string) => change<ValidationRule[]>("validation", (d) => (d ?? []).filter((x) => x.id !== id)),
    addChart: (r: Rect, type: FloatingChart["config"]["type"], title: string) => {
      if (r.c2 === r.c1 || r.r2 === r.r1) return report(t("chart.needRange"));
      const headers: string[] = [];
      for (let c = r.c1; c <= r.c2; c++) headers.push(session.cellText(r.r1, c));
      change<FloatingChart[]>("charts", (d) => {
        const chart = chartFor(session.activeSheetId, r, type, title, headers);
        const shown = gridShownArea();
        if (!shown) return [...(d ?? []), chart];
        // Beside the data when that place is free, else the nearest place in view that hides
        // no filled cell and no other chart.
        const { rows, cols } = sheetLook(session, session.getRevision());
        const filled = (row: number, col: number) => session.cellText(row, col) !== "";
        const at = placeNewChart({ w: chart.width, h: chart.height }, chart.anchor, shown, { rows, cols, filled, charts: (d ?? []).map((c) => chartBox(c, rows, cols)) });
        return [...(d ?? []), { ...chart, anchor: { ...chart.anchor, ...at } }];
      });
    },
    updateChart: (chart: FloatingChart) => change<FloatingChart[]>("charts", (d) => (d ?? []).map((c) => (c.id === chart.id ? chart : c))),
    scenarios: (doc: unknown) => change("scenarios", () => doc),
    pivot: (doc: unknown) => change("pivot", () => doc),
    removeChart: (id: string) => change<FloatingChart[]>("charts", (d) => (d ?? []).filter((c) => c.id !== id)),
    moveBlock: (r: Rect, to: CellPos) => {
      if (cellCount(r) > CELL_DOCUMENT_LIMIT) return report(t("settings.tooMany", { count: CELL_DOCUMENT_LIMIT }));
      const sheet = session.activeSheet;
      const dr = to.row - r.r1;
      const dc = to.col - r.c1;
      const pairs: { from: CellPos; to: CellPos }[] = [];
      const clear: CellPos[] = [];
      for (let row = r.r1; row <= r.r2; row++)
        for (let col = r.c1; col <= r.c2; col++) {
          if (row + dr < sheet.row_count && col + dc < sheet.col_count) pairs.push({ from: { row, col }, to: { row: row + dr, col: col + dc } });
          clear.push({ row, col });
        }
      session.editSheets(moveEdits(session.sheetTexts(), sheet.id, r, to, { rows: sheet.row_count, cols: sheet.col_count }), session.formatCopy(pairs, clear));
    },
    fill: (source: Rect, target: Rect) => {
      if (cellCount(target) > CELL_DOCUMENT_LIMIT) return report(t("settings.tooMany", { count: CELL_DOCUMENT_LIMIT }));
      const texts = session.sheetTexts().find((s) => s.id === session.activeSheetId)?.texts ?? new Map<string, string>();
      const edits = fillEdits(texts, source, target);
      const h = source.r2 - source.r1 + 1;
      const w = source.c2 - source.c1 + 1;
      const pairs = edits.map((e) => ({ from: { row: source.r1 + ((e.row - source.r1) % h), col: source.c1 + ((e.col - source.c1) % w) }, to: { row: e.row, col: e.col } }));
      session.editCells(edits, session.formatCopy(pairs));
    },
  };
}

export type SheetCommands = ReturnType<typeof sheetCommands>;
