import { describe, expect, test } from "vitest";
import { FormulaEngine } from "./engine";

describe("formulas settled as one value by their text", () => {
  const engine = new FormulaEngine();
  test.each([
    ["=A2*B2", true],
    ["=$T$1+C$2-$D3", true],
    ["=SUM(C$2:C900)", true],
    ['=IF(A5>50,B5-C5,"a:b{#}")', true],
    ["=ROUND(E5*$T$1,2)%", true],
    ["=VLOOKUP(7,$M$2:$N$50001,2,FALSE)", true],
    ["=IF(SUM(A1:A3)>1,LOG10(B1),0)", true],
    ["=XFD1048576+1", true],
    // Each of these may give an array, or needs the parser to say what it reads.
    ["=A1:A3", false],
    ["=IF(A1>1,B1:B3,0)", false],
    ["=IFERROR(A1:B2,0)", false],
    ["=SUM(A1:A3)+B1:B3", false],
    ["=SEQUENCE(3)", false],
    ["=SUM(FILTER(A1:A9,B1:B9>0))", false],
    ["=A1#", false],
    ["=SUM({1,2})", false],
    ["=Taux*2", false],
    ["=A1TRUE", false],
    ["=a1+1", false],
    ["=XFE1+1", false],
    ["=A1048577", false],
    ["=Feuille2!A1", false],
    ["=SUM(A:A)", false],
    ["=SUM(1:3)", false],
    ["=INCONNUE(A1)", false],
    ["=SUM(A1", false],
    ["=SUM (A1:A3)", false],
    ['="open', false],
    ["A1*2", false],
  ])("%s → %s", (text, scalar) => {
    expect(engine.surelyScalar(text)).toBe(scalar);
  });

  // A text looked at after another of the same look but other digits gets its own answer.
  test.each([
    ["=SUM(A2:A9)", "=SUM(A2:A1048577)"],
    ["=A5+1", "=A0+1"],
    ["=A5+1", "=A05+1"],
    ["=ATAN2(A1,B1)", "=ATAN3(A1,B1)"],
    ["=LOG10(A1)", "=LOG11(A1)"],
    ["=A1*2", "=A1*2E5"],
    ["=A1*2", "=A1*2.5"],
    ["=B7", "=B77777"],
    ['=IF(A5>50,B5-C5,"x1")', '=IF(A9>51,B3-C1,"x2")'],
  ])("after %s, %s", (seen, text) => {
    const own = new FormulaEngine();
    own.surelyScalar(seen);
    expect(own.surelyScalar(text)).toBe(new FormulaEngine().surelyScalar(text));
  });

  test("a function registered at run time is judged by what it declares", () => {
    const own = new FormulaEngine();
    expect(own.surelyScalar("=SUM(A1:A3)")).toBe(true);
    own.registerFunction({ name: "SUM", spilling: true, evaluate: () => 0 });
    own.registerFunction({ name: "simple", evaluate: () => 0 });
    expect([own.surelyScalar("=SUM(A1:A3)"), own.surelyScalar("=SIMPLE(A1:A3)")]).toEqual([false, true]);
  });
});
