// The workbooks the benchmarks measure, as cell texts by address, so that our engine and the
// peer engine load exactly the same formulas.
import { columnLetters } from "../src/formula";

export type Cells = readonly (readonly [string, string])[];

/** 10,000 formulas reading one input cell: any edit of A1 touches all of them. */
export function fanOut(): Cells {
  const out: [string, string][] = [["A1", "1"]];
  for (let r = 1; r <= 10_000; r++) out.push([`B${r}`, `=$A$1*${r}+1`]);
  return out;
}

/** 10,000 formulas on their own inputs and one SUM over them. */
export function ownInputs(): Cells {
  const out: [string, string][] = [];
  for (let r = 1; r <= 10_000; r++) {
    out.push([`A${r}`, String(r)]);
    out.push([`B${r}`, `=A${r}*2+1`]);
  }
  out.push(["C1", "=SUM(B1:B10000)"]);
  return out;
}

/** A table of 100,000 values (keys in A) and 10,000 formulas summing, averaging and looking up. */
export function lookupTable(): Cells {
  const out: [string, string][] = [];
  for (let r = 1; r <= 10_000; r++)
    for (let c = 0; c < 10; c++) out.push([`${columnLetters(c)}${r}`, String(c === 0 ? r : (r * (c + 3)) % 1009)]);
  for (let r = 1; r <= 10_000; r++) {
    const formula =
      r % 3 === 0 ? `=SUM(A${r}:J${r})` : r % 3 === 1 ? `=AVERAGE(B${r}:F${r})` : `=VLOOKUP(${(r * 7919) % 10_000 + 1},$A$1:$J$10000,5,FALSE)`;
    out.push([`L${r}`, formula]);
  }
  return out;
}

/** A(n) = A(n-1)+1 down to row 5,000. */
export function chain(): Cells {
  const out: [string, string][] = [["A1", "1"]];
  for (let r = 2; r <= 5_000; r++) out.push([`A${r}`, `=A${r - 1}+1`]);
  return out;
}

/** 100,000 cells: inputs, products, conditions and a running total over 25,000 rows. */
export function hundredThousandCells(): Cells {
  const out: [string, string][] = [];
  for (let r = 1; r <= 25_000; r++) {
    out.push([`A${r}`, String(r % 97)]);
    out.push([`B${r}`, `=A${r}*3`]);
    out.push([`C${r}`, `=IF(B${r}>100,B${r}-A${r},ROUND(B${r}/7,2))`]);
    out.push([`D${r}`, r === 1 ? "=C1" : `=D${r - 1}+C${r}`]);
  }
  return out;
}
