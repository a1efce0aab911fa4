// Logical and information functions, including the lazy ones that catch errors.
import { describe, expect, test } from "vitest";
import { errorOf, evalIn } from "../test-support";

const CELLS = { A1: "5", A2: "", A3: "=1/0", A4: "=NA()", A5: "-3", A6: "=A1", A7: "10 ± 1", A8: "+abc" };

describe("logical functions", () => {
  test.each([
    ["=IF(A1>3;\"big\")", "big"],
    ["=IF(A1>9;\"big\")", false],
    ["=IF(TRUE;1;1/0)", 1],
    ["=IFERROR(A3;\"oops\")", "oops"],
    ["=IFNA(A4;0)", 0],
    ["=ISERR(A4)", false],
    ["=ISERROR(A4)", true],
    ["=ISNA(A4)", true],
    ["=ERROR.TYPE(A3)", 2],
    ["=ERROR.TYPE(A4)", 7],
    ["=TYPE(A3)", 16],
    ["=TYPE(A1:A2)", 64],
    ["=TYPE(\"x\")", 2],
    ["=AND(A1:A1>1;1)", true],
    ["=OR(FALSE;0)", false],
    ["=XOR(TRUE;TRUE;TRUE)", true],
    ["=NOT(A2)", true],
    ["=IFS(A1>9;1;A1>4;2)", 2],
    ["=SWITCH(\"b\";\"a\";1;\"B\";2)", 2],
    ["=SWITCH(9;1;\"one\";\"other\")", "other"],
    ["=ISBLANK(A2)", true],
    ["=ISBLANK(A6)", false],
    ["=ISBLANK(\"\")", true],
    ["=ISFORMULA(A6)", true],
    ["=ISFORMULA(A5)", false],
    ["=ISFORMULA(A7)", false],
    ["=ISFORMULA(A8)", true],
    ["=ISNUMBER(A7)", true],
    ["=ISTEXT(A1)", false],
    ["=ISEVEN(-4)", true],
    ["=ISODD(-3)", true],
    ["=N(TRUE)", 1],
    ["=T(5)", ""],
    ["=TRUE()", true],
  ])("%s", (formula, expected) => {
    expect(evalIn(CELLS, formula)).toBe(expected);
  });

  test.each([
    ["=IFS(FALSE;1)", "#N/A", "No matching IFS branch"],
    ["=SWITCH(3;1;2)", "#N/A", "No matching SWITCH branch"],
    ["=ERROR.TYPE(1)", "#N/A", "ERROR.TYPE: value is not an error"],
    ["=AND()", "#VALUE!", "AND >= 1 args"],
    ["=IF(A3;1;2)", "#DIV/0!", "Division by zero"],
  ])("%s fails", (formula, code, detail) => {
    expect(errorOf(evalIn(CELLS, formula))).toEqual({ kind: "error", code, detail });
  });
});
