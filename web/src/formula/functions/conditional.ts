// Aggregates over the cells that meet criteria: SUMIF, COUNTIF, AVERAGEIF and the -IFS family.
import { type Criterion, compileCriterion } from "../criteria";
import { fail } from "../errors";
import { readNumber } from "../text-forms";
import { type Scalar, type Value, isUncertain } from "../values";
import { flatten } from "./args";
import { type LibraryFunction, eager } from "./define";
import { largest, smallest } from "./math";

/** Numbers and numeric texts only; booleans and other texts are not added. */
function addable(v: Scalar): number | null {
  if (typeof v === "number") return v;
  if (isUncertain(v)) return v.value;
  if (typeof v === "string" && v.trim() !== "") return readNumber(v);
  return null;
}

/** Positions of the cells meeting every (range, criterion) pair. */
function matching(pairs: Value[], expected: number | null): boolean[] {
  let mask: boolean[] | null = null;
  for (let i = 0; i < pairs.length; i += 2) {
    const cells = flatten([pairs[i]!]);
    if ((expected !== null && cells.length !== expected) || (mask && cells.length !== mask.length)) fail("#VALUE!", "Multi-IF range length mismatch");
    const test: Criterion = compileCriterion(pairs[i + 1]!);
    const bits = cells.map((v) => test(v));
    mask = mask ? mask.map((b, k) => b && bits[k]!) : bits;
  }
  return mask ?? [];
}

function pick(values: Scalar[], mask: boolean[]): number[] {
  const out: number[] = [];
  mask.forEach((ok, i) => {
    if (!ok) return;
    const n = addable(values[i] ?? null);
    if (n !== null) out.push(n);
  });
  return out;
}

function ifs(name: string, args: Value[], reduce: (xs: number[]) => number): number {
  if (args.length < 3 || args.length % 2 === 0) fail("#VALUE!", `${name}: wrong number of arguments`);
  const target = flatten([args[0]!]);
  return reduce(pick(target, matching(args.slice(1), target.length)));
}

function single(args: Value[]): { values: Scalar[]; mask: boolean[] } {
  const range = flatten([args[0]!]);
  const test = compileCriterion(args[1]!);
  const mask = range.map((v) => test(v));
  return { values: args[2] === undefined ? range : flatten([args[2]]), mask };
}

const total = (xs: number[]) => xs.reduce((s, x) => s + x, 0);

function average(name: string, xs: number[]): number {
  if (xs.length === 0) fail("#DIV/0!", `${name}: no matching numbers`);
  return total(xs) / xs.length;
}

export const CONDITIONAL_FUNCTIONS: readonly LibraryFunction[] = [
  eager(
    "AVERAGEIF",
    (a) => {
      const { values, mask } = single(a);
      return average("AVERAGEIF", pick(values, mask));
    },
    { core: true },
  ),
  eager("AVERAGEIFS", (a) => ifs("AVERAGEIFS", a, (xs) => average("AVERAGEIFS", xs))),
  eager("COUNTIF", (a) => single(a).mask.filter(Boolean).length, { core: true }),
  eager("COUNTIFS", (a) => {
    if (a.length % 2 !== 0) fail("#VALUE!", "COUNTIFS: wrong number of arguments");
    return matching(a, null).filter(Boolean).length;
  }),
  eager("MAXIFS", (a) => ifs("MAXIFS", a, (xs) => (xs.length === 0 ? 0 : largest(xs)))),
  eager("MINIFS", (a) => ifs("MINIFS", a, (xs) => (xs.length === 0 ? 0 : smallest(xs)))),
  eager(
    "SUMIF",
    (a) => {
      const { values, mask } = single(a);
      return total(pick(values, mask));
    },
    { core: true },
  ),
  eager("SUMIFS", (a) => ifs("SUMIFS", a, total)),
];
