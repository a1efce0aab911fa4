// Financial functions, with the convergence and the failures of IRR, RATE and XIRR.
import { describe, expect, test } from "vitest";
import { errorOf, evalIn } from "../test-support";

// Expected values were computed independently (closed forms and a bracketing root finder).
const FLOWS = {
  A1: "-1000", A2: "300", A3: "400", A4: "500",
  B1: "2020-01-01", B2: "2020-06-01", B3: "2021-01-01", B4: "2021-12-31",
  C1: "100", C2: "200",
  D1: "-100", D2: "-50",
};

describe("financial functions", () => {
  test.each([
    ["=PMT(0.05/12;360;200000)", -1073.6432460242797, 9],
    ["=PV(0.05/12;360;-1073.6432460242797)", 200000, 6],
    ["=FV(0.04/12;120;-100)", 14724.98047254786, 8],
    ["=NPER(0.01;-100;1000)", 10.58864445942323, 10],
    ["=IPMT(0.05/12;1;360;200000)", -833.3333333333334, 9],
    ["=PPMT(0.05/12;1;360;200000)", -240.30991269094637, 9],
    ["=CUMIPMT(0.05/12;360;200000;1;12;0)", -9932.988261156377, 8],
    ["=NPV(0.1;A2:A4)", 978.9631855747557, 9],
    ["=IRR(A1:A4)", 0.08896339469335003, 9],
    ["=RATE(360;-1073.6432460242797;200000)", 0.05 / 12, 12],
    ["=XNPV(0.1;A1:A4;B1:B4)", 65.09052656994709, 9],
    ["=XIRR(A1:A4;B1:B4)", 0.15835653195918772, 12],
    ["=XIRR(A1:A4;B1:B4;-0.9)", 0.15835653195918772, 12],
    ["=MIRR(A1:A4;0.1;0.12)", 0.09815669244631553, 12],
    ["=EFFECT(0.05;12)", 0.05116189788173342, 12],
    ["=NOMINAL(0.05116189788173342;12)", 0.05, 12],
    ["=SLN(10000;1000;5)", 1800, 12],
    ["=SYD(10000;1000;5;1)", 3000, 12],
    ["=DDB(10000;1000;5;1)", 4000, 12],
    ["=DB(10000;1000;5;1)", 3690, 9],
    ["=DOLLARDE(1.02;16)", 1.125, 12],
    ["=DOLLARFR(1.125;16)", 1.02, 12],
    ["=PDURATION(0.05;1000;2000)", 14.206699082890463, 10],
    ["=RRI(10;1000;2000)", 0.0717734625362931, 12],
    ["=FVSCHEDULE(1000;C1:C2)", 20301000, 6],
  ])("%s", (formula, expected, digits) => {
    expect(evalIn(FLOWS, formula)).toBeCloseTo(expected, digits);
  });

  test("IRR and XIRR are roots of their present values", () => {
    const irr = evalIn(FLOWS, "=IRR(A1:A4)") as number;
    expect(Math.abs(evalIn(FLOWS, `=-1000+NPV(${irr};A2:A4)`) as number)).toBeLessThan(1e-6);
    const xirr = evalIn(FLOWS, "=XIRR(A1:A4;B1:B4)") as number;
    expect(Math.abs(evalIn(FLOWS, `=XNPV(${xirr};A1:A4;B1:B4)`) as number)).toBeLessThan(1e-6);
  });

  test.each([
    ["=IRR(A1)", "#NUM!", "IRR needs >= 2 cashflows"],
    ["=IRR(C1:C2)", "#NUM!", "IRR did not converge"],
    ["=IRR(D1:D2)", "#NUM!", "IRR did not converge"],
    ["=RATE(10;100;1000)", "#NUM!", "RATE did not converge"],
    ["=RATE(10;-100;1000;0)", "#VALUE!", "RATE 3 args"],
    ["=XIRR(C1:C2;B1:B2)", "#NUM!", "XIRR needs a positive and a negative cashflow"],
    ["=XIRR(A1:A4;B1:B3)", "#NUM!", "XIRR: values and dates do not match"],
    ["=PPMT(0.05/12;0;360;200000)", "#NUM!", "PPMT: period out of range"],
    ["=PPMT(0.05/12;1;0;200000)", "#NUM!", "PPMT: number of periods is 0"],
    ["=DOLLARDE(1.02;0)", "#DIV/0!", "DOLLARDE: fraction is 0"],
    ["=DOLLARFR(1.125;-2)", "#NUM!", "DOLLARFR: fraction must not be negative"],
    ["=FV(-2;0.5;1)", "#NUM!", "FV: result is not a number"],
    ["=PMT(-2;0.5;100)", "#NUM!", "PMT: result is not a number"],
    ["=PV(-2;0.5;1)", "#NUM!", "PV: result is not a number"],
  ])("%s fails", (formula, code, detail) => {
    expect(errorOf(evalIn(FLOWS, formula))).toEqual({ kind: "error", code, detail });
  });

  test("XIRR falls back to scanning when Newton leaves the domain", () => {
    // Newton from a guess near -1 overshoots below -1; the scan still finds the root.
    const v = evalIn({ A1: "-100", A2: "1000", B1: "2020-01-01", B2: "2021-01-01" }, "=XIRR(A1:A2;B1:B2;-0.99)");
    expect(v).toBeCloseTo(Math.pow(10, 365 / 366) - 1, 9);
  });
});
