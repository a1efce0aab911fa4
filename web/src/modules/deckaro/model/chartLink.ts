// Charts linked to a spreadsheet sheet: their data read again from the sheet on request.
import type { ChartElement, DeckDocument } from "./types";

/** A sheet's used range: its first row as column names, the rows below it as values. */
export interface SheetTable {
  readonly columns: readonly string[];
  readonly rows: readonly (readonly (number | string | boolean | null)[])[];
}
export type SheetTableLoader = (spreadsheetId: string, sheetId: string) => Promise<SheetTable>;

export type LinkRefresh =
  | { ok: true; chart: ChartElement; droppedRows: number; droppedCols: number }
  | { ok: false; reason: "unlinked" | "empty" }
  | { ok: false; reason: "error"; detail: string };

const MAX_COLS = 12;
const MAX_ROWS = 39;

function cellText(v: number | string | boolean | null): string {
  if (v === null) return "";
  if (typeof v === "number") return Number.isFinite(v) ? String(Math.round(v * 1e6) / 1e6) : "";
  if (typeof v === "boolean") return v ? "1" : "0";
  return v.slice(0, 200);
}

export async function refreshLinkedChart(chart: ChartElement, load: SheetTableLoader, now: () => number = Date.now): Promise<LinkRefresh> {
  if (!chart.link) return { ok: false, reason: "unlinked" };
  let table: SheetTable;
  try {
    table = await load(chart.link.spreadsheetId, chart.link.sheetId);
  } catch (error) {
    return { ok: false, reason: "error", detail: error instanceof Error ? error.message : String(error) };
  }
  if (table.columns.length < 2 || table.rows.length === 0) return { ok: false, reason: "empty" };
  const header = table.columns.slice(0, MAX_COLS).map((c) => c.slice(0, 200));
  const rows = table.rows.slice(0, MAX_ROWS).map((r) => header.map((_, i) => cellText(r[i] ?? null)));
  return {
    ok: true,
    chart: { ...chart, cells: [header, ...rows], link: { ...chart.link, syncedAt: now() } },
    droppedRows: Math.max(0, table.rows.length - MAX_ROWS),
    droppedCols: Math.max(0, table.columns.length - MAX_COLS),
  };
}

/** Every linked chart: the shared list's first (no slide), then each slide's in order. */
export function linkedCharts(deck: DeckDocument): { slideId?: string; chart: ChartElement }[] {
  const linked = (list: DeckDocument["shared"]) => list.filter((e): e is ChartElement => e.kind === "chart" && e.link !== undefined);
  return [...linked(deck.shared).map((chart) => ({ chart })), ...deck.slides.flatMap((s) => linked(s.elements).map((chart) => ({ slideId: s.id, chart })))];
}
