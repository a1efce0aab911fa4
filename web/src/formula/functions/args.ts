// Argument helpers shared by the library: flattening, the number-collecting convention, scalar
// readers with defaults, and array shapes.
import { textAsNumber, toNumber, toText, truthy } from "../coerce";
import { fail, raise } from "../errors";
import { MAX_ELEMENTS } from "../limits";
import { readNumber } from "../text-forms";
import { type ArrayValue, type Scalar, type Value, arrayOf, isArray, isError } from "../values";

export function flatten(args: readonly Value[]): Scalar[] {
  // Indexed loops: a sum reads every cell of its ranges, and a loop over an iterator makes an
  // object per element until it is compiled.
  const out: Scalar[] = [];
  for (let i = 0; i < args.length; i++) {
    const a = args[i]!;
    if (isArray(a)) {
      const values = a.values;
      for (let j = 0; j < values.length; j++) out.push(values[j]!);
    } else out.push(a);
  }
  return out;
}

/**
 * Numbers, uncertain values, booleans and numeric texts of every argument; blanks and other
 * texts are skipped; an error anywhere stops the function.
 */
export function collectNumbers(args: readonly Value[]): number[] {
  const out: number[] = [];
  const all = flatten(args);
  for (let i = 0; i < all.length; i++) {
    const v = all[i]!;
    if (v === null) continue;
    switch (typeof v) {
      case "number":
        out.push(v);
        break;
      case "boolean":
        out.push(v ? 1 : 0);
        break;
      case "string": {
        if (v.trim() === "") break;
        const n = readNumber(v);
        if (n !== null) out.push(n);
        break;
      }
      case "object":
        if (v.kind === "error") raise(v);
        out.push(v.value);
        break;
    }
  }
  return out;
}

/** Numbers only (as the "A"-less statistics of paired data need), errors raised. */
export function numbersOnly(v: Value): (number | null)[] {
  return flatten([v]).map((e) => {
    if (isError(e)) raise(e);
    if (typeof e === "number") return e;
    if (e !== null && typeof e === "object" && e.kind === "uncertain") return e.value;
    return null;
  });
}

export function num(v: Value | undefined, fallback?: number): number {
  if (v === undefined) {
    if (fallback === undefined) fail("#VALUE!", "Missing argument");
    return fallback;
  }
  return toNumber(scalarOf(v));
}

export function int(v: Value | undefined, fallback?: number): number {
  return Math.trunc(num(v, fallback));
}

export function str(v: Value | undefined, fallback?: string): string {
  if (v === undefined) {
    if (fallback === undefined) fail("#VALUE!", "Missing argument");
    return fallback;
  }
  return toText(scalarOf(v));
}

export function bool(v: Value | undefined, fallback: boolean): boolean {
  if (v === undefined) return fallback;
  return truthy(scalarOf(v));
}

/** A one-element array counts as its element where a scalar is expected. */
export function scalarOf(v: Value): Value {
  if (isArray(v) && v.values.length === 1) return v.values[0]!;
  return v;
}

export function matrix(v: Value): ArrayValue {
  return isArray(v) ? v : arrayOf(1, 1, [v]);
}

export function checkedArray(rows: number, cols: number, values: Scalar[]): ArrayValue {
  if (rows * cols === 0) fail("#VALUE!", "Empty array");
  if (rows * cols > MAX_ELEMENTS) fail("#VALUE!", "Array too large");
  return arrayOf(rows, cols, values);
}

export function at(m: ArrayValue, r: number, c: number): Scalar {
  return m.values[r * m.cols + c] ?? null;
}

/** A text that reads as a number (dates included), or null. */
export function numeric(v: Scalar): number | null {
  if (typeof v === "number") return v;
  if (typeof v === "string") return v.trim() === "" ? null : textAsNumber(v);
  return null;
}

export function requireFinite(name: string, x: number): number {
  if (!Number.isFinite(x)) fail("#NUM!", `${name}: result is not a finite number`);
  return x;
}
