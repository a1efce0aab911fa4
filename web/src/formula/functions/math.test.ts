// Mathematical functions: rounding rules, MOD, FLOOR/CEILING, counting, SUBTOTAL, uncertainty.
import { describe, expect, test } from "vitest";
import { errorOf, evalIn, evalOne } from "../test-support";

const CELLS = { A1: "1", A2: "2", A3: "3", B1: "TRUE", B2: "2", B3: "x", B4: "", C1: "10 ± 0.5", C2: "4 ± 0.2" };

describe("math functions", () => {
  test.each([
    ["=ROUND(2.5)", 3],
    ["=ROUND(-2.5)", -2],
    ["=ROUND(1.005;2)", 1.01],
    ["=ROUND(1234.5;-2)", 1200],
    ["=ROUND(2.567;1.9)", 2.6],
    // Negative digits scale back by multiplying: 3 / 0.0001 is not 30000 in floating point.
    ["=ROUND(34567;-4)=30000", true],
    ["=ROUNDUP(20001;-4)=30000", true],
    ["=ROUND(1;400)", 1],
    ["=ROUND(1E+300;10)", 1e300],
    // More digits than a double holds: the number itself, not a rescaled neighbour.
    ["=ROUND(1E+21;2)=1E+21", true],
    ["=ROUNDUP(1E+21;2)=1E+21", true],
    ["=ROUND(123456789012.345678;5)", 123456789012.345678],
    ["=ROUNDUP(-3.21;1)", -3.3],
    ["=ROUNDDOWN(3.79;1)", 3.7],
    ["=TRUNC(-3.78;1)", -3.7],
    ["=INT(-2.5)", -3],
    ["=MOD(-7;3)", 2],
    ["=MOD(7;-3)", -2],
    ["=FLOOR(4.7)", 4],
    ["=CEILING(4.2)", 5],
    ["=FLOOR(4.7;0.5)", 4.5],
    ["=CEILING(4.2;0)", 0],
    ["=CEILING.MATH(-4.5;1;1)", -5],
    ["=FLOOR.MATH(-4.5)", -5],
    ["=MROUND(17;5)", 15],
    ["=EVEN(-3)", -4],
    ["=ODD(2)", 3],
    ["=FACT(5)", 120],
    ["=FACTDOUBLE(7)", 105],
    ["=COMBIN(5;2)", 10],
    ["=COMBINA(4;3)", 20],
    ["=PERMUT(5;2)", 20],
    ["=GCD(12;18)", 6],
    ["=LCM(4;6)", 12],
    ["=QUOTIENT(-7;2)", -3],
    ["=LOG(8;2)", 3],
    ["=ATAN2(1;1)", Math.PI / 4],
    // A zero negated by the unary minus is still 0, so the angle stays π and does not flip.
    ["=ATAN2(-1;-0)", Math.PI],
    ["=BASE(255;16;4)", "00FF"],
    ['=DECIMAL("ff";16)', 255],
    ["=ROMAN(1990)", "MCMXC"],
    ["=ROMAN(499;0)", "CDXCIX"],
    ["=ROMAN(499;1)", "LDVLIV"],
    ["=ROMAN(499;2)", "XDIX"],
    ["=ROMAN(499;3)", "VDIV"],
    ["=ROMAN(499;4)", "ID"],
    ["=ROMAN(499;TRUE)", "CDXCIX"],
    ["=ROMAN(499;FALSE)", "ID"],
    ["=ROMAN(1999;1)", "MLMVLIV"],
    ["=ROMAN(3999;2)", "MMMXMIX"],
    ["=ROMAN(45;1)", "VL"],
    ['=ARABIC("MCMXC")', 1990],
    ["=SUM(A1:A3;B1:B4)", 9],
    ['=COUNT(TRUE;1;"2";"x")', 2],
    ["=COUNT(A1:B4;1/0)", 4],
    ["=COUNTA(A1:B4)", 6],
    ["=PRODUCT(A1:A3)", 6],
    ["=SUMSQ(3;4)", 25],
    ["=SUMPRODUCT(A1:A3;A1:A3)", 14],
    ["=SUBTOTAL(9;A1:A3)", 6],
    ["=SUBTOTAL(109;A1:A3)", 6],
    ["=SUBTOTAL(1;A1:A3)", 2],
    ["=SUBTOTAL(3;A1:B4)", 6],
    ["=SUBTOTAL(102;C1:C2)", 2],
    ["=SUBTOTAL(6;B3:B4)", 0],
    ["=AVERAGE(A1:A3;B2)", 2],
    ["=MAX(A1:A3;B3)", 3],
    ["=MIN(B3:B4)", 0],
    ["=UNCERTAINTY(UNCERTAIN(10;-0.5))", 0.5],
    ["=UNCERTAINTY(5)", 0],
    ["=UNCERTAINTY(C1*C2)", Math.hypot(4 * 0.5, 10 * 0.2)],
  ])("%s", (formula, expected) => {
    const v = evalIn(CELLS, formula);
    if (typeof expected === "number") expect(v).toBeCloseTo(expected, 12);
    else expect(v).toBe(expected);
  });

  test("functions keep or propagate uncertainty", () => {
    expect(evalIn(CELLS, "=ABS(-C1)")).toEqual({ kind: "uncertain", value: 10, uncertainty: 0.5 });
    expect(evalIn(CELLS, "=SQRT(C2)")).toEqual({ kind: "uncertain", value: 2, uncertainty: 0.05 });
    expect(evalIn(CELLS, "=SQRT(C2:C2)")).toEqual({ kind: "uncertain", value: 2, uncertainty: 0.05 });
    expect(evalIn(CELLS, "=ABS(-C1:C1)")).toEqual({ kind: "uncertain", value: 10, uncertainty: 0.5 });
    expect(evalIn(CELLS, "=POWER(C2;2)")).toEqual({ kind: "uncertain", value: 16, uncertainty: 1.6 });
  });

  test.each([
    ["=MOD(5;0)", "#DIV/0!", "MOD divisor zero"],
    ["=ROUND(1;2;3)", "#VALUE!", "ROUND 1-2 args"],
    ["=IF(1)", "#VALUE!", "IF takes 2 or 3 arguments"],
    ["=SUBTOTAL(12;A1:A3)", "#VALUE!", "SUBTOTAL: unknown function 12"],
    ["=SUBTOTAL(209;A1:A3)", "#VALUE!", "SUBTOTAL: unknown function 209"],
    ["=COUNT(A1:Z100000)", "#VALUE!", "Range too large: 2600000 cells (max 1048576)"],
    ['=UNCERTAINTY("x")', "#VALUE!", "UNCERTAINTY expects a number"],
    ["=COMBIN(2;5;1)", "#VALUE!", "COMBIN: wrong number of arguments"],
    ["=EXP(1000)", "#NUM!", "EXP: result is not a finite number"],
    ["=SQRT(-1)", "#NUM!", "SQRT of a negative number"],
    ["=ROMAN(5;5)", "#VALUE!", "ROMAN: form must lie in 0..4"],
    // NaN is no value: Infinity - Infinity and the like fail instead of showing "NaN".
    ["=1E+308*10-1E+308*10", "#NUM!", "Result is not a number"],
    ["=MOD(1E+308*10;3)", "#NUM!", "MOD: result is not a number"],
  ])("%s fails", (formula, code, detail) => {
    expect(errorOf(evalOne(formula))).toEqual({ kind: "error", code, detail });
  });
});
