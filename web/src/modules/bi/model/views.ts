// What a tile draws from a query result: the cells of a chart (the first column gives the
// categories, every numeric column a series), the one value of a number tile, and how a value
// reads in a table.
import type { BiColumn } from "../api";

/** Charts draw at most this many categories; a tile says when more were left out. */
export const CHART_CATEGORY_LIMIT = 500;

const NUMERIC_TYPE = /^(TINYINT|SMALLINT|INTEGER|BIGINT|HUGEINT|UTINYINT|USMALLINT|UINTEGER|UBIGINT|UHUGEINT|FLOAT|DOUBLE|DECIMAL\(\d+,\d+\))$/;

export const isNumericType = (dataType: string) => NUMERIC_TYPE.test(dataType);

/** A result value as a number: numbers as they are, integers sent as digit strings read back; else undefined. */
export function numericValue(value: unknown): number | undefined {
  if (typeof value === "number") return Number.isFinite(value) ? value : undefined;
  if (typeof value === "string" && /^-?\d+(\.\d+)?$/.test(value)) return Number(value);
  return undefined;
}

/** A value as a chart cell's text: integers sent as digits stay exact, other numbers their shortest form. */
const numberCell = (value: unknown) => (typeof value === "string" && /^-?\d+(\.\d+)?$/.test(value) ? value : String(numericValue(value) ?? ""));

export interface ChartCells {
  /** Header row then one row per category, as the slide charts read them. */
  readonly cells: string[][];
  /** Categories left out beyond the limit. */
  readonly omitted: number;
}

/**
 * The chart's cells: categories from the first column, one series per later numeric column.
 * A result of one column is a single series over the row numbers. Null for a result with no
 * numeric column to draw.
 */
export function chartCells(columns: readonly BiColumn[], rows: readonly (readonly unknown[])[], limit = CHART_CATEGORY_LIMIT): ChartCells | null {
  if (columns.length === 0) return null;
  const kept = rows.slice(0, limit);
  const omitted = rows.length - kept.length;
  if (columns.length === 1) {
    if (!isNumericType(columns[0]!.data_type)) return null;
    return { cells: [[columns[0]!.name], ...kept.map((row) => [numberCell(row[0])])], omitted };
  }
  const series = columns.map((column, j) => ({ column, j })).filter(({ column, j }) => j > 0 && isNumericType(column.data_type));
  if (series.length === 0) return null;
  return {
    cells: [
      [columns[0]!.name, ...series.map(({ column }) => column.name)],
      ...kept.map((row) => [row[0] === null || row[0] === undefined ? "∅" : String(row[0]), ...series.map(({ j }) => numberCell(row[j]))]),
    ],
    omitted,
  };
}

/** A number tile's value: the first numeric cell of the first row (else its first cell), and its column. */
export function headlineValue(columns: readonly BiColumn[], rows: readonly (readonly unknown[])[]): { label: string; value: unknown } | null {
  const first = rows[0];
  if (!first || columns.length === 0) return null;
  const j = Math.max(0, columns.findIndex((column) => isNumericType(column.data_type)));
  return { label: columns[j]!.name, value: first[j] };
}

/** A cell as the tables show it; null is the empty text (the table marks it apart). */
export function formatValue(value: unknown, language: string): string {
  if (value === null || value === undefined) return "";
  if (typeof value === "number") return new Intl.NumberFormat(language === "en" ? "en-US" : "fr-FR", { maximumFractionDigits: 6 }).format(value);
  if (typeof value === "boolean") return String(value);
  if (typeof value === "object") return JSON.stringify(value);
  return String(value);
}
