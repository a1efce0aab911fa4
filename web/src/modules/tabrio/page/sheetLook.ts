// Everything the grid needs to draw the active sheet besides its values, read once per
// revision of the session: row and column positions (own sizes, hidden and filtered-out
// rows), frozen panes, merges, and the cell-keyed and rule documents of the sheet.
import { type Value, addressOf, parseAddress, showValue } from "../../../formula";
import { columnIndex } from "../../../formula/address";
import type {
  CellBorders,
  CondRule,
  FloatingChart,
  Frozen,
  Layout,
  NumberStyle,
  Rect,
  SheetFilter,
  TextStyle,
  ValidationRule,
} from "../settings/documents";
import { Axis } from "./axis";
import type { WorkbookSession } from "./session";
import { type PreparedRule, type ValueAt, filteredRows, prepareRules } from "./sheetRules";

export const ROW_HEIGHT = 24;
export const COL_WIDTH = 100;

export interface SheetLook {
  readonly sheetId: string;
  readonly rows: Axis;
  readonly cols: Axis;
  readonly frozen: Frozen;
  readonly merges: readonly Rect[];
  readonly borders: Readonly<Record<string, CellBorders>>;
  readonly numberStyles: Readonly<Record<string, NumberStyle>>;
  readonly textStyles: Readonly<Record<string, TextStyle>>;
  readonly comments: Readonly<Record<string, string>>;
  readonly checkboxes: Readonly<Record<string, true>>;
  readonly cond: readonly PreparedRule[];
  readonly validation: readonly ValidationRule[];
  readonly filter: SheetFilter | null;
  readonly filterHidden: ReadonlySet<number>;
  readonly charts: readonly FloatingChart[];
  readonly valueAt: ValueAt;
}

const indexSizes = (doc: Readonly<Record<string, number>> | undefined, into: Map<number, number>) => {
  for (const [k, v] of Object.entries(doc ?? {})) into.set(Number(k), Math.max(0, Math.round(v)));
};
const hide = (doc: Readonly<Record<string, true>> | null, into: Map<number, number>) => {
  for (const k of Object.keys(doc ?? {})) into.set(Number(k), 0);
};

/** The value of a stored cell of a sheet; an empty cell is null. */
export function valueReader(session: WorkbookSession, sheetId: string): ValueAt {
  return (row, col) => {
    const address = addressOf(row, col);
    return session.workbook.cellText(sheetId, address) === null ? null : session.workbook.value(sheetId, address);
  };
}

const cache = new WeakMap<WorkbookSession, SheetLook & { revision: number }>();

export function sheetLook(session: WorkbookSession, revision: number): SheetLook {
  const sheet = session.activeSheet;
  const known = cache.get(session);
  if (known && known.revision === revision && known.sheetId === sheet.id) return known;
  const doc = <T>(key: string) => session.settings.document(sheet.id, key) as T | undefined;
  const valueAt = valueReader(session, sheet.id);
  const extent = session.workbook.context(sheet.id).sheet.extent?.() ?? { rows: sheet.row_count, cols: sheet.col_count };
  const filter = doc<SheetFilter>("filter") ?? null;
  const filterHidden = filter ? filteredRows(filter, valueAt, extent) : new Set<number>();

  const rowSizes = new Map<number, number>();
  const colSizes = new Map<number, number>();
  const layout = doc<Layout>("layout");
  indexSizes(layout?.rowHeights, rowSizes);
  indexSizes(layout?.colWidths, colSizes);
  hide(doc("hidden_rows") ?? null, rowSizes);
  hide(doc("hidden_cols") ?? null, colSizes);
  for (const r of filterHidden) rowSizes.set(r, 0);

  const look = {
    revision,
    sheetId: sheet.id,
    rows: new Axis(sheet.row_count, ROW_HEIGHT, rowSizes),
    cols: new Axis(sheet.col_count, COL_WIDTH, colSizes),
    frozen: doc<Frozen>("frozen") ?? { rows: 0, cols: 0 },
    merges: doc<Rect[]>("merges") ?? [],
    borders: doc<Record<string, CellBorders>>("borders") ?? {},
    numberStyles: doc<Record<string, NumberStyle>>("number_styles") ?? {},
    textStyles: doc<Record<string, TextStyle>>("text_styles") ?? {},
    comments: doc<Record<string, string>>("comments") ?? {},
    checkboxes: doc<Record<string, true>>("checkboxes") ?? {},
    cond: prepareRules(doc<CondRule[]>("cond_format") ?? [], valueAt, extent),
    validation: doc<ValidationRule[]>("validation") ?? [],
    filter,
    filterHidden,
    charts: doc<FloatingChart[]>("charts") ?? [],
    valueAt,
  };
  cache.set(session, look);
  return look;
}

/** The merge that holds a cell, or null. */
export const mergeOf = (merges: readonly Rect[], row: number, col: number) =>
  merges.find((m) => row >= m.r1 && row <= m.r2 && col >= m.c1 && col <= m.c2) ?? null;

/** A chart's source as a table of texts: a header line, then one line per category. */
export function chartTable(session: WorkbookSession, chart: FloatingChart): string[][] {
  const { source, xAxisColumn, series } = chart.config;
  const sheet = session.sheets.find((s) => s.id === source.sheetId);
  const [from, to] = source.range.replace(/\$/g, "").split(":").map((a) => parseAddress(a));
  if (!sheet || !from || !to) return [];
  const read = valueReader(session, sheet.id);
  const text = (v: Value) => (typeof v === "number" ? String(v) : showValue(v));
  const xCol = columnIndex(xAxisColumn);
  const columns = series.length > 0 ? series.map((s) => columnIndex(s.column)) : [Math.min(from.col + 1, to.col)];
  const labels = series.length > 0 ? series.map((s) => s.label) : [text(read(from.row, columns[0]!))];
  const first = source.hasHeaderRow ? from.row + 1 : from.row;
  const out = [[text(read(from.row, xCol)), ...labels]];
  for (let r = first; r <= to.row; r++) out.push([text(read(r, xCol)), ...columns.map((c) => text(read(r, c)))]);
  return out;
}
