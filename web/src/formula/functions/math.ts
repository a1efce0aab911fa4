// Arithmetic, rounding, trigonometry, counting and the uncertain-number functions.
import type { Node } from "../ast";
import { fail, raise } from "../errors";
import { MAX_ELEMENTS } from "../limits";
import { power } from "../operators";
import { readNumber } from "../text-forms";
import { type Scalar, type Value, isArray, isError, isUncertain, uncertain } from "../values";
import { collectNumbers, flatten, int, matrix, num, scalarOf, str } from "./args";
import { type LibraryFunction, eager, lazy } from "./define";
import { roundDown, roundHalfAway, roundHalfUp, roundUp } from "./rounding";
import type { CallContext } from "./types";

const unary = (name: string, f: (x: number) => number): LibraryFunction => eager(name, (a) => f(num(a[0])));

function domain(name: string, ok: boolean): void {
  if (!ok) fail("#NUM!", `${name}: argument out of range`);
}

export function factorial(n: number): number {
  let r = 1;
  for (let i = 2; i <= n; i++) r *= i;
  return r;
}

export function combin(n: number, k: number): number {
  if (k < 0 || k > n) return 0;
  k = Math.min(k, n - k);
  let r = 1;
  for (let i = 1; i <= k; i++) r = (r * (n - k + i)) / i;
  return Math.round(r);
}

function gcd2(a: number, b: number): number {
  while (b) [a, b] = [b, a % b];
  return a;
}

function nonNegativeInts(name: string, args: Value[]): number[] {
  return collectNumbers(args).map((x) => {
    if (x < 0) fail("#NUM!", `${name}: negative argument`);
    return Math.trunc(x);
  });
}

export function sum(xs: readonly number[]): number {
  let s = 0;
  for (let i = 0; i < xs.length; i++) s += xs[i]!;
  return s;
}

// Loops rather than Math.max(...xs): spreading a long range overflows the call stack.
export function largest(xs: readonly number[]): number {
  let m = -Infinity;
  for (const x of xs) if (x > m) m = x;
  return m;
}

export function smallest(xs: readonly number[]): number {
  let m = Infinity;
  for (const x of xs) if (x < m) m = x;
  return m;
}

export function sampleVariance(xs: readonly number[]): number {
  const m = sum(xs) / xs.length;
  let s = 0;
  for (const x of xs) s += (x - m) * (x - m);
  return s / (xs.length - 1);
}

export function populationVariance(xs: readonly number[]): number {
  const m = sum(xs) / xs.length;
  let s = 0;
  for (const x of xs) s += (x - m) * (x - m);
  return s / xs.length;
}

/** Counts numbers and numeric texts, not booleans; error cells and error arguments are skipped. */
function count(args: readonly Node[], cx: CallContext): number {
  let n = 0;
  const add = (v: Value) => {
    for (const e of flatten([v])) {
      if (typeof e === "number" || isUncertain(e)) n++;
      else if (typeof e === "string" && e.trim() !== "" && readNumber(e) !== null) n++;
    }
  };
  for (const arg of args) {
    const ref = arg.type === "range" || arg.type === "cell" || arg.type === "named" ? cx.reference(arg) : null;
    if (ref) {
      // Read cell by cell to skip error cells, within the same bound as any range.
      const cells = ref.rows * ref.cols;
      if (cells > MAX_ELEMENTS) fail("#VALUE!", `Range too large: ${cells} cells (max ${MAX_ELEMENTS})`);
      for (let r = 0; r < ref.rows; r++) for (let c = 0; c < ref.cols; c++) add(cx.cellValue(ref.sheet, ref.row + r, ref.col + c));
    } else add(cx.evaluateCatching(arg));
  }
  return n;
}

function counta(args: Value[]): number {
  return flatten(args).filter((v) => v !== null && v !== "").length;
}

// Subtractive pairs by form: the classic form subtracts a power of ten from the next two
// numerals; each further form lets a smaller numeral stand before a larger one (4: I before M).
const ROMAN_NUMERALS: readonly [number, string][] = [
  [1000, "M"], [500, "D"], [100, "C"], [50, "L"], [10, "X"], [5, "V"], [1, "I"],
];
const ROMAN_FORM_PAIRS: readonly (readonly string[])[] = [
  ["IV", "IX", "XL", "XC", "CD", "CM"],
  ["VL", "VC", "LD", "LM"],
  ["IL", "IC", "XD", "XM"],
  ["VD", "VM"],
  ["ID", "IM"],
];
const ROMAN_VALUE = new Map(ROMAN_NUMERALS.map(([v, s]) => [s, v]));

/** The numerals and pairs of a form, largest first, for a greedy writing. */
const ROMAN_TABLES: readonly (readonly [number, string][])[] = ROMAN_FORM_PAIRS.map((_, form) => {
  const pairs = ROMAN_FORM_PAIRS.slice(0, form + 1).flat();
  const table: [number, string][] = [...ROMAN_NUMERALS, ...pairs.map((p): [number, string] => [ROMAN_VALUE.get(p[1]!)! - ROMAN_VALUE.get(p[0]!)!, p])];
  return table.sort((a, b) => b[0] - a[0]);
});

function roman(args: Value[]): string {
  const n = int(args[0]);
  const form = args[1] === undefined ? 0 : typeof args[1] === "boolean" ? (args[1] ? 0 : 4) : int(args[1]);
  if (n < 0 || n > 3999) fail("#VALUE!", "ROMAN: number must lie in 0..3999");
  const table = ROMAN_TABLES[form];
  if (!table) fail("#VALUE!", "ROMAN: form must lie in 0..4");
  let rest = n;
  let out = "";
  for (const [v, s] of table)
    while (rest >= v) {
      out += s;
      rest -= v;
    }
  return out;
}

function arabic(args: Value[]): number {
  let t = str(args[0]).trim().toUpperCase();
  let sign = 1;
  if (t.startsWith("-")) {
    sign = -1;
    t = t.slice(1);
  }
  const values: Record<string, number> = { I: 1, V: 5, X: 10, L: 50, C: 100, D: 500, M: 1000 };
  let total = 0;
  for (let i = 0; i < t.length; i++) {
    const v = values[t[i]!];
    if (v === undefined) fail("#VALUE!", "ARABIC: not a roman numeral");
    const next = values[t[i + 1] ?? ""] ?? 0;
    total += v < next ? -v : v;
  }
  return sign * total;
}

function base(args: Value[]): string {
  const n = num(args[0]);
  const radix = int(args[1]);
  const minLength = int(args[2], 0);
  if (n < 0 || n >= 2 ** 53 || radix < 2 || radix > 36 || minLength < 0 || minLength > 255) fail("#NUM!", "BASE: argument out of range");
  return Math.trunc(n).toString(radix).toUpperCase().padStart(minLength, "0");
}

function decimal(args: Value[]): number {
  const text = str(args[0]).trim();
  const radix = int(args[1]);
  if (radix < 2 || radix > 36) fail("#NUM!", "DECIMAL: radix must lie in 2..36");
  if (text.length > 255) fail("#VALUE!", "DECIMAL: text too long");
  let n = 0;
  for (const ch of text.toLowerCase()) {
    const d = parseInt(ch, 36);
    if (Number.isNaN(d) || d >= radix) fail("#NUM!", "DECIMAL: invalid digit");
    n = n * radix + d;
  }
  return n;
}

function floorOrCeiling(name: "FLOOR" | "CEILING", args: Value[]): number {
  const x = num(args[0]);
  const round = name === "FLOOR" ? Math.floor : Math.ceil;
  if (args.length < 2) return round(x);
  const s = num(args[1]);
  if (s === 0) return 0;
  if (x > 0 && s < 0) fail("#NUM!", `${name}: number and significance have different signs`);
  return round(Number((x / s).toPrecision(15))) * s;
}

function floorOrCeilingMath(name: string, args: Value[]): number {
  const x = num(args[0]);
  const s = Math.abs(num(args[1], 1));
  const mode = num(args[2], 0);
  if (s === 0) return 0;
  const q = Number((x / s).toPrecision(15));
  const towardZeroForNegatives = x < 0 && mode !== 0;
  if (name === "FLOOR.MATH") return (towardZeroForNegatives ? Math.ceil(q) : Math.floor(q)) * s;
  return (towardZeroForNegatives ? Math.floor(q) : Math.ceil(q)) * s;
}

function subtotal(args: Value[]): number {
  const code = int(args[0]);
  const data = args.slice(1);
  const xs = () => collectNumbers(data);
  // 101 to 111 are the same functions as 1 to 11; 201 and the like are unknown.
  const fn = code > 100 ? code - 100 : code;
  if (fn < 1 || fn > 11) fail("#VALUE!", `SUBTOTAL: unknown function ${code}`);
  switch (fn) {
    case 1: {
      const v = xs();
      if (v.length === 0) fail("#DIV/0!", "SUBTOTAL: no numbers");
      return sum(v) / v.length;
    }
    case 2:
      return flatten(data).filter((v) => typeof v === "number" || isUncertain(v) || (typeof v === "string" && v.trim() !== "" && readNumber(v) !== null)).length;
    case 3:
      return counta(data);
    case 4: {
      const v = xs();
      return v.length === 0 ? 0 : largest(v);
    }
    case 5: {
      const v = xs();
      return v.length === 0 ? 0 : smallest(v);
    }
    case 6: {
      const v = xs();
      return v.length === 0 ? 0 : v.reduce((a, b) => a * b, 1);
    }
    case 7:
    case 8:
    case 10:
    case 11: {
      const v = xs();
      const sample = fn === 7 || fn === 10;
      if (v.length < (sample ? 2 : 1)) fail("#DIV/0!", "SUBTOTAL: not enough numbers");
      const variance = sample ? sampleVariance(v) : populationVariance(v);
      return fn <= 8 ? Math.sqrt(variance) : variance;
    }
    case 9:
      return sum(xs());
  }
  return fail("#VALUE!", `SUBTOTAL: unknown function ${code}`);
}

function sumproduct(args: Value[]): number {
  const arrays = args.map(matrix);
  const first = arrays[0]!;
  for (const a of arrays)
    if (a.rows !== first.rows || a.cols !== first.cols) fail("#VALUE!", "SUMPRODUCT: arrays of different sizes");
  let total = 0;
  for (let i = 0; i < first.values.length; i++) {
    let p = 1;
    for (const a of arrays) {
      const v: Scalar = a.values[i] ?? null;
      if (isError(v)) raise(v);
      p *= typeof v === "number" ? v : isUncertain(v) ? v.value : 0;
    }
    total += p;
  }
  return total;
}

function rounding(name: string, f: (x: number, d: number) => number): LibraryFunction {
  return eager(name, (a) => f(num(a[0]), int(a[1], 0)), { core: true });
}

export const MATH_FUNCTIONS: readonly LibraryFunction[] = [
  eager(
    "ABS",
    (a) => {
      const v = scalarOf(a[0]!);
      if (isUncertain(v)) return uncertain(Math.abs(v.value), v.uncertainty);
      return Math.abs(num(v));
    },
    { core: true },
  ),
  unary("ACOS", (x) => (domain("ACOS", Math.abs(x) <= 1), Math.acos(x))),
  eager("ARABIC", arabic),
  unary("ASIN", (x) => (domain("ASIN", Math.abs(x) <= 1), Math.asin(x))),
  unary("ATAN", Math.atan),
  eager("ATAN2", (a) => {
    const x = num(a[0]);
    // The language has no negative zero: -0 must not turn the angle to -π.
    const y = num(a[1]) || 0;
    if (x === 0 && y === 0) fail("#DIV/0!", "ATAN2: both coordinates are 0");
    return Math.atan2(y, x);
  }),
  eager(
    "AVERAGE",
    (a) => {
      const xs = collectNumbers(a);
      if (xs.length === 0) fail("#DIV/0!", "AVERAGE of no numbers");
      return sum(xs) / xs.length;
    },
    { core: true },
  ),
  eager("BASE", base),
  eager("CEILING", (a) => floorOrCeiling("CEILING", a), { core: true }),
  eager("CEILING.MATH", (a) => floorOrCeilingMath("CEILING.MATH", a)),
  eager("COMBIN", (a) => {
    const n = int(a[0]);
    const k = int(a[1]);
    if (n < 0 || k < 0 || k > n) fail("#NUM!", "COMBIN: argument out of range");
    return combin(n, k);
  }),
  eager("COMBINA", (a) => {
    const n = int(a[0]);
    const k = int(a[1]);
    if (n < 0 || k < 0 || n < k) {
      if (n < 0 || k < 0) fail("#NUM!", "COMBINA: argument out of range");
    }
    return n === 0 && k === 0 ? 1 : combin(n + k - 1, k);
  }),
  unary("COS", Math.cos),
  unary("COSH", Math.cosh),
  lazy("COUNT", count),
  eager("COUNTA", counta, { core: true }),
  eager("DECIMAL", decimal),
  unary("DEGREES", (x) => (x * 180) / Math.PI),
  unary("EVEN", (x) => {
    const r = Math.ceil(Math.abs(x) / 2) * 2;
    return x < 0 ? -r : r;
  }),
  unary("EXP", Math.exp),
  unary("FACT", (x) => (domain("FACT", x >= 0), factorial(Math.trunc(x)))),
  unary("FACTDOUBLE", (x) => {
    domain("FACTDOUBLE", x >= -1);
    let r = 1;
    for (let i = Math.trunc(x); i > 1; i -= 2) r *= i;
    return r;
  }),
  eager("FLOOR", (a) => floorOrCeiling("FLOOR", a), { core: true }),
  eager("FLOOR.MATH", (a) => floorOrCeilingMath("FLOOR.MATH", a)),
  eager("GCD", (a) => nonNegativeInts("GCD", a).reduce(gcd2, 0)),
  eager("INT", (a) => Math.floor(num(a[0])), { core: true }),
  eager("LCM", (a) => {
    const xs = nonNegativeInts("LCM", a);
    if (xs.some((x) => x === 0)) return 0;
    return xs.reduce((acc, x) => (acc * x) / gcd2(acc, x), 1);
  }),
  unary("LN", (x) => (domain("LN", x > 0), Math.log(x))),
  eager("LOG", (a) => {
    const x = num(a[0]);
    const b = num(a[1], 10);
    domain("LOG", x > 0 && b > 0);
    if (b === 1) fail("#DIV/0!", "LOG: base 1");
    return Math.log(x) / Math.log(b);
  }),
  unary("LOG10", (x) => (domain("LOG10", x > 0), Math.log10(x))),
  eager(
    "MAX",
    (a) => {
      const xs = collectNumbers(a);
      return xs.length === 0 ? 0 : xs.reduce((m, x) => (x > m ? x : m), -Infinity);
    },
    { core: true },
  ),
  eager(
    "MIN",
    (a) => {
      const xs = collectNumbers(a);
      return xs.length === 0 ? 0 : xs.reduce((m, x) => (x < m ? x : m), Infinity);
    },
    { core: true },
  ),
  eager(
    "MOD",
    (a) => {
      const x = num(a[0]);
      const d = num(a[1]);
      if (d === 0) fail("#DIV/0!", "MOD divisor zero");
      return x - d * Math.floor(x / d);
    },
    { core: true },
  ),
  eager("MROUND", (a) => {
    const x = num(a[0]);
    const m = num(a[1]);
    if (m === 0) return 0;
    if (x * m < 0) fail("#NUM!", "MROUND: number and multiple have different signs");
    return roundHalfAway(x / m, 0) * m;
  }),
  unary("ODD", (x) => {
    let r = Math.ceil(Math.abs(x));
    if (r % 2 === 0) r += 1;
    return x < 0 ? -r : r;
  }),
  eager("PERMUT", (a) => {
    const n = int(a[0]);
    const k = int(a[1]);
    if (n < 0 || k < 0 || k > n) fail("#NUM!", "PERMUT: argument out of range");
    let r = 1;
    for (let i = 0; i < k; i++) r *= n - i;
    return r;
  }),
  eager("PI", () => Math.PI),
  eager("POWER", (a) => power(a[0]!, a[1]!), { core: true }),
  eager("PRODUCT", (a) => {
    const xs = collectNumbers(a);
    return xs.length === 0 ? 0 : xs.reduce((p, x) => p * x, 1);
  }),
  eager("QUOTIENT", (a) => {
    const d = num(a[1]);
    if (d === 0) fail("#DIV/0!", "QUOTIENT: division by zero");
    return Math.trunc(num(a[0]) / d);
  }),
  unary("RADIANS", (x) => (x * Math.PI) / 180),
  eager("RAND", (_a, cx) => cx.random()),
  eager("RANDBETWEEN", (a, cx) => {
    const lo = Math.ceil(num(a[0]));
    const hi = Math.floor(num(a[1]));
    if (lo > hi) fail("#NUM!", "RANDBETWEEN: bottom is greater than top");
    return lo + Math.floor(cx.random() * (hi - lo + 1));
  }),
  eager("ROMAN", roman),
  rounding("ROUND", roundHalfUp),
  rounding("ROUNDDOWN", roundDown),
  rounding("ROUNDUP", roundUp),
  unary("SIGN", (x) => Math.sign(x)),
  unary("SIN", Math.sin),
  unary("SINH", Math.sinh),
  eager(
    "SQRT",
    (a) => {
      const v = scalarOf(a[0]!);
      const x = isUncertain(v) ? v.value : num(v);
      if (x < 0) fail("#NUM!", "SQRT of a negative number");
      const r = Math.sqrt(x);
      if (isUncertain(v)) return uncertain(r, r === 0 ? 0 : v.uncertainty / (2 * r));
      return r;
    },
    { core: true },
  ),
  unary("SQRTPI", (x) => (domain("SQRTPI", x >= 0), Math.sqrt(x * Math.PI))),
  eager("SUBTOTAL", subtotal, { core: true }),
  eager("SUM", (a) => sum(collectNumbers(a)), { core: true }),
  eager("SUMPRODUCT", sumproduct),
  eager("SUMSQ", (a) => sum(collectNumbers(a).map((x) => x * x))),
  unary("TAN", Math.tan),
  unary("TANH", Math.tanh),
  rounding("TRUNC", roundDown),
  eager("UNCERTAIN", (a) => uncertain(num(a[0]), num(a[1])), { core: true }),
  eager(
    "UNCERTAINTY",
    (a) => {
      const v = a[0]!;
      if (isUncertain(v)) return v.uncertainty;
      if (v === null || typeof v === "number") return 0;
      if (isArray(v) && v.values.length === 1) {
        const e = v.values[0]!;
        if (isUncertain(e)) return e.uncertainty;
        if (e === null || typeof e === "number") return 0;
      }
      return fail("#VALUE!", "UNCERTAINTY expects a number");
    },
    { core: true },
  ),
];
