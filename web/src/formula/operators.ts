// The operators of the language on scalars (with uncertainty propagated in quadrature) and their
// element-by-element lifting over arrays.
import type { BinaryOp } from "./ast";
import { orderValues, toNumber, toText, valuesEqual } from "./coerce";
import { fail, raise } from "./errors";
import { MAX_ELEMENTS } from "./limits";
import { type ArrayValue, type Scalar, type Value, arrayOf, assertNever, holdsNaN, isArray, isError, uncertain } from "./values";

interface Measured {
  readonly v: number;
  readonly u: number;
}

function measured(x: Value): Measured {
  if (x !== null && typeof x === "object" && x.kind === "uncertain") return { v: x.value, u: x.uncertainty };
  return { v: toNumber(x), u: 0 };
}

function isUnc(x: Value): boolean {
  return x !== null && typeof x === "object" && x.kind === "uncertain";
}

export function power(a: Value, b: Value): Scalar {
  if (isUnc(a) || isUnc(b)) {
    const x = measured(a);
    const y = measured(b);
    const r = powerNumbers(x.v, y.v);
    const w = x.v > 0 && y.u !== 0 ? r * Math.log(x.v) * y.u : 0;
    const da = y.v * Math.pow(x.v, y.v - 1) * x.u;
    return uncertain(r, Math.sqrt((x.u === 0 ? 0 : da * da) + w * w));
  }
  return powerNumbers(toNumber(a), toNumber(b));
}

function powerNumbers(a: number, b: number): number {
  if (a === 0 && b < 0) fail("#DIV/0!", "0 raised to a negative power");
  const r = Math.pow(a, b);
  if (!Number.isFinite(r)) fail("#NUM!", "Invalid power");
  return r;
}

function arithmetic(op: "+" | "-" | "*" | "/", a: Value, b: Value): Scalar {
  const r = arithmeticResult(op, a, b);
  // Infinity minus Infinity and the like.
  if (holdsNaN(r)) fail("#NUM!", "Result is not a number");
  return r;
}

function arithmeticResult(op: "+" | "-" | "*" | "/", a: Value, b: Value): Scalar {
  if (isUnc(a) || isUnc(b)) {
    const x = measured(a);
    const y = measured(b);
    switch (op) {
      case "+":
        return uncertain(x.v + y.v, Math.hypot(x.u, y.u));
      case "-":
        return uncertain(x.v - y.v, Math.hypot(x.u, y.u));
      case "*":
        return uncertain(x.v * y.v, Math.hypot(y.v * x.u, x.v * y.u));
      case "/":
        if (y.v === 0) fail("#DIV/0!", "Division by zero");
        return uncertain(x.v / y.v, Math.hypot(x.u / y.v, (x.v * y.u) / (y.v * y.v)));
      default:
        return assertNever(op);
    }
  }
  const x = toNumber(a);
  const y = toNumber(b);
  switch (op) {
    case "+":
      return x + y;
    case "-":
      return x - y;
    case "*":
      return x * y;
    case "/":
      if (y === 0) fail("#DIV/0!", "Division by zero");
      return x / y;
    default:
      return assertNever(op);
  }
}

export function scalarBinary(op: BinaryOp, a: Scalar, b: Scalar): Scalar {
  // Sums, differences and products of two numbers, the bulk of what sheets compute, as arithmetic gives them.
  if (typeof a === "number" && typeof b === "number" && (op === "+" || op === "-" || op === "*")) {
    const r = op === "+" ? a + b : op === "-" ? a - b : a * b;
    if (Number.isNaN(r)) fail("#NUM!", "Result is not a number");
    return r;
  }
  if (isError(a)) raise(a);
  if (isError(b)) raise(b);
  switch (op) {
    case "+":
    case "-":
    case "*":
    case "/":
      return arithmetic(op, a, b);
    case "^":
      return power(a, b);
    case "&":
      return toText(a) + toText(b);
    case "=":
      return valuesEqual(a, b);
    case "<>":
      return !valuesEqual(a, b);
    case "<": {
      const o = orderValues(a, b);
      return o !== null && o < 0;
    }
    case ">": {
      const o = orderValues(a, b);
      return o !== null && o > 0;
    }
    case "<=": {
      const o = orderValues(a, b);
      return o !== null && o <= 0;
    }
    case ">=": {
      const o = orderValues(a, b);
      return o !== null && o >= 0;
    }
    default:
      return assertNever(op);
  }
}

export function negate(a: Scalar): Scalar {
  if (isError(a)) raise(a);
  if (a !== null && typeof a === "object" && a.kind === "uncertain") return uncertain(-a.value, a.uncertainty);
  // The language has no negative zero; 0 stays 0 when negated.
  return 0 - toNumber(a);
}

export function unaryPlus(a: Scalar): Scalar {
  if (isError(a)) raise(a);
  if (a !== null && typeof a === "object" && a.kind === "uncertain") return a;
  return toNumber(a);
}

export function percent(a: Scalar): Scalar {
  if (isError(a)) raise(a);
  if (a !== null && typeof a === "object" && a.kind === "uncertain") return uncertain(a.value / 100, a.uncertainty / 100);
  return toNumber(a) / 100;
}

function asMatrix(v: Value): ArrayValue {
  return isArray(v) ? v : arrayOf(1, 1, [v]);
}

function checkElement(v: Value): Scalar {
  if (isArray(v)) fail("#VALUE!", "Nested array");
  return v;
}

/** Applies a binary operator element by element when either side is an array. */
export function liftBinary(a: Value, b: Value, f: (x: Scalar, y: Scalar) => Scalar): Value {
  if (!isArray(a) && !isArray(b)) return f(a, b);
  const x = asMatrix(a);
  const y = asMatrix(b);
  const rows = Math.max(x.rows, y.rows);
  const cols = Math.max(x.cols, y.cols);
  const fits = (m: ArrayValue) => (m.rows === rows || m.rows === 1) && (m.cols === cols || m.cols === 1);
  if (!fits(x) || !fits(y)) fail("#N/A", "Array sizes do not match");
  if (rows * cols > MAX_ELEMENTS) fail("#VALUE!", "Array too large");
  const out: Scalar[] = new Array(rows * cols);
  for (let r = 0; r < rows; r++) {
    const rx = x.rows === 1 ? 0 : r;
    const ry = y.rows === 1 ? 0 : r;
    for (let c = 0; c < cols; c++) {
      const ex = x.values[rx * x.cols + (x.cols === 1 ? 0 : c)] ?? null;
      const ey = y.values[ry * y.cols + (y.cols === 1 ? 0 : c)] ?? null;
      out[r * cols + c] = checkElement(f(ex, ey));
    }
  }
  return arrayOf(rows, cols, out);
}

export function liftUnary(a: Value, f: (x: Scalar) => Scalar): Value {
  if (!isArray(a)) return f(a);
  if (a.values.length > MAX_ELEMENTS) fail("#VALUE!", "Array too large");
  return arrayOf(a.rows, a.cols, a.values.map((e) => checkElement(f(e))));
}
