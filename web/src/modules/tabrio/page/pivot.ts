// The sheet's pivot table: the source range's first line names the fields; rows and columns
// group the lines by the texts of their fields (several fields join as one key), and each
// value field is summed, counted, averaged or given its smallest or largest number. Lines
// whose filter fields hold an excluded text are left out.
import type { Value } from "../../../formula";
import { showValue } from "../../../formula";

export const AGGREGATES = ["sum", "count", "average", "min", "max"] as const;
export type Aggregate = (typeof AGGREGATES)[number];

export interface PivotValue {
  readonly field: string;
  readonly agg: Aggregate;
}

export interface PivotLayout {
  readonly rows: readonly unknown[];
  readonly cols: readonly unknown[];
  readonly values: readonly unknown[];
  readonly filters: readonly unknown[];
  readonly excluded: Readonly<Record<string, unknown>>;
  readonly grandTotalRow: boolean;
  readonly grandTotalCol: boolean;
}

export interface PivotResult {
  readonly rowKeys: string[];
  readonly colKeys: string[];
  readonly value: PivotValue | null;
  /** "row\u0000col" to the aggregate; "" stands for the total of a row or a column. */
  readonly cells: Map<string, number>;
}

const fields = (list: readonly unknown[]) => list.filter((f): f is string => typeof f === "string");

export function pivotValues(list: readonly unknown[]): PivotValue[] {
  return list.flatMap((v) => {
    if (typeof v === "string") return [{ field: v, agg: "sum" as const }];
    if (typeof v === "object" && v !== null && typeof (v as PivotValue).field === "string")
      return [{ field: (v as PivotValue).field, agg: AGGREGATES.includes((v as PivotValue).agg) ? (v as PivotValue).agg : "sum" }];
    return [];
  });
}

const textOf = (v: Value) => (v === null ? "" : showValue(v));

/** The pivot of a table whose first line holds the field names. */
export function pivotTable(table: readonly (readonly Value[])[], layout: PivotLayout): PivotResult {
  const [header = [], ...lines] = table;
  const names = header.map(textOf);
  const at = (field: string) => names.indexOf(field);
  const rowFields = fields(layout.rows).map(at).filter((i) => i >= 0);
  const colFields = fields(layout.cols).map(at).filter((i) => i >= 0);
  const value = pivotValues(layout.values).find((v) => at(v.field) >= 0) ?? null;
  const excluded = fields(layout.filters).flatMap((f) => {
    const list = layout.excluded[f];
    return at(f) >= 0 && Array.isArray(list) ? [[at(f), new Set(list.filter((x) => typeof x === "string"))] as const] : [];
  });
  const groups = new Map<string, number[]>();
  const rowKeys = new Set<string>();
  const colKeys = new Set<string>();
  const add = (key: string, n: number) => {
    let list = groups.get(key);
    if (!list) groups.set(key, (list = []));
    list.push(n);
  };
  for (const line of lines) {
    if (excluded.some(([i, set]) => set.has(textOf(line[i] ?? null)))) continue;
    const r = rowFields.map((i) => textOf(line[i] ?? null)).join(" / ");
    const c = colFields.map((i) => textOf(line[i] ?? null)).join(" / ");
    rowKeys.add(r);
    colKeys.add(c);
    if (!value) continue;
    const v = line[at(value.field)] ?? null;
    const n = typeof v === "number" && Number.isFinite(v) ? v : value.agg === "count" && v !== null && textOf(v) !== "" ? 0 : null;
    if (n === null) continue;
    for (const key of new Set([`${r}\u0000${c}`, `${r}\u0000`, `\u0000${c}`, "\u0000"])) add(key, n);
  }
  const cells = new Map<string, number>();
  for (const [key, list] of groups) cells.set(key, aggregate(value!.agg, list));
  const sorted = (s: Set<string>) => [...s].sort((a, b) => a.localeCompare(b, undefined, { numeric: true }));
  return { rowKeys: sorted(rowKeys), colKeys: sorted(colKeys), value, cells };
}

function aggregate(agg: Aggregate, list: readonly number[]): number {
  switch (agg) {
    case "count":
      return list.length;
    case "average":
      return list.reduce((a, b) => a + b, 0) / list.length;
    case "min":
      return Math.min(...list);
    case "max":
      return Math.max(...list);
    default:
      return list.reduce((a, b) => a + b, 0);
  }
}
