// Statistics: the distributions against values computed once with SciPy (fixtures/), and the
// descriptive functions whose behaviour is fixed here.
import { describe, expect, test } from "vitest";
import reference from "../fixtures/distributions.json";
import { errorOf, evalIn, evalOne } from "../test-support";

describe("distributions match SciPy", () => {
  test.each(reference as { formula: string; expected: number; tolerance: number }[])("$formula", ({ formula, expected, tolerance: relative }) => {
    const got = evalOne(formula);
    expect(typeof got).toBe("number");
    const tolerance = Math.max(Math.abs(expected) * relative, 1e-12);
    expect(Math.abs((got as number) - expected)).toBeLessThanOrEqual(tolerance);
  });
});

const DATA = {
  A1: "2", A2: "4", A3: "4", A4: "4", A5: "5", A6: "5", A7: "7", A8: "9", A9: "text", A10: "TRUE",
  // Paired data: a boolean counts 1 and a numeric text its number, a text is skipped with its pair.
  P1: "1", P2: "2", P3: "3", P4: "TRUE", P5: "x",
  Q1: "2", Q2: "4", Q3: "7", Q4: "9", Q5: "100",
};

describe("descriptive statistics", () => {
  test.each([
    ["=STDEV(A1:A8)", 2.138089935299395],
    ["=STDEV.P(A1:A8)", 2],
    ["=VAR(A1:A8)", 4.571428571428571],
    ["=MEDIAN(A1:A8)", 4.5],
    ["=MODE(1;2;3)", 1],
    ["=MODE(A1:A8)", 4],
    ["=RANK(5;A1:A8)", 3],
    ["=RANK(5;A1:A8;1)", 5],
    ["=RANK.AVG(4;A1:A8)", 6],
    ["=LARGE(A1:A8;2)", 7],
    ["=SMALL(A1:A8;3)", 4],
    ["=PERCENTILE(A1:A8;0.25)", 4],
    ["=QUARTILE.EXC(A1:A8;1)", 4],
    ["=AVERAGEA(A1:A10)", 4.1],
    ["=COUNTBLANK(A1:A12)", 2],
    ["=TRIMMEAN(A1:A8;0.25)", 4.833333333333333],
    ["=CORREL(A1:A4;A5:A8)", 0.5222329678670935],
    ["=SLOPE(A5:A8;A1:A4)", 1],
    ["=CORREL(P1:P5;Q1:Q5)", 0.1679677532867563],
    ["=Z.TEST(5;4;1)", 0.15865525393145707],
    ["=CHISQ.INV.RT(1;3)", 0],
  ])("%s", (formula, expected) => {
    expect(evalIn(DATA, formula)).toBeCloseTo(expected, 12);
  });

  test.each([
    ["=STDEV(1)", "#NUM!", "STDEV needs >= 2 numbers"],
    ["=VAR(A9)", "#NUM!", "VAR needs >= 2 numbers"],
    ["=STDEV.S(1)", "#DIV/0!", "STDEV.S needs >= 2 numbers"],
    ["=VAR.P(A9)", "#DIV/0!", "VAR.P needs >= 1 numbers"],
    ["=MODE.SNGL(1;2;3)", "#N/A", "MODE.SNGL: no repeated value"],
    ["=RANK(6;A1:A8)", "#N/A", "RANK: not in range"],
    ["=NORM.S.INV(1)", "#NUM!", "NORM.S.INV: probability must lie strictly between 0 and 1"],
    ["=GAMMA(-2)", "#NUM!", "GAMMA: argument out of range"],
    ["=MEDIAN(A9)", "#NUM!", "MEDIAN: no numbers"],
    ["=DEVSQ(A9)", "#NUM!", "DEVSQ: no numbers"],
    ["=PERCENTRANK.INC(A1:A8;10)", "#N/A", "PERCENTRANK.INC: value outside the data"],
    ["=Z.TEST(5;4)", "#DIV/0!", "Z.TEST needs >= 2 numbers"],
    ["=CORREL(P1:P4;Q1:Q5)", "#N/A", "CORREL: arrays of different sizes"],
  ])("%s fails", (formula, code, detail) => {
    expect(errorOf(evalIn(DATA, formula))).toEqual({ kind: "error", code, detail });
  });
});

describe("long lists", () => {
  // 300,000 numbers: more than a spread call can take as arguments.
  test.each([
    ["=MAXA(SEQUENCE(300000))", 300000],
    ["=MINA(SEQUENCE(300000))", 1],
    ['=MAXIFS(SEQUENCE(300000);SEQUENCE(300000);">0")', 300000],
    ['=MINIFS(SEQUENCE(300000);SEQUENCE(300000);">0")', 1],
    ["=SUBTOTAL(4;SEQUENCE(300000))", 300000],
    ["=SUBTOTAL(105;SEQUENCE(300000))", 1],
    ["=ROWS(VSTACK(SEQUENCE(300000);1))", 300001],
  ])("%s", (formula, expected) => {
    expect(evalOne(formula)).toBe(expected);
  });
});
