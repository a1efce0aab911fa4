// Functions that build arrays meant to spill: sequences, slices, stacks, sorts, filters.
import { truthy, valuesEqual } from "../coerce";
import { fail } from "../errors";
import { type ArrayValue, type Scalar, type Value, isError, isUncertain } from "../values";
import { at, bool, checkedArray, int, matrix, num } from "./args";
import { type LibraryFunction, eager } from "./define";

const spilling = (name: string, f: (a: Value[]) => Value): LibraryFunction => eager(name, f, { spilling: true });

function rowsOf(m: ArrayValue): Scalar[][] {
  const out: Scalar[][] = [];
  for (let r = 0; r < m.rows; r++) out.push(m.values.slice(r * m.cols, (r + 1) * m.cols) as Scalar[]);
  return out;
}

function fromRows(rows: readonly (readonly Scalar[])[]): ArrayValue {
  const cols = rows.reduce((w, r) => Math.max(w, r.length), 0);
  const values: Scalar[] = [];
  for (const r of rows) for (let c = 0; c < cols; c++) values.push(r[c] ?? null);
  return checkedArray(rows.length, cols, values);
}

export function transpose(m: ArrayValue): ArrayValue {
  const values: Scalar[] = new Array(m.rows * m.cols);
  for (let r = 0; r < m.rows; r++) for (let c = 0; c < m.cols; c++) values[c * m.rows + r] = at(m, r, c);
  return checkedArray(m.cols, m.rows, values);
}

/** Picks 1-based indexes (negative from the end) along rows of a matrix. */
function pickRows(name: string, m: ArrayValue, indexes: number[]): ArrayValue {
  const rows = rowsOf(m);
  return fromRows(
    indexes.map((i) => {
      const k = i > 0 ? i - 1 : rows.length + i;
      if (i === 0 || k < 0 || k >= rows.length) fail("#VALUE!", `${name}: index out of range`);
      return rows[k]!;
    }),
  );
}

function takeOrDrop(name: "TAKE" | "DROP", args: Value[]): ArrayValue {
  let m = matrix(args[0]!);
  const counts: [number | undefined, number | undefined] = [args[1] === undefined ? undefined : int(args[1]), args[2] === undefined ? undefined : int(args[2])];
  for (let axis = 0; axis < 2; axis++) {
    const n = counts[axis];
    if (n === undefined) continue;
    if (name === "TAKE" && n === 0) fail("#VALUE!", "TAKE needs a non-zero count");
    const rows = rowsOf(axis === 0 ? m : transpose(m));
    const len = rows.length;
    let kept: Scalar[][];
    if (name === "TAKE") kept = n > 0 ? rows.slice(0, n) : rows.slice(Math.max(0, len + n));
    else kept = n >= 0 ? rows.slice(n) : rows.slice(0, Math.max(0, len + n));
    if (kept.length === 0) fail("#VALUE!", "Empty array");
    m = axis === 0 ? fromRows(kept) : transpose(fromRows(kept));
  }
  return m;
}

function stack(args: Value[], vertical: boolean): ArrayValue {
  const parts = args.map((a) => (vertical ? matrix(a) : transpose(matrix(a))));
  const rows: Scalar[][] = [];
  for (const p of parts) for (const row of rowsOf(p)) rows.push(row);
  const m = fromRows(rows);
  return vertical ? m : transpose(m);
}

const collator = new Intl.Collator(undefined, { sensitivity: "accent", numeric: true });

function rank(v: Scalar): number {
  if (v === null || v === "") return 3;
  if (typeof v === "number" || isUncertain(v)) return 0;
  if (typeof v === "string") return 1;
  return 2;
}

/** Numbers before texts before booleans; blanks always last (whatever the order). */
export function compareForSort(a: Scalar, b: Scalar, descending: boolean): number {
  if (isError(a) || isError(b)) return 0;
  const ra = rank(a);
  const rb = rank(b);
  if (ra === 3 || rb === 3) return ra - rb;
  let c: number;
  if (ra !== rb) c = ra - rb;
  else if (ra === 0) c = (isUncertain(a) ? a.value : (a as number)) - (isUncertain(b) ? b.value : (b as number));
  else if (ra === 1) c = collator.compare(a as string, b as string);
  else c = Number(a) - Number(b);
  return descending ? -c : c;
}

function sortRows(rows: Scalar[][], keys: { column: Scalar[]; descending: boolean }[]): Scalar[][] {
  const order = rows.map((_, i) => i);
  order.sort((i, j) => {
    for (const k of keys) {
      const c = compareForSort(k.column[i]!, k.column[j]!, k.descending);
      if (c !== 0) return c;
    }
    return i - j;
  });
  return order.map((i) => rows[i]!);
}

function sort(args: Value[]): ArrayValue {
  const byCol = bool(args[3], false);
  const m = byCol ? transpose(matrix(args[0]!)) : matrix(args[0]!);
  const index = int(args[1], 1);
  // Any order other than -1 sorts ascending (unlike SORTBY, which refuses it).
  const descending = int(args[2], 1) === -1;
  if (index < 1 || index > m.cols) fail("#VALUE!", "SORT: index out of range");
  const rows = rowsOf(m);
  const sorted = fromRows(sortRows(rows, [{ column: rows.map((r) => r[index - 1]!), descending }]));
  return byCol ? transpose(sorted) : sorted;
}

function sortBy(args: Value[]): ArrayValue {
  const m = matrix(args[0]!);
  const keys: { column: Scalar[]; descending: boolean }[] = [];
  for (let i = 1; i < args.length; i += 2) {
    const by = matrix(args[i]!);
    const order = int(args[i + 1], 1);
    if (order !== 1 && order !== -1) fail("#VALUE!", "SORTBY: order must be 1 or -1");
    if (by.values.length !== m.rows) fail("#VALUE!", "SORTBY: sort array size does not match");
    keys.push({ column: [...by.values], descending: order === -1 });
  }
  return fromRows(sortRows(rowsOf(m), keys));
}

function filter(args: Value[]): Value {
  const m = matrix(args[0]!);
  const include = matrix(args[1]!);
  let kept: ArrayValue | null = null;
  if (include.values.length === m.rows) {
    const rows = rowsOf(m).filter((_, i) => truthy(include.values[i] ?? null));
    if (rows.length > 0) kept = fromRows(rows);
  } else if (include.values.length === m.cols) {
    const cols = rowsOf(transpose(m)).filter((_, i) => truthy(include.values[i] ?? null));
    if (cols.length > 0) kept = transpose(fromRows(cols));
  } else fail("#VALUE!", "FILTER: include size does not match");
  if (kept) return kept;
  if (args[2] !== undefined) return args[2];
  return fail("#N/A", "FILTER no rows");
}

function keyOf(row: readonly Scalar[]): Scalar[] {
  return row.map((v) => (typeof v === "string" ? v.toLowerCase() : v));
}

function unique(args: Value[]): ArrayValue {
  const byCol = bool(args[1], false);
  const onlyOnce = bool(args[2], false);
  const m = byCol ? transpose(matrix(args[0]!)) : matrix(args[0]!);
  const rows = rowsOf(m);
  const groups: { row: Scalar[]; key: Scalar[]; count: number }[] = [];
  for (const row of rows) {
    const key = keyOf(row);
    const g = groups.find((x) => x.key.every((v, i) => valuesEqual(v, key[i] ?? null) && typeof v === typeof key[i]));
    if (g) g.count++;
    else groups.push({ row, key, count: 1 });
  }
  const kept = groups.filter((g) => !onlyOnce || g.count === 1).map((g) => g.row);
  if (kept.length === 0) fail("#N/A", "UNIQUE no value");
  const out = fromRows(kept);
  return byCol ? transpose(out) : out;
}

function toLine(args: Value[], asColumn: boolean): ArrayValue {
  const m = matrix(args[0]!);
  const ignore = int(args[1], 0);
  const byColumn = bool(args[2], false);
  const source = byColumn ? transpose(m) : m;
  const values = source.values.filter((v) => !((ignore === 1 || ignore === 3) && v === null) && !((ignore === 2 || ignore === 3) && isError(v)));
  return asColumn ? checkedArray(values.length, 1, values) : checkedArray(1, values.length, values);
}

export const ARRAY_FUNCTIONS: readonly LibraryFunction[] = [
  spilling("CHOOSECOLS", (a) => transpose(pickRows("CHOOSECOLS", transpose(matrix(a[0]!)), a.slice(1).map((v) => int(v))))),
  spilling("CHOOSEROWS", (a) => pickRows("CHOOSEROWS", matrix(a[0]!), a.slice(1).map((v) => int(v)))),
  spilling("DROP", (a) => takeOrDrop("DROP", a)),
  eager("FILTER", filter),
  spilling("HSTACK", (a) => stack(a, false)),
  spilling("SEQUENCE", (a) => {
    const rows = int(a[0]);
    const cols = int(a[1], 1);
    const start = num(a[2], 1);
    const step = num(a[3], 1);
    if (rows < 1 || cols < 1) fail("#VALUE!", "Empty array");
    if (rows * cols > 1_048_576) fail("#VALUE!", "Array too large");
    const values: Scalar[] = new Array(rows * cols);
    for (let i = 0; i < rows * cols; i++) values[i] = start + i * step;
    return checkedArray(rows, cols, values);
  }),
  eager("SORT", sort),
  spilling("SORTBY", sortBy),
  spilling("TAKE", (a) => takeOrDrop("TAKE", a)),
  spilling("TOCOL", (a) => toLine(a, true)),
  spilling("TOROW", (a) => toLine(a, false)),
  spilling("TRANSPOSE", (a) => transpose(matrix(a[0]!))),
  eager("UNIQUE", unique),
  spilling("VSTACK", (a) => stack(a, true)),
];
