// Financial functions: annuities, depreciation, rates of return and their solvers.
import { fail } from "../errors";
import type { Value } from "../values";
import { collectNumbers, flatten, int, num, numbersOnly } from "./args";
import { type LibraryFunction, eager } from "./define";
import { dateArg } from "../dates";

function pmt(name: string, r: number, n: number, pv: number, fv: number, type: number): number {
  if (n === 0) fail("#NUM!", `${name}: number of periods is 0`);
  if (r === 0) return -(pv + fv) / n;
  const g = Math.pow(1 + r, n);
  return -(r * (pv * g + fv)) / ((1 + r * type) * (g - 1));
}

function fv(r: number, n: number, payment: number, pv: number, type: number): number {
  if (r === 0) return -(pv + payment * n);
  const g = Math.pow(1 + r, n);
  return -(pv * g + (payment * (1 + r * type) * (g - 1)) / r);
}

function pv(r: number, n: number, payment: number, future: number, type: number): number {
  if (r === 0) return -(future + payment * n);
  const g = Math.pow(1 + r, n);
  return -(future + (payment * (1 + r * type) * (g - 1)) / r) / g;
}

function ipmt(name: string, r: number, per: number, n: number, present: number, future: number, type: number): number {
  if (per < 1 || per > n) fail("#NUM!", `${name}: period out of range`);
  const payment = pmt(name, r, n, present, future, type);
  if (per === 1 && type === 1) return 0;
  const interest = fv(r, per - 1, payment, present, type) * r;
  return type === 1 ? interest / (1 + r) : interest;
}

function typeArg(name: string, v: Value | undefined): number {
  const t = int(v, 0);
  if (t !== 0 && t !== 1) fail("#NUM!", `${name}: type must be 0 or 1`);
  return t;
}

function cumulative(name: string, args: Value[], part: "interest" | "principal"): number {
  const r = num(args[0]);
  const n = int(args[1]);
  const present = num(args[2]);
  const start = int(args[3]);
  const end = int(args[4]);
  const type = typeArg(name, args[5]);
  if (r <= 0 || n <= 0 || present <= 0 || start < 1 || end < start || end > n) fail("#NUM!", `${name}: argument out of range`);
  let total = 0;
  for (let p = start; p <= end; p++) {
    const i = ipmt(name, r, p, n, present, 0, type);
    total += part === "interest" ? i : pmt(name, r, n, present, 0, type) - i;
  }
  return total;
}

function npvAt(flows: readonly number[], r: number, firstPower: number): number {
  let s = 0;
  for (let i = 0; i < flows.length; i++) s += flows[i]! / Math.pow(1 + r, i + firstPower);
  return s;
}

/** Bisection on [-0.99, 1], the upper end doubled until the sign changes. */
export function irr(flows: readonly number[]): number {
  if (flows.length < 2) fail("#NUM!", "IRR needs >= 2 cashflows");
  const f = (r: number) => npvAt(flows, r, 0);
  let lo = -0.99;
  let hi = 1;
  let flo = f(lo);
  let fhi = f(hi);
  for (let i = 0; i < 8 && Math.sign(flo) === Math.sign(fhi); i++) {
    hi *= 2;
    fhi = f(hi);
  }
  if (!Number.isFinite(flo) || !Number.isFinite(fhi) || Math.sign(flo) === Math.sign(fhi)) fail("#NUM!", "IRR did not converge");
  let mid = (lo + hi) / 2;
  for (let i = 0; i < 96; i++) {
    mid = (lo + hi) / 2;
    const fm = f(mid);
    if (Math.abs(fm) < 1e-9 || hi - lo < 1e-10) return mid;
    if (Math.sign(fm) === Math.sign(flo)) {
      lo = mid;
      flo = fm;
    } else hi = mid;
  }
  return mid;
}

/** Newton's method from 0.1 with a numerical derivative; RATE takes (nper, pmt, pv) only. */
export function rate(n: number, payment: number, present: number): number {
  const f = (r: number) => (Math.abs(r) < 1e-12 ? present + payment * n : present * Math.pow(1 + r, n) + (payment * (Math.pow(1 + r, n) - 1)) / r);
  let r = 0.1;
  for (let i = 0; i < 64; i++) {
    const value = f(r);
    const slope = (f(r + 1e-6) - value) / 1e-6;
    const step = value / slope;
    if (!Number.isFinite(step)) break;
    r -= step;
    if (Math.abs(step) < 1e-9) {
      if (Number.isFinite(r)) return r;
      break;
    }
  }
  return fail("#NUM!", "RATE did not converge");
}

function xnpv(r: number, flows: readonly number[], years: readonly number[]): number {
  let s = 0;
  for (let i = 0; i < flows.length; i++) s += flows[i]! / Math.pow(1 + r, years[i]!);
  return s;
}

function cashflowsWithDates(name: string, values: Value, dates: Value): { flows: number[]; years: number[] } {
  const flows = numbersOnly(values);
  const days = flatten([dates]);
  if (flows.length !== days.length || flows.length === 0 || flows.some((f) => f === null)) fail("#NUM!", `${name}: values and dates do not match`);
  const serials = days.map((d) => Math.floor(dateArg(d, name)));
  const first = serials[0]!;
  if (serials.some((d) => d < first)) fail("#NUM!", `${name}: a date precedes the first date`);
  return { flows: flows as number[], years: serials.map((d) => (d - first) / 365) };
}

/** Newton from the guess, then a scan for a sign change and bisection. */
export function xirr(flows: readonly number[], years: readonly number[], guess: number): number {
  if (!flows.some((f) => f > 0) || !flows.some((f) => f < 0)) fail("#NUM!", "XIRR needs a positive and a negative cashflow");
  const f = (r: number) => xnpv(r, flows, years);
  const df = (r: number) => {
    let s = 0;
    for (let i = 0; i < flows.length; i++) s -= (years[i]! * flows[i]!) / Math.pow(1 + r, years[i]! + 1);
    return s;
  };
  let r = guess;
  for (let i = 0; i < 60; i++) {
    const next = r - f(r) / df(r);
    if (!Number.isFinite(next) || next <= -1) break;
    if (Math.abs(next - r) <= 1e-13 * Math.max(Math.abs(next), 1e-300)) return next;
    r = next;
  }
  const grid: number[] = [-0.999999];
  for (let x = -0.99; x < 10; x += 0.01) grid.push(x);
  for (let x = 10; x <= 1e10; x *= 2) grid.push(x);
  for (let i = 1; i < grid.length; i++) {
    let lo = grid[i - 1]!;
    let hi = grid[i]!;
    let flo = f(lo);
    if (!Number.isFinite(flo) || !Number.isFinite(f(hi)) || Math.sign(flo) === Math.sign(f(hi))) continue;
    for (let k = 0; k < 200; k++) {
      const mid = (lo + hi) / 2;
      const fm = f(mid);
      if (Math.sign(fm) === Math.sign(flo)) {
        lo = mid;
        flo = fm;
      } else hi = mid;
    }
    return (lo + hi) / 2;
  }
  return fail("#NUM!", "XIRR did not converge");
}

function db(args: Value[]): number {
  const cost = num(args[0]);
  const salvage = num(args[1]);
  const life = num(args[2]);
  const period = int(args[3]);
  const month = int(args[4], 12);
  if (cost < 0 || salvage < 0 || life <= 0 || period < 1 || month < 1 || month > 12 || period > life + (month < 12 ? 1 : 0)) fail("#NUM!", "DB: argument out of range");
  if (cost === 0) return 0;
  const r = Math.round((1 - Math.pow(salvage / cost, 1 / life)) * 1000) / 1000;
  let total = 0;
  let dep = 0;
  for (let p = 1; p <= period; p++) {
    if (p === 1) dep = (cost * r * month) / 12;
    else if (p === Math.floor(life) + 1) dep = ((cost - total) * r * (12 - month)) / 12;
    else dep = (cost - total) * r;
    total += dep;
  }
  return dep;
}

function ddb(args: Value[]): number {
  const cost = num(args[0]);
  const salvage = num(args[1]);
  const life = num(args[2]);
  const period = num(args[3]);
  const factor = num(args[4], 2);
  if (cost < 0 || salvage < 0 || life <= 0 || period <= 0 || period > life || factor <= 0) fail("#NUM!", "DDB: argument out of range");
  let acc = 0;
  let dep = 0;
  for (let p = 1; p <= Math.ceil(period); p++) {
    dep = Math.max(0, Math.min((cost - acc) * (factor / life), cost - salvage - acc));
    acc += dep;
  }
  return dep;
}

function dollar(name: string, args: Value[], toDecimal: boolean): number {
  const x = num(args[0]);
  const fraction = Math.trunc(num(args[1]));
  if (fraction < 0) fail("#NUM!", `${name}: fraction must not be negative`);
  if (fraction === 0) fail("#DIV/0!", `${name}: fraction is 0`);
  const whole = Math.trunc(x);
  const part = x - whole;
  const scale = Math.pow(10, Math.ceil(Math.log10(fraction)));
  return toDecimal ? whole + (part * scale) / fraction : whole + (part * fraction) / scale;
}

export const FINANCIAL_FUNCTIONS: readonly LibraryFunction[] = [
  eager("CUMIPMT", (a) => cumulative("CUMIPMT", a, "interest")),
  eager("CUMPRINC", (a) => cumulative("CUMPRINC", a, "principal")),
  eager("DB", db),
  eager("DDB", ddb),
  eager("DOLLARDE", (a) => dollar("DOLLARDE", a, true)),
  eager("DOLLARFR", (a) => dollar("DOLLARFR", a, false)),
  eager("EFFECT", (a) => {
    const nominal = num(a[0]);
    const n = Math.trunc(num(a[1]));
    if (nominal <= 0 || n < 1) fail("#NUM!", "EFFECT: argument out of range");
    return Math.pow(1 + nominal / n, n) - 1;
  }),
  eager("FV", (a) => fv(num(a[0]), num(a[1]), num(a[2]), num(a[3], 0), typeArg("FV", a[4])), { core: true }),
  eager("FVSCHEDULE", (a) => collectNumbers([a[1]!]).reduce((p, r) => p * (1 + r), num(a[0]))),
  eager("IPMT", (a) => ipmt("IPMT", num(a[0]), num(a[1]), num(a[2]), num(a[3]), num(a[4], 0), typeArg("IPMT", a[5]))),
  eager("IRR", (a) => irr(collectNumbers([a[0]!])), { core: true }),
  eager("MIRR", (a) => {
    const flows = collectNumbers([a[0]!]);
    const finance = num(a[1]);
    const reinvest = num(a[2]);
    const n = flows.length;
    let positive = 0;
    let negative = 0;
    flows.forEach((f, i) => {
      if (f > 0) positive += f * Math.pow(1 + reinvest, n - 1 - i);
      else negative += f / Math.pow(1 + finance, i);
    });
    if (positive === 0 || negative === 0) fail("#DIV/0!", "MIRR needs a positive and a negative cashflow");
    return Math.pow(-positive / negative, 1 / (n - 1)) - 1;
  }),
  eager("NOMINAL", (a) => {
    const effective = num(a[0]);
    const n = Math.trunc(num(a[1]));
    if (effective <= 0 || n < 1) fail("#NUM!", "NOMINAL: argument out of range");
    return n * (Math.pow(1 + effective, 1 / n) - 1);
  }),
  eager("NPER", (a) => {
    const r = num(a[0]);
    const payment = num(a[1]);
    const present = num(a[2]);
    const future = num(a[3], 0);
    const type = typeArg("NPER", a[4]);
    if (r === 0) {
      if (payment === 0) fail("#NUM!", "NPER: payment is 0");
      return -(present + future) / payment;
    }
    const k = payment * (1 + r * type);
    return Math.log((k - future * r) / (k + present * r)) / Math.log(1 + r);
  }),
  eager("NPV", (a) => npvAt(collectNumbers(a.slice(1)), num(a[0]), 1), { core: true }),
  eager("PDURATION", (a) => {
    const r = num(a[0]);
    const present = num(a[1]);
    const future = num(a[2]);
    if (r <= 0 || present <= 0 || future <= 0) fail("#NUM!", "PDURATION: arguments must be positive");
    return (Math.log(future) - Math.log(present)) / Math.log(1 + r);
  }),
  eager("PMT", (a) => pmt("PMT", num(a[0]), num(a[1]), num(a[2]), num(a[3], 0), typeArg("PMT", a[4])), { core: true }),
  eager("PPMT", (a) => {
    const r = num(a[0]);
    const per = num(a[1]);
    const n = num(a[2]);
    const present = num(a[3]);
    const future = num(a[4], 0);
    const type = typeArg("PPMT", a[5]);
    return pmt("PPMT", r, n, present, future, type) - ipmt("PPMT", r, per, n, present, future, type);
  }),
  eager("PV", (a) => pv(num(a[0]), num(a[1]), num(a[2]), num(a[3], 0), typeArg("PV", a[4])), { core: true }),
  eager("RATE", (a) => rate(num(a[0]), num(a[1]), num(a[2])), { core: true }),
  eager("RRI", (a) => {
    const n = num(a[0]);
    const present = num(a[1]);
    const future = num(a[2]);
    if (n <= 0 || present === 0) fail("#NUM!", "RRI: argument out of range");
    return Math.pow(future / present, 1 / n) - 1;
  }),
  eager("SLN", (a) => {
    const life = num(a[2]);
    if (life === 0) fail("#DIV/0!", "SLN: life is 0");
    return (num(a[0]) - num(a[1])) / life;
  }),
  eager("SYD", (a) => {
    const cost = num(a[0]);
    const salvage = num(a[1]);
    const life = num(a[2]);
    const per = num(a[3]);
    if (life <= 0 || per <= 0 || per > life) fail("#NUM!", "SYD: argument out of range");
    return ((cost - salvage) * (life - per + 1) * 2) / (life * (life + 1));
  }),
  eager("XIRR", (a) => {
    const { flows, years } = cashflowsWithDates("XIRR", a[0]!, a[1]!);
    return xirr(flows, years, num(a[2], 0.1));
  }),
  eager("XNPV", (a) => {
    const r = num(a[0]);
    if (r <= -1) fail("#NUM!", "XNPV: rate must be above -1");
    const { flows, years } = cashflowsWithDates("XNPV", a[1]!, a[2]!);
    return xnpv(r, flows, years);
  }),
];
