// Rounding by decimal digits: the scaled value is first cut to 15 significant digits so that
// 1.005 scaled by 100 counts as 100.5 and not 100.49999999999999.
export function scaled(x: number, digits: number): { value: number; factor: number } {
  const factor = Math.pow(10, Math.trunc(digits));
  return { value: Number((x * factor).toPrecision(15)), factor };
}

/** Halves go upwards: 2.5 gives 3 and -2.5 gives -2. */
export function roundHalfUp(x: number, digits: number): number {
  const { value, factor } = scaled(x, digits);
  return Math.floor(value + 0.5) / factor;
}

export function roundUp(x: number, digits: number): number {
  const { value, factor } = scaled(Math.abs(x), digits);
  return (Math.sign(x) * Math.ceil(value)) / factor;
}

export function roundDown(x: number, digits: number): number {
  const { value, factor } = scaled(Math.abs(x), digits);
  return (Math.sign(x) * Math.floor(value)) / factor;
}

/** Halves away from zero, as MROUND and FIXED expect. */
export function roundHalfAway(x: number, digits: number): number {
  const { value, factor } = scaled(Math.abs(x), digits);
  return (Math.sign(x) * Math.floor(value + 0.5)) / factor;
}
