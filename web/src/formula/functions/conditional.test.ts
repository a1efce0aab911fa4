// Criteria with operators and wildcards, and the conditional aggregates.
import { describe, expect, test } from "vitest";
import { compileCriterion } from "../criteria";
import type { Scalar } from "../values";
import { errorOf, evalIn } from "../test-support";

describe("criteria", () => {
  const values: Scalar[] = [5, "5", "abc", "ABD", "a*c", "", null, true, 10, "x?y"];
  test.each([
    [5, [5, "5"]],
    [">4", [5, "5", 10]],
    // With a number after the operator only numbers can match, "<>" included.
    ["<>5", [10]],
    ["<=5", [5, "5"]],
    ["=abc", ["abc"]],
    ["ab?", ["abc", "ABD"]],
    ["a*", ["abc", "ABD", "a*c"]],
    ["a~*c", ["a*c"]],
    ["x~?y", ["x?y"]],
    ["<>a*", [5, "5", "", null, true, 10, "x?y"]],
    [">abc", []],
    [true, [true]],
    ["", ["", null]],
    ["=", ["", null]],
  ])("%j", (criterion, matched) => {
    const test = compileCriterion(criterion as Scalar);
    expect(values.filter((v) => test(v))).toEqual(matched);
  });
});

const SALES = {
  A1: "nord", B1: "10", C1: "100",
  A2: "sud", B2: "20", C2: "x",
  A3: "Nord", B3: "30", C3: "300",
  A4: "est", B4: "TRUE", C4: "400",
};

describe("conditional aggregates", () => {
  test.each([
    ['=SUMIF(A1:A4;"nord";C1:C4)', 400],
    ['=SUMIF(B1:B4;">15")', 50],
    ['=COUNTIF(A1:A4;"n*")', 2],
    ['=COUNTIF(B1:B4;TRUE)', 1],
    ['=AVERAGEIF(A1:A4;"<>sud";B1:B4)', 20],
    ['=SUMIFS(C1:C4;A1:A4;"nord";B1:B4;">=20")', 300],
    ['=COUNTIFS(A1:A4;"?ord";B1:B4;"<25")', 1],
    ['=AVERAGEIFS(B1:B4;A1:A4;"*")', 20],
    ['=MAXIFS(C1:C4;A1:A4;"<>nord")', 400],
    ['=MINIFS(C1:C4;A1:A4;"nord")', 100],
    ['=SUMIF(A1:A4;"sud";C1:C4)', 0],
  ])("%s", (formula, expected) => {
    expect(evalIn(SALES, formula)).toBe(expected);
  });

  test.each([
    ['=SUMIFS(C1:C4;A1:A3;"nord")', "#VALUE!", "Multi-IF range length mismatch"],
    ['=AVERAGEIF(A1:A4;"ouest";B1:B4)', "#DIV/0!", "AVERAGEIF: no matching numbers"],
  ])("%s fails", (formula, code, detail) => {
    expect(errorOf(evalIn(SALES, formula))).toEqual({ kind: "error", code, detail });
  });
});
