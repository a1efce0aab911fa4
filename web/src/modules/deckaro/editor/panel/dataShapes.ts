// Tables and charts turned into each other, and grids grown or cut, keeping the cells that exist.
import type { ChartElement, TableElement } from "../../model/types";

export function resizeGrid(cells: readonly (readonly string[])[], rows: number, cols: number): string[][] {
  return Array.from({ length: rows }, (_, r) => Array.from({ length: cols }, (_, c) => cells[r]?.[c] ?? ""));
}

export function chartFromTable(table: TableElement): ChartElement {
  const { id, layerId, x, y, w, h, cells, locked, name, groupId, rotation } = table;
  return { id, layerId, kind: "chart", x, y, w, h: Math.max(260, h), cells, chart: "bar", legend: true, sizePt: 12, ...(locked && { locked }), ...(name && { name }), ...(groupId && { groupId }), ...(rotation && { rotation }) };
}

export function tableFromChart(chart: ChartElement): TableElement {
  const { id, layerId, x, y, w, h, cells, locked, name, groupId, rotation } = chart;
  const height = Math.min(h, Math.max(60, 44 * cells.length));
  return { id, layerId, kind: "table", x, y, w, h: height, cells, header: true, banded: true, sizePt: 14, ...(locked && { locked }), ...(name && { name }), ...(groupId && { groupId }), ...(rotation && { rotation }) };
}
