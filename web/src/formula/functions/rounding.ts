// Rounding by decimal digits: the scaled value is first cut to 15 significant digits so that
// 1.005 scaled by 100 counts as 100.5 and not 100.49999999999999. A negative digit count divides
// and multiplies by a whole power of ten: dividing by 0.0001 would turn 3 into 30000.000000000004.
function roundAt(x: number, digits: number, round: (scaled: number) => number): number {
  const d = Math.trunc(digits);
  const factor = Math.pow(10, Math.abs(d));
  const raw = d >= 0 ? x * factor : x / factor;
  // More digits than a double holds (15 significant ones here): the number is already as precise
  // as asked, and scaling back would only add a rounding error (1E+21 would become 999…868928).
  if (!(Math.abs(raw) < 1e15)) return x;
  const r = round(Number(raw.toPrecision(15)));
  if (r === 0) return 0;
  return d >= 0 ? r / factor : r * factor;
}

/** Halves go upwards: 2.5 gives 3 and -2.5 gives -2. */
export function roundHalfUp(x: number, digits: number): number {
  return roundAt(x, digits, (v) => Math.floor(v + 0.5));
}

export function roundUp(x: number, digits: number): number {
  return Math.sign(x) * roundAt(Math.abs(x), digits, Math.ceil);
}

export function roundDown(x: number, digits: number): number {
  return Math.sign(x) * roundAt(Math.abs(x), digits, Math.floor);
}

/** Halves away from zero, as MROUND and FIXED expect. */
export function roundHalfAway(x: number, digits: number): number {
  return Math.sign(x) * roundAt(Math.abs(x), digits, (v) => Math.floor(v + 0.5));
}

/** The decimal form with exactly `places` decimals, also for numbers that toFixed writes with an exponent. */
export function fixedDigits(x: number, places: number): string {
  if (Math.abs(x) < 1e21 || !Number.isFinite(x)) return x.toFixed(places);
  // From 1E+21 on every double is a whole number: its digits are exact as a big integer.
  const whole = BigInt(x).toString();
  return places > 0 ? `${whole}.${"0".repeat(places)}` : whole;
}
