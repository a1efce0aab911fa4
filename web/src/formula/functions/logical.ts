// Logical functions and the information functions that test values, errors and cell texts.
import type { Node } from "../ast";
import { readUncertain, readNumber } from "../text-forms";
import { truthy, valuesEqual } from "../coerce";
import { fail } from "../errors";
import { type ErrorCode, type Value, assertNever, errorValue, isArray, isError, isUncertain } from "../values";
import { num } from "./args";
import { type LibraryFunction, eager, lazy } from "./define";
import type { CallContext } from "./types";

function logicalFold(args: readonly Node[], cx: CallContext, fold: (bits: boolean[]) => boolean): boolean {
  const bits: boolean[] = [];
  for (const arg of args) {
    const v = cx.evaluate(arg);
    if (isArray(v)) {
      for (const e of v.values) if (e !== null) bits.push(truthy(e));
    } else bits.push(truthy(v));
  }
  return fold(bits);
}

const ERROR_NUMBERS: Readonly<Record<ErrorCode, number>> = {
  "#NULL!": 1,
  "#DIV/0!": 2,
  "#VALUE!": 3,
  "#REF!": 4,
  "#NAME?": 5,
  "#NUM!": 6,
  "#N/A": 7,
  "#SPILL!": 9,
};

function typeCode(v: Value): number {
  if (v === null || typeof v === "number") return 1;
  switch (typeof v) {
    case "string":
      return 2;
    case "boolean":
      return 4;
    case "object":
      switch (v.kind) {
        case "error":
          return 16;
        case "uncertain":
          return 1;
        case "array":
          return 64;
        default:
          return assertNever(v);
      }
  }
}

/** "=…", or "+…"/"-…" that is not a number; an uncertain-value text is no formula. */
export function looksLikeFormula(text: string | null): boolean {
  if (text === null || text === "") return false;
  if (readUncertain(text)) return false;
  if (text.startsWith("=")) return true;
  return (text.startsWith("+") || text.startsWith("-")) && readNumber(text) === null;
}

function isBlank(args: readonly Node[], cx: CallContext): boolean {
  const arg = args[0]!;
  if (arg.type === "cell") {
    const ref = cx.reference(arg)!;
    const text = cx.cellText(ref.sheet, ref.row, ref.col);
    return text === null || text === "";
  }
  const v = cx.evaluateCatching(arg);
  return v === null || v === "";
}

export const LOGICAL_FUNCTIONS: readonly LibraryFunction[] = [
  lazy("AND", (a, cx) => logicalFold(a, cx, (b) => b.every(Boolean))),
  lazy("ERROR.TYPE", (a, cx) => {
    const v = cx.evaluateCatching(a[0]!);
    if (!isError(v)) fail("#N/A", "ERROR.TYPE: value is not an error");
    return ERROR_NUMBERS[v.code];
  }),
  eager("FALSE", () => false),
  lazy("IF", (a, cx) => {
    if (truthy(cx.evaluate(a[0]!))) return cx.evaluate(a[1]!);
    return a.length > 2 ? cx.evaluate(a[2]!) : false;
  }),
  lazy("IFERROR", (a, cx) => {
    const v = cx.evaluateCatching(a[0]!);
    return isError(v) ? cx.evaluate(a[1]!) : v;
  }),
  lazy("IFNA", (a, cx) => {
    const v = cx.evaluateCatching(a[0]!);
    return isError(v) && v.code === "#N/A" ? cx.evaluate(a[1]!) : v;
  }),
  lazy("IFS", (a, cx) => {
    if (a.length % 2 !== 0) fail("#VALUE!", "IFS takes pairs of arguments");
    for (let i = 0; i < a.length; i += 2) if (truthy(cx.evaluate(a[i]!))) return cx.evaluate(a[i + 1]!);
    return fail("#N/A", "No matching IFS branch");
  }),
  lazy("ISBLANK", isBlank),
  lazy("ISERR", (a, cx) => {
    const v = cx.evaluateCatching(a[0]!);
    return isError(v) && v.code !== "#N/A";
  }),
  lazy("ISERROR", (a, cx) => isError(cx.evaluateCatching(a[0]!))),
  eager("ISEVEN", (a) => Math.trunc(num(a[0])) % 2 === 0),
  lazy("ISFORMULA", (a, cx) => {
    const ref = cx.reference(a[0]!);
    if (!ref) fail("#VALUE!", "ISFORMULA expects a cell reference");
    return looksLikeFormula(cx.cellText(ref.sheet, ref.row, ref.col));
  }),
  eager("ISLOGICAL", (a) => typeof a[0] === "boolean"),
  lazy("ISNA", (a, cx) => {
    const v = cx.evaluateCatching(a[0]!);
    return isError(v) && v.code === "#N/A";
  }),
  eager("ISNONTEXT", (a) => typeof a[0] !== "string"),
  eager("ISNUMBER", (a) => typeof a[0] === "number" || isUncertain(a[0]!)),
  eager("ISODD", (a) => Math.abs(Math.trunc(num(a[0])) % 2) === 1),
  eager("ISTEXT", (a) => typeof a[0] === "string"),
  eager("N", (a) => {
    const v = a[0]!;
    if (typeof v === "number") return v;
    if (typeof v === "boolean") return v ? 1 : 0;
    if (isUncertain(v)) return v.value;
    return 0;
  }),
  eager("NA", () => errorValue("#N/A", "Value not available")),
  eager("NOT", (a) => !truthy(a[0]!)),
  lazy("OR", (a, cx) => logicalFold(a, cx, (b) => b.some(Boolean))),
  lazy("SWITCH", (a, cx) => {
    const subject = cx.evaluate(a[0]!);
    const rest = a.slice(1);
    const pairs = Math.floor(rest.length / 2);
    for (let i = 0; i < pairs; i++) if (valuesEqual(subject, cx.evaluate(rest[2 * i]!))) return cx.evaluate(rest[2 * i + 1]!);
    if (rest.length % 2 === 1) return cx.evaluate(rest[rest.length - 1]!);
    return fail("#N/A", "No matching SWITCH branch");
  }),
  eager("T", (a) => (typeof a[0] === "string" ? a[0] : "")),
  eager("TRUE", () => true),
  lazy("TYPE", (a, cx) => typeCode(cx.evaluateCatching(a[0]!))),
  lazy("XOR", (a, cx) => logicalFold(a, cx, (b) => b.filter(Boolean).length % 2 === 1)),
];
