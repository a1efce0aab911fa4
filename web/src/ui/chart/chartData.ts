// Chart cells read as categories and series of numbers.
export interface ChartSeries {
  readonly name: string;
  readonly values: readonly (number | undefined)[];
}
export interface ChartData {
  readonly categories: readonly string[];
  readonly series: readonly ChartSeries[];
}

const NUMBER = /^[-+]?(\d+([.,]\d+)?|[.,]\d+)(e[-+]?\d+)?$/i;

export function parseCellNumber(text: string): number | undefined {
  const cleaned = text.replace(/[\s\u00a0\u202f€$£%]/g, "").replace(/\u2212/g, "-");
  if (!NUMBER.test(cleaned)) return undefined;
  const value = Number(cleaned.replace(",", "."));
  return Number.isFinite(value) ? value : undefined;
}

export function chartData(cells: readonly (readonly string[])[]): ChartData {
  if (cells.length < 2) return { categories: [], series: [] };
  const [header, ...rows] = cells;
  if (header.length < 2) {
    return { categories: rows.map((_, i) => String(i + 1)), series: [{ name: header[0] ?? "", values: rows.map((r) => parseCellNumber(r[0] ?? "")) }] };
  }
  return {
    categories: rows.map((r) => r[0] ?? ""),
    series: header.slice(1).map((name, k) => ({ name, values: rows.map((r) => parseCellNumber(r[k + 1] ?? "")) })),
  };
}
