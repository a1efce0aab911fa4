// Builds workbooks for the tests from plain objects: { Sheet1: { A1: "1", B1: "=A1*2" } }.
import { type ErrorValue, type Value, isError } from "./values";
import { Workbook, type NamedRangeInfo } from "./workbook";

export type SheetCells = Readonly<Record<string, string>>;

/** Sheets get the ids "s1", "s2"… in the order given. */
export function makeWorkbook(sheets: Readonly<Record<string, SheetCells>>, names: readonly NamedRangeInfo[] = [], clock?: () => number): Workbook {
  const wb = new Workbook(clock ? { clock, random: () => 0.5 } : { random: () => 0.5 });
  const entries = Object.entries(sheets);
  wb.setSheets(entries.map(([name], i) => ({ id: `s${i + 1}`, name })));
  entries.forEach(([, cells], i) => wb.loadCells(`s${i + 1}`, Object.entries(cells)));
  wb.setNamedRanges(names);
  return wb;
}

/** Evaluates one formula on a sheet holding `cells`. */
export function evalIn(cells: SheetCells, formula: string, clock?: () => number): Value {
  return makeWorkbook({ Sheet1: cells }, [], clock).evaluate("s1", formula);
}

export function evalOne(formula: string): Value {
  return evalIn({}, formula);
}

export function errorOf(v: Value): ErrorValue {
  if (!isError(v)) throw new Error(`expected an error, got ${JSON.stringify(v)}`);
  return v;
}
