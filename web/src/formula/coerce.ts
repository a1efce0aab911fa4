// Coercions shared by the operators and the function library: to number, to text, equality,
// ordering and truth. Each raises the error value its rule names.
import { fail, raise } from "./errors";
import { readDateTime, readNumber, showNumber, showUncertain } from "./text-forms";
import { type Scalar, type Value, assertNever } from "./values";

export function toNumber(v: Value): number {
  if (v === null) return 0;
  switch (typeof v) {
    case "number":
      return v;
    case "boolean":
      return v ? 1 : 0;
    case "string":
      return textToNumber(v);
    case "object":
      switch (v.kind) {
        case "error":
          return raise(v);
        case "uncertain":
          return v.value;
        case "array":
          return fail("#VALUE!", "Expected number, got range");
        default:
          return assertNever(v);
      }
  }
}

/** A text read as a number, date or time, or null. Blank text reads as 0. */
export function textAsNumber(text: string): number | null {
  if (text.trim() === "") return 0;
  const n = readNumber(text);
  if (n !== null) return n;
  return readDateTime(text);
}

export function textToNumber(text: string): number {
  const n = textAsNumber(text);
  if (n === null) fail("#VALUE!", `"${text}" is not a number`);
  return n;
}

export function toText(v: Value): string {
  if (v === null) return "";
  switch (typeof v) {
    case "number":
      return showNumber(v);
    case "boolean":
      return v ? "TRUE" : "FALSE";
    case "string":
      return v;
    case "object":
      switch (v.kind) {
        case "error":
          return raise(v);
        case "uncertain":
          return showUncertain(v);
        case "array":
          return fail("#VALUE!", "Expected text, got range");
        default:
          return assertNever(v);
      }
  }
}

export function truthy(v: Value): boolean {
  if (v === null) return false;
  switch (typeof v) {
    case "number":
      return v !== 0;
    case "boolean":
      return v;
    case "string":
      return v !== "";
    case "object":
      switch (v.kind) {
        case "error":
          return raise(v);
        case "uncertain":
          return v.value !== 0;
        case "array":
          return v.values.length > 0;
        default:
          return assertNever(v);
      }
  }
}

/** Uncertain numbers to their value, booleans to 1 or 0, blanks to the empty text. */
function comparable(v: Scalar): number | string {
  if (v === null) return "";
  switch (typeof v) {
    case "number":
    case "string":
      return v;
    case "boolean":
      return v ? 1 : 0;
    case "object":
      switch (v.kind) {
        case "error":
          return raise(v);
        case "uncertain":
          return v.value;
        default:
          return assertNever(v);
      }
  }
}

// A blank also equals another blank: both read as the empty text.
function isZeroLike(v: Scalar): boolean {
  return v === null || v === 0 || v === false || v === "" || (typeof v === "object" && v !== null && v.kind === "uncertain" && v.value === 0);
}

/** The equality of "=", "<>" and every exact match. */
export function valuesEqual(a: Value, b: Value): boolean {
  if (typeof a === "object" && a !== null && a.kind === "array") fail("#VALUE!", "Cannot compare a range to a scalar");
  if (typeof b === "object" && b !== null && b.kind === "array") fail("#VALUE!", "Cannot compare a range to a scalar");
  if (a === null) return isZeroLike(b);
  if (b === null) return isZeroLike(a);
  const x = comparable(a);
  const y = comparable(b);
  if (typeof x === "string" && typeof y === "string") return x === y || x.toLowerCase() === y.toLowerCase();
  return x === y;
}

/** -1, 0 or 1 for an ordering, or null when the two sides cannot be ordered. */
export function orderValues(a: Value, b: Value): number | null {
  if (typeof a === "object" && a !== null && a.kind === "array") fail("#VALUE!", "Cannot compare a range");
  if (typeof b === "object" && b !== null && b.kind === "array") fail("#VALUE!", "Cannot compare a range");
  let x = comparable(a);
  let y = comparable(b);
  if (typeof x === "string" && typeof y === "string") return x < y ? -1 : x > y ? 1 : 0;
  if (typeof x === "string") {
    const n = x === "" ? 0 : readNumber(x);
    if (n === null) return null;
    x = n;
  }
  if (typeof y === "string") {
    const n = y === "" ? 0 : readNumber(y);
    if (n === null) return null;
    y = n;
  }
  return x < y ? -1 : x > y ? 1 : 0;
}
