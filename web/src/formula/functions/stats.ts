// Descriptive statistics, ranks and percentiles, and the probability distributions.
import { fail, raise } from "../errors";
import { readNumber } from "../text-forms";
import { type Scalar, type Value, isError, isUncertain } from "../values";
import { bool, collectNumbers, flatten, int, num } from "./args";
import { type LibraryFunction, eager } from "./define";
import { largest, populationVariance, sampleVariance, smallest, sum } from "./math";
import {
  betaI,
  chiSquareCdf,
  fCdf,
  gamma,
  gammaQ,
  invertIncreasing,
  lnGamma,
  normalCdf,
  normalInv,
  normalPdf,
  studentCdf,
  studentInv,
  studentPdf,
} from "./gamma_beta";

function need(name: string, ok: boolean, what = "argument out of range"): void {
  if (!ok) fail("#NUM!", `${name}: ${what}`);
}

function mean(xs: readonly number[]): number {
  return sum(xs) / xs.length;
}

function nonEmpty(name: string, xs: number[]): number[] {
  if (xs.length === 0) fail("#DIV/0!", `${name}: no numbers`);
  return xs;
}

/** STDEV and VAR answer too few numbers with #NUM!; the others, as published, with #DIV/0!. */
function variance(name: string, args: Value[], sample: boolean, message?: string): number {
  const xs = collectNumbers(args);
  if (xs.length < (sample ? 2 : 1)) fail(message ? "#NUM!" : "#DIV/0!", message ?? `${name} needs >= ${sample ? 2 : 1} numbers`);
  return sample ? sampleVariance(xs) : populationVariance(xs);
}

/** Values of the "A" statistics: texts in arrays count 0, booleans 1 or 0. */
function collectA(args: Value[]): number[] {
  const out: number[] = [];
  for (const a of args) {
    const fromArray = a !== null && typeof a === "object" && a.kind === "array";
    for (const v of flatten([a])) {
      if (v === null) continue;
      if (isError(v)) fail(v.code, v.detail);
      if (typeof v === "number") out.push(v);
      else if (isUncertain(v)) out.push(v.value);
      else if (typeof v === "boolean") out.push(v ? 1 : 0);
      else if (fromArray) out.push(0);
      else {
        const n = readNumber(v);
        if (n === null) fail("#VALUE!", `"${v}" is not a number`);
        out.push(n);
      }
    }
  }
  return out;
}

/**
 * Each element read as the statistics collect numbers (booleans 1 or 0, numeric texts), or null
 * where it is skipped, so the two series of paired data keep their positions.
 */
function pairable(v: Value): (number | null)[] {
  return flatten([v]).map((e) => {
    if (e === null) return null;
    switch (typeof e) {
      case "number":
        return e;
      case "boolean":
        return e ? 1 : 0;
      case "string":
        return e.trim() === "" ? null : readNumber(e);
      default:
        return isError(e) ? raise(e) : e.value;
    }
  });
}

/** Pairs of numbers at the same positions of two arrays (positions where either is skipped are dropped). */
function pairs(name: string, ys: Value, xs: Value): [number[], number[]] {
  const a = pairable(ys);
  const b = pairable(xs);
  if (a.length !== b.length) fail("#N/A", `${name}: arrays of different sizes`);
  const outY: number[] = [];
  const outX: number[] = [];
  a.forEach((y, i) => {
    const x = b[i]!;
    if (y !== null && x !== null) {
      outY.push(y);
      outX.push(x);
    }
  });
  return [outY, outX];
}

function covariance(ys: number[], xs: number[], sample: boolean): number {
  const my = mean(ys);
  const mx = mean(xs);
  let s = 0;
  for (let i = 0; i < ys.length; i++) s += (ys[i]! - my) * (xs[i]! - mx);
  return s / (ys.length - (sample ? 1 : 0));
}

function regression(name: string, ys: Value, xs: Value): { slope: number; intercept: number; y: number[]; x: number[] } {
  const [y, x] = pairs(name, ys, xs);
  if (y.length < 1) fail("#DIV/0!", `${name}: no pairs of numbers`);
  const mx = mean(x);
  const my = mean(y);
  let sxy = 0;
  let sxx = 0;
  for (let i = 0; i < x.length; i++) {
    sxy += (x[i]! - mx) * (y[i]! - my);
    sxx += (x[i]! - mx) ** 2;
  }
  if (sxx === 0) fail("#DIV/0!", `${name}: the x values do not vary`);
  const slope = sxy / sxx;
  return { slope, intercept: my - slope * mx, y, x };
}

function correlation(name: string, ys: Value, xs: Value): number {
  const [y, x] = pairs(name, ys, xs);
  if (y.length < 2) fail("#DIV/0!", `${name}: not enough pairs`);
  const my = mean(y);
  const mx = mean(x);
  let sxy = 0;
  let sxx = 0;
  let syy = 0;
  for (let i = 0; i < x.length; i++) {
    sxy += (x[i]! - mx) * (y[i]! - my);
    sxx += (x[i]! - mx) ** 2;
    syy += (y[i]! - my) ** 2;
  }
  if (sxx === 0 || syy === 0) fail("#DIV/0!", `${name}: a series does not vary`);
  return sxy / Math.sqrt(sxx * syy);
}

function sorted(xs: number[]): number[] {
  return [...xs].sort((a, b) => a - b);
}

function percentileInc(name: string, xs: number[], p: number): number {
  need(name, xs.length > 0 && p >= 0 && p <= 1);
  const s = sorted(xs);
  const h = (s.length - 1) * p;
  const lo = Math.floor(h);
  return s[lo]! + (h - lo) * ((s[Math.min(lo + 1, s.length - 1)] ?? s[lo]!) - s[lo]!);
}

function percentileExc(name: string, xs: number[], p: number): number {
  const s = sorted(xs);
  const h = (s.length + 1) * p;
  need(name, s.length > 0 && h >= 1 && h <= s.length);
  const lo = Math.floor(h);
  if (lo >= s.length) return s[s.length - 1]!;
  return s[lo - 1]! + (h - lo) * (s[lo]! - s[lo - 1]!);
}

function percentRank(name: string, args: Value[]): number {
  const s = sorted(collectNumbers([args[0]!]));
  const x = num(args[1]);
  const digits = int(args[2], 3);
  need(name, s.length > 0 && digits >= 1);
  if (x < s[0]! || x > s[s.length - 1]!) fail("#N/A", `${name}: value outside the data`);
  let below = 0;
  while (below < s.length && s[below]! < x) below++;
  let rank: number;
  if (s[below] === x) rank = below / (s.length - 1 || 1);
  else {
    const lo = s[below - 1]!;
    const hi = s[below]!;
    rank = (below - 1 + (x - lo) / (hi - lo)) / (s.length - 1);
  }
  const f = 10 ** digits;
  return Math.floor(rank * f + 1e-9) / f;
}

function rank(name: string, args: Value[], average: boolean): number {
  const x = num(args[0]);
  const xs = collectNumbers([args[1]!]);
  const ascending = args[2] !== undefined && num(args[2]) !== 0;
  const s = ascending ? sorted(xs) : sorted(xs).reverse();
  const first = s.indexOf(x);
  if (first < 0) fail("#N/A", `${name}: not in range`);
  if (!average) return first + 1;
  const last = s.lastIndexOf(x);
  return (first + last) / 2 + 1;
}

function mode(name: string, args: Value[], requireRepeat: boolean): number {
  const xs = collectNumbers(args);
  if (xs.length === 0) fail("#N/A", `${name}: no numbers`);
  const counts = new Map<number, number>();
  let best = xs[0]!;
  let bestCount = 0;
  for (const x of xs) {
    const c = (counts.get(x) ?? 0) + 1;
    counts.set(x, c);
    if (c > bestCount) {
      best = x;
      bestCount = c;
    }
  }
  if (requireRepeat && bestCount < 2) fail("#N/A", "MODE.SNGL: no repeated value");
  return best;
}

function median(xs: number[]): number {
  if (xs.length === 0) fail("#NUM!", "MEDIAN: no numbers");
  const s = sorted(xs);
  const m = s.length >> 1;
  return s.length % 2 ? s[m]! : (s[m - 1]! + s[m]!) / 2;
}

function kth(name: string, args: Value[], largest: boolean): number {
  const xs = sorted(collectNumbers([args[0]!]));
  const k = Math.ceil(num(args[1]));
  need(name, k >= 1 && k <= xs.length);
  return largest ? xs[xs.length - k]! : xs[k - 1]!;
}

function quartile(name: string, args: Value[], exclusive: boolean): number {
  const xs = collectNumbers([args[0]!]);
  const q = Math.trunc(num(args[1]));
  need(name, exclusive ? q >= 1 && q <= 3 : q >= 0 && q <= 4);
  return exclusive ? percentileExc(name, xs, q / 4) : percentileInc(name, xs, q / 4);
}

function normDist(name: string, args: Value[]): number {
  const x = num(args[0]);
  const m = num(args[1]);
  const sd = num(args[2]);
  need(name, sd > 0);
  const z = (x - m) / sd;
  return bool(args[3], true) ? normalCdf(z) : normalPdf(z) / sd;
}

function normInv(name: string, args: Value[]): number {
  const p = num(args[0]);
  const m = num(args[1]);
  const sd = num(args[2]);
  need(name, p > 0 && p < 1 && sd > 0);
  return m + sd * normalInv(p);
}

function probability(name: string, p: number): number {
  need(name, p > 0 && p < 1, "probability must lie strictly between 0 and 1");
  return p;
}

function degrees(name: string, v: Value | undefined): number {
  const df = Math.trunc(num(v));
  need(name, df >= 1, "degrees of freedom must be at least 1");
  return df;
}

function chiInvRt(p: number, df: number): number {
  return invertIncreasing((x) => -gammaQ(df / 2, x / 2), -p, 0, df);
}

const stat = (name: string, f: (a: Value[]) => number) => eager(name, f);

export const STATS_FUNCTIONS: readonly LibraryFunction[] = [
  stat("AVEDEV", (a) => {
    const xs = nonEmpty("AVEDEV", collectNumbers(a));
    const m = mean(xs);
    return mean(xs.map((x) => Math.abs(x - m)));
  }),
  stat("AVERAGEA", (a) => mean(nonEmpty("AVERAGEA", collectA(a)))),
  stat("BINOM.DIST", (a) => {
    const k = Math.trunc(num(a[0]));
    const n = Math.trunc(num(a[1]));
    const p = num(a[2]);
    need("BINOM.DIST", n >= 0 && k >= 0 && k <= n && p >= 0 && p <= 1);
    const pmf = (i: number) => Math.exp(lnGamma(n + 1) - lnGamma(i + 1) - lnGamma(n - i + 1) + (i === 0 ? 0 : i * Math.log(p)) + (n - i === 0 ? 0 : (n - i) * Math.log(1 - p)));
    if (!bool(a[3], false)) return pmf(k);
    if (k === n) return 1;
    return betaI(n - k, k + 1, 1 - p);
  }),
  stat("CHISQ.DIST", (a) => {
    const x = num(a[0]);
    const df = degrees("CHISQ.DIST", a[1]);
    need("CHISQ.DIST", x >= 0);
    if (bool(a[2], true)) return chiSquareCdf(x, df);
    if (x === 0) return df === 2 ? 0.5 : df < 2 ? fail("#NUM!", "CHISQ.DIST: density is infinite at 0") : 0;
    return Math.exp((df / 2 - 1) * Math.log(x) - x / 2 - (df / 2) * Math.LN2 - lnGamma(df / 2));
  }),
  stat("CHISQ.DIST.RT", (a) => {
    const x = num(a[0]);
    need("CHISQ.DIST.RT", x >= 0);
    return gammaQ(degrees("CHISQ.DIST.RT", a[1]) / 2, x / 2);
  }),
  stat("CHISQ.INV", (a) => {
    const p = num(a[0]);
    const df = degrees("CHISQ.INV", a[1]);
    need("CHISQ.INV", p >= 0 && p < 1);
    return p === 0 ? 0 : invertIncreasing((x) => chiSquareCdf(x, df), p, 0, df);
  }),
  stat("CHISQ.INV.RT", (a) => {
    const p = num(a[0]);
    need("CHISQ.INV.RT", p > 0 && p <= 1, "probability must lie above 0 and at most 1");
    const df = degrees("CHISQ.INV.RT", a[1]);
    return p === 1 ? 0 : chiInvRt(p, df);
  }),
  stat("CONFIDENCE.NORM", (a) => {
    const alpha = probability("CONFIDENCE.NORM", num(a[0]));
    const sd = num(a[1]);
    const n = Math.trunc(num(a[2]));
    need("CONFIDENCE.NORM", sd > 0 && n >= 1);
    return (normalInv(1 - alpha / 2) * sd) / Math.sqrt(n);
  }),
  stat("CONFIDENCE.T", (a) => {
    const alpha = probability("CONFIDENCE.T", num(a[0]));
    const sd = num(a[1]);
    const n = Math.trunc(num(a[2]));
    need("CONFIDENCE.T", sd > 0);
    if (n < 2) fail("#DIV/0!", "CONFIDENCE.T: size must be at least 2");
    return (studentInv(1 - alpha / 2, n - 1) * sd) / Math.sqrt(n);
  }),
  stat("CORREL", (a) => correlation("CORREL", a[0]!, a[1]!)),
  stat("COUNTBLANK", (a) => flatten(a).filter((v: Scalar) => v === null || v === "").length),
  stat("COVAR", (a) => {
    const [y, x] = pairs("COVAR", a[0]!, a[1]!);
    if (y.length === 0) fail("#DIV/0!", "COVAR: no pairs of numbers");
    return covariance(y, x, false);
  }),
  stat("COVARIANCE.P", (a) => {
    const [y, x] = pairs("COVARIANCE.P", a[0]!, a[1]!);
    if (y.length === 0) fail("#DIV/0!", "COVARIANCE.P: no pairs of numbers");
    return covariance(y, x, false);
  }),
  stat("COVARIANCE.S", (a) => {
    const [y, x] = pairs("COVARIANCE.S", a[0]!, a[1]!);
    if (y.length < 2) fail("#DIV/0!", "COVARIANCE.S: not enough pairs");
    return covariance(y, x, true);
  }),
  stat("DEVSQ", (a) => {
    const xs = collectNumbers(a);
    if (xs.length === 0) fail("#NUM!", "DEVSQ: no numbers");
    const m = mean(xs);
    return sum(xs.map((x) => (x - m) ** 2));
  }),
  stat("EXPON.DIST", (a) => {
    const x = num(a[0]);
    const lambda = num(a[1]);
    need("EXPON.DIST", x >= 0 && lambda > 0);
    return bool(a[2], true) ? -Math.expm1(-lambda * x) : lambda * Math.exp(-lambda * x);
  }),
  stat("F.DIST", (a) => {
    const x = num(a[0]);
    const d1 = degrees("F.DIST", a[1]);
    const d2 = degrees("F.DIST", a[2]);
    need("F.DIST", x >= 0);
    if (bool(a[3], true)) return fCdf(x, d1, d2);
    if (x === 0) return d1 === 2 ? 1 : d1 < 2 ? fail("#NUM!", "F.DIST: density is infinite at 0") : 0;
    return Math.exp(
      0.5 * (d1 * Math.log(d1 * x) + d2 * Math.log(d2) - (d1 + d2) * Math.log(d1 * x + d2)) - Math.log(x) - (lnGamma(d1 / 2) + lnGamma(d2 / 2) - lnGamma((d1 + d2) / 2)),
    );
  }),
  stat("F.DIST.RT", (a) => {
    const x = num(a[0]);
    need("F.DIST.RT", x >= 0);
    const d1 = degrees("F.DIST.RT", a[1]);
    const d2 = degrees("F.DIST.RT", a[2]);
    return x === 0 ? 1 : betaI(d2 / 2, d1 / 2, d2 / (d2 + d1 * x));
  }),
  stat("FISHER", (a) => {
    const x = num(a[0]);
    need("FISHER", x > -1 && x < 1);
    return Math.atanh(x);
  }),
  stat("FISHERINV", (a) => Math.tanh(num(a[0]))),
  stat("FORECAST", (a) => {
    const r = regression("FORECAST", a[1]!, a[2]!);
    return r.intercept + r.slope * num(a[0]);
  }),
  stat("FORECAST.LINEAR", (a) => {
    const r = regression("FORECAST.LINEAR", a[1]!, a[2]!);
    return r.intercept + r.slope * num(a[0]);
  }),
  stat("GAMMA", (a) => {
    const x = num(a[0]);
    need("GAMMA", !(Number.isInteger(x) && x <= 0));
    return gamma(x);
  }),
  stat("GAMMALN", (a) => {
    const x = num(a[0]);
    need("GAMMALN", x > 0);
    return lnGamma(x);
  }),
  stat("GEOMEAN", (a) => {
    const xs = collectNumbers(a);
    need("GEOMEAN", xs.length > 0 && xs.every((x) => x > 0));
    return Math.exp(mean(xs.map(Math.log)));
  }),
  stat("HARMEAN", (a) => {
    const xs = collectNumbers(a);
    need("HARMEAN", xs.length > 0 && xs.every((x) => x > 0));
    return xs.length / sum(xs.map((x) => 1 / x));
  }),
  stat("INTERCEPT", (a) => regression("INTERCEPT", a[0]!, a[1]!).intercept),
  stat("KURT", (a) => {
    const xs = collectNumbers(a);
    const n = xs.length;
    if (n < 4) fail("#DIV/0!", "KURT needs >= 4 numbers");
    const m = mean(xs);
    const s = Math.sqrt(sampleVariance(xs));
    if (s === 0) fail("#DIV/0!", "KURT: the values do not vary");
    const m4 = sum(xs.map((x) => ((x - m) / s) ** 4));
    return ((n * (n + 1)) / ((n - 1) * (n - 2) * (n - 3))) * m4 - (3 * (n - 1) ** 2) / ((n - 2) * (n - 3));
  }),
  stat("LARGE", (a) => kth("LARGE", a, true)),
  stat("MAXA", (a) => {
    const xs = collectA(a);
    return xs.length === 0 ? 0 : largest(xs);
  }),
  eager("MEDIAN", (a) => median(collectNumbers(a)), { core: true }),
  stat("MINA", (a) => {
    const xs = collectA(a);
    return xs.length === 0 ? 0 : smallest(xs);
  }),
  eager("MODE", (a) => mode("MODE", a, false), { core: true }),
  eager("MODE.SNGL", (a) => mode("MODE.SNGL", a, true), { core: true }),
  stat("NORM.DIST", (a) => normDist("NORM.DIST", a)),
  stat("NORM.INV", (a) => normInv("NORM.INV", a)),
  stat("NORM.S.DIST", (a) => (bool(a[1], true) ? normalCdf(num(a[0])) : normalPdf(num(a[0])))),
  stat("NORM.S.INV", (a) => normalInv(probability("NORM.S.INV", num(a[0])))),
  stat("NORMDIST", (a) => normDist("NORMDIST", a)),
  stat("NORMINV", (a) => normInv("NORMINV", a)),
  stat("NORMSDIST", (a) => normalCdf(num(a[0]))),
  stat("NORMSINV", (a) => normalInv(probability("NORMSINV", num(a[0])))),
  stat("PEARSON", (a) => correlation("PEARSON", a[0]!, a[1]!)),
  eager("PERCENTILE", (a) => percentileInc("PERCENTILE", collectNumbers([a[0]!]), num(a[1])), { core: true }),
  stat("PERCENTILE.EXC", (a) => percentileExc("PERCENTILE.EXC", collectNumbers([a[0]!]), num(a[1]))),
  stat("PERCENTILE.INC", (a) => percentileInc("PERCENTILE.INC", collectNumbers([a[0]!]), num(a[1]))),
  stat("PERCENTRANK", (a) => percentRank("PERCENTRANK", a)),
  stat("PERCENTRANK.INC", (a) => percentRank("PERCENTRANK.INC", a)),
  stat("POISSON.DIST", (a) => {
    const k = Math.trunc(num(a[0]));
    const m = num(a[1]);
    need("POISSON.DIST", k >= 0 && m >= 0);
    if (bool(a[2], true)) return m === 0 ? 1 : gammaQ(k + 1, m);
    return m === 0 ? (k === 0 ? 1 : 0) : Math.exp(k * Math.log(m) - m - lnGamma(k + 1));
  }),
  stat("QUARTILE", (a) => quartile("QUARTILE", a, false)),
  stat("QUARTILE.EXC", (a) => quartile("QUARTILE.EXC", a, true)),
  stat("QUARTILE.INC", (a) => quartile("QUARTILE.INC", a, false)),
  eager("RANK", (a) => rank("RANK", a, false), { core: true }),
  stat("RANK.AVG", (a) => rank("RANK.AVG", a, true)),
  stat("RANK.EQ", (a) => rank("RANK.EQ", a, false)),
  stat("RSQ", (a) => correlation("RSQ", a[0]!, a[1]!) ** 2),
  stat("SKEW", (a) => {
    const xs = collectNumbers(a);
    const n = xs.length;
    if (n < 3) fail("#DIV/0!", "SKEW needs >= 3 numbers");
    const m = mean(xs);
    const s = Math.sqrt(sampleVariance(xs));
    if (s === 0) fail("#DIV/0!", "SKEW: the values do not vary");
    return (n / ((n - 1) * (n - 2))) * sum(xs.map((x) => ((x - m) / s) ** 3));
  }),
  stat("SLOPE", (a) => regression("SLOPE", a[0]!, a[1]!).slope),
  stat("SMALL", (a) => kth("SMALL", a, false)),
  stat("STANDARDIZE", (a) => {
    const sd = num(a[2]);
    need("STANDARDIZE", sd > 0);
    return (num(a[0]) - num(a[1])) / sd;
  }),
  eager("STDEV", (a) => Math.sqrt(variance("STDEV", a, true, "STDEV needs >= 2 numbers")), { core: true }),
  stat("STDEV.P", (a) => Math.sqrt(variance("STDEV.P", a, false))),
  stat("STDEV.S", (a) => Math.sqrt(variance("STDEV.S", a, true))),
  stat("STDEVP", (a) => Math.sqrt(variance("STDEVP", a, false))),
  stat("STEYX", (a) => {
    const r = regression("STEYX", a[0]!, a[1]!);
    const n = r.y.length;
    if (n < 3) fail("#DIV/0!", "STEYX needs >= 3 pairs");
    let sse = 0;
    for (let i = 0; i < n; i++) sse += (r.y[i]! - (r.intercept + r.slope * r.x[i]!)) ** 2;
    return Math.sqrt(sse / (n - 2));
  }),
  stat("T.DIST", (a) => {
    const t = num(a[0]);
    const df = degrees("T.DIST", a[1]);
    return bool(a[2], true) ? studentCdf(t, df) : studentPdf(t, df);
  }),
  stat("T.DIST.2T", (a) => {
    const t = num(a[0]);
    need("T.DIST.2T", t >= 0);
    const df = degrees("T.DIST.2T", a[1]);
    return betaI(df / 2, 0.5, df / (df + t * t));
  }),
  stat("T.DIST.RT", (a) => {
    const t = num(a[0]);
    const df = degrees("T.DIST.RT", a[1]);
    return studentCdf(-t, df);
  }),
  stat("T.INV", (a) => studentInv(probability("T.INV", num(a[0])), degrees("T.INV", a[1]))),
  stat("T.INV.2T", (a) => {
    const p = num(a[0]);
    need("T.INV.2T", p > 0 && p <= 1);
    const df = degrees("T.INV.2T", a[1]);
    return invertIncreasing((t) => -betaI(df / 2, 0.5, df / (df + t * t)), -p, 0, 1);
  }),
  stat("TRIMMEAN", (a) => {
    const xs = sorted(collectNumbers([a[0]!]));
    const p = num(a[1]);
    need("TRIMMEAN", p >= 0 && p < 1 && xs.length > 0);
    const cut = Math.floor((xs.length * p) / 2);
    return mean(xs.slice(cut, xs.length - cut));
  }),
  eager("VAR", (a) => variance("VAR", a, true, "VAR needs >= 2 numbers"), { core: true }),
  stat("VAR.P", (a) => variance("VAR.P", a, false)),
  stat("VAR.S", (a) => variance("VAR.S", a, true)),
  stat("VARP", (a) => variance("VARP", a, false)),
  stat("Z.TEST", (a) => {
    const xs = collectNumbers([a[0]!]);
    if (xs.length === 0) fail("#N/A", "Z.TEST: no numbers");
    if (xs.length < 2 && a[2] === undefined) fail("#DIV/0!", "Z.TEST needs >= 2 numbers");
    const x = num(a[1]);
    const sigma = a[2] === undefined ? Math.sqrt(sampleVariance(xs)) : num(a[2]);
    need("Z.TEST", sigma > 0);
    return 1 - normalCdf((mean(xs) - x) / (sigma / Math.sqrt(xs.length)));
  }),
];

