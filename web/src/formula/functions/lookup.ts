// Lookup and reference functions: positions, tables, addresses and the reference readers.
import { columnIndex, columnLetters } from "../address";
import { orderValues, toText, valuesEqual } from "../coerce";
import { fail, raise } from "../errors";
import { MAX_COLS, MAX_ROWS } from "../limits";
import { type ArrayValue, type Scalar, type Value, arrayOf, isArray, isError, isUncertain } from "../values";
import { at, bool, int, matrix, num, str } from "./args";
import { ARRAY_FUNCTIONS } from "./arrays";
import { indexedMatch } from "./lookup-index";
import { type LibraryFunction, eager, lazy } from "./define";

function plain(v: Scalar): Scalar {
  return isUncertain(v) ? v.value : v;
}

/** Strict equality of converted values: same kind and same content, text case included. */
function strictEqual(a: Scalar, b: Scalar): boolean {
  return plain(a) === plain(b);
}

function lookupTable(name: "VLOOKUP" | "HLOOKUP", args: Value[]): Value {
  const needle = args[0]!;
  if (isArray(needle)) fail("#VALUE!", `${name}: lookup value must be a single value`);
  const table = name === "VLOOKUP" ? matrix(args[1]!) : transposeView(matrix(args[1]!));
  const index = int(args[2]);
  if (index < 1) fail("#VALUE!", `${name}: index must be at least 1`);
  if (index > table.cols) fail("#REF!", `${name} ${name === "VLOOKUP" ? "col" : "row"} > width`);
  const approximate = args[3] === undefined || bool(args[3], true);
  const loose = name === "HLOOKUP" || approximate;
  const r = firstMatch(table, needle, loose, name === "VLOOKUP");
  if (r >= 0) return at(table, r, index - 1);
  // Without an equal key, a sorted first column gives the row of the largest key below the value.
  const below = approximate ? lastNotGreater(table.values, table.cols, table.rows, needle) : -1;
  return below >= 0 ? at(table, below, index - 1) : fail("#N/A", `${name} no match`);
}

/** The first row whose key equals the needle, errors skipped, or -1. */
function firstMatch(table: ArrayValue, needle: Scalar, loose: boolean, indexed: boolean): number {
  if (indexed) {
    const r = indexedMatch(table.values, table.cols, table.rows, needle, loose ? "loose" : "strict");
    if (r !== null) return r;
  }
  for (let r = 0; r < table.rows; r++) {
    const cell = at(table, r, 0);
    if (isError(cell)) continue;
    if (loose ? valuesEqual(cell, needle) : strictEqual(cell, needle)) return r;
  }
  return -1;
}

/**
 * Of `count` values (element i at values[i * stride]), read from the top, the position of the last
 * one not greater than the needle, stopping at the first greater one; blanks, errors and values
 * that cannot be ordered against the needle are passed over. -1 when there is none.
 */
function lastNotGreater(values: readonly Scalar[], stride: number, count: number, needle: Value): number {
  let found = -1;
  for (let i = 0; i < count; i++) {
    const v = values[i * stride] ?? null;
    if (isError(v) || v === null) continue;
    const o = orderValues(v, needle);
    if (o === null) continue;
    if (o > 0) break;
    found = i;
  }
  return found;
}

/** Position of the first value equal to the needle, errors skipped, or -1. */
function firstEqual(list: readonly Scalar[], needle: Value): number {
  if (!isArray(needle)) {
    const i = indexedMatch(list, 1, list.length, needle, "loose");
    if (i !== null) return i;
  }
  return list.findIndex((v) => !isError(v) && valuesEqual(v, needle));
}

function transposeView(m: { rows: number; cols: number; values: readonly Scalar[] }) {
  const values: Scalar[] = new Array(m.rows * m.cols);
  for (let r = 0; r < m.rows; r++) for (let c = 0; c < m.cols; c++) values[c * m.rows + r] = m.values[r * m.cols + c] ?? null;
  return arrayOf(m.cols, m.rows, values);
}

function match(args: Value[]): number {
  const needle = args[0]!;
  const list = matrix(args[1]!).values;
  const type = args[2] === undefined ? 1 : int(args[2]);
  if (type === -1) fail("#VALUE!", "MATCH matchType -1 not supported");
  if (type === 0) {
    const i = firstEqual(list, needle);
    if (i < 0) fail("#N/A", "MATCH no match");
    return i + 1;
  }
  if (type !== 1) fail("#VALUE!", "MATCH matchType must be 0 or 1");
  const found = lastNotGreater(list, 1, list.length, needle);
  if (found < 0) fail("#N/A", "MATCH no match");
  return found + 1;
}

function index(args: Value[]): Value {
  const m = matrix(args[0]!);
  let row = int(args[1]);
  let col = args[2] === undefined ? 1 : int(args[2]);
  if (args[2] === undefined && m.rows === 1) {
    col = row;
    row = 1;
  }
  if (row < 0 || col < 0 || row > m.rows || col > m.cols) fail("#REF!", "INDEX out of range");
  if (row === 0 && col === 0) return m;
  if (row === 0) return arrayOf(m.rows, 1, Array.from({ length: m.rows }, (_, r) => at(m, r, col - 1)));
  if (col === 0) return arrayOf(1, m.cols, Array.from({ length: m.cols }, (_, c) => at(m, row - 1, c)));
  return at(m, row - 1, col - 1);
}

function xlookup(args: Value[]): Value {
  const needle = args[0]!;
  const keys = matrix(args[1]!).values;
  const results = matrix(args[2]!).values;
  const i = firstEqual(keys, needle);
  if (i >= 0) {
    if (i >= results.length) fail("#VALUE!", "XLOOKUP: return array is shorter than the lookup array");
    return results[i]!;
  }
  if (args[3] !== undefined) return args[3];
  return fail("#N/A", "XLOOKUP no match");
}

function address(args: Value[]): string {
  const row = int(args[0]);
  const col = int(args[1]);
  const kind = int(args[2], 1);
  const a1 = bool(args[3], true);
  if (row < 1 || row > MAX_ROWS || col < 1 || col > MAX_COLS || kind < 1 || kind > 4) fail("#VALUE!", "ADDRESS: argument out of range");
  const absRow = kind === 1 || kind === 2;
  const absCol = kind === 1 || kind === 3;
  const ref = a1
    ? `${absCol ? "$" : ""}${columnLetters(col - 1)}${absRow ? "$" : ""}${row}`
    : `R${absRow ? row : `[${row}]`}C${absCol ? col : `[${col}]`}`;
  if (args[4] === undefined) return ref;
  const sheet = str(args[4]);
  return /^[A-Za-z_][A-Za-z0-9_]*$/.test(sheet) ? `${sheet}!${ref}` : `'${sheet}'!${ref}`;
}

export const LOOKUP_FUNCTIONS: readonly LibraryFunction[] = [
  eager("ADDRESS", address, { core: true }),
  eager(
    "CHOOSE",
    (a) => {
      const i = int(a[0]);
      if (i < 1 || i >= a.length) fail("#VALUE!", "CHOOSE index out of range");
      return a[i]!;
    },
    { core: true },
  ),
  lazy("COLUMN", (a, cx) => {
    if (a.length === 0) {
      const here = cx.currentCell();
      if (!here) fail("#VALUE!", "COLUMN needs a cell");
      return here.col + 1;
    }
    const ref = cx.reference(a[0]!);
    if (!ref) fail("#VALUE!", "COLUMN expects a reference");
    return ref.col + 1;
  }),
  eager("COLUMNS", (a) => (isArray(a[0]!) ? a[0].cols : 1), { core: true }),
  eager("HLOOKUP", (a) => lookupTable("HLOOKUP", a), { core: true }),
  eager("INDEX", index, { core: true }),
  eager(
    "INDIRECT",
    (a, cx) => {
      const text = toText(a[0]!);
      const m = /^([A-Z]{1,3})([0-9]+)$/.exec(text);
      const row = m ? Number(m[2]) - 1 : -1;
      const col = m ? columnIndex(m[1]!) : -1;
      if (!m || row < 0 || row >= MAX_ROWS || col >= MAX_COLS) fail("#REF!", "INDIRECT invalid");
      const v = cx.cellValue(cx.sheet(), row, col);
      if (isError(v)) raise(v);
      return v;
    },
    { core: true },
  ),
  eager("MATCH", match, { core: true }),
  lazy("OFFSET", (a, cx) => {
    const ref = cx.reference(a[0]!);
    if (!ref) fail("#VALUE!", "OFFSET expects a reference");
    const row = ref.row + Math.trunc(num(cx.evaluate(a[1]!)));
    const col = ref.col + Math.trunc(num(cx.evaluate(a[2]!)));
    for (const extra of a.slice(3)) cx.evaluate(extra);
    if (row < 0 || row >= MAX_ROWS || col < 0 || col >= MAX_COLS) fail("#REF!", "OFFSET out of range");
    const v = cx.cellValue(ref.sheet, row, col);
    if (isError(v)) raise(v);
    return v;
  }),
  lazy("ROW", (a, cx) => {
    if (a.length === 0) {
      const here = cx.currentCell();
      if (!here) fail("#VALUE!", "ROW needs a cell");
      return here.row + 1;
    }
    const ref = cx.reference(a[0]!);
    if (!ref) fail("#VALUE!", "ROW expects a reference");
    return ref.row + 1;
  }),
  eager("ROWS", (a) => (isArray(a[0]!) ? a[0].rows : 1), { core: true }),
  eager("VLOOKUP", (a) => lookupTable("VLOOKUP", a), { core: true }),
  eager("XLOOKUP", xlookup),
  ...ARRAY_FUNCTIONS,
];
