import { describe, expect, it } from "vitest";
import { cycleAbsolute, rewriteForChange, shiftFormula } from "./rewrite";
import type { StructuralChange } from "./mapping";

const deleteRow3: StructuralChange = { axis: "row", mode: "delete", index: 2, count: 1 };
const insertTwoColsBeforeB: StructuralChange = { axis: "col", mode: "insert", index: 1, count: 2 };

describe("rewriting for a structural change", () => {
  it.each([
    ["=A3", deleteRow3, "=#REF!"],
    ["=A4", deleteRow3, "=A3"],
    ["=SUM(A1:A5)", deleteRow3, "=SUM(A1:A4)"],
    ["=SUM(A3:A3)", deleteRow3, "=SUM(#REF!)"],
    ["=SUM(A5:A1)", deleteRow3, "=SUM(A4:A1)"],
    ["=$A$4*2", deleteRow3, "=$A$3*2"],
    ["+A4", deleteRow3, "+A3"],
    ["-A4", deleteRow3, "-A3"],
    ["A4", deleteRow3, "A4"],
    ['="A4"&A4', deleteRow3, '="A4"&A3'],
    ["=LOG10(A4)", deleteRow3, "=LOG10(A3)"],
    ["=B1+'Feuille 1'!C2", insertTwoColsBeforeB, "=D1+'Feuille 1'!E2"],
    ["=A:C", insertTwoColsBeforeB, "=A:E"],
    ["=1:3", insertTwoColsBeforeB, "=1:3"],
    ["=Autre!B1+B1", insertTwoColsBeforeB, "=Autre!B1+D1"],
    ["=1.5E3+A4", deleteRow3, "=1.5E3+A3"],
  ])("%s under the change becomes the expected text", (text, change, expected) => {
    expect(rewriteForChange(text, "Feuille 1", "feuille 1", change)).toBe(expected);
  });

  it("leaves unqualified references of another sheet alone, and moves qualified ones", () => {
    expect(rewriteForChange("=B1+'Feuille 1'!C2+Tiers!B1", "Autre", "Feuille 1", insertTwoColsBeforeB)).toBe("=B1+'Feuille 1'!E2+Tiers!B1");
  });

  it("writes #REF! for a point pushed out of the sheet", () => {
    expect(rewriteForChange("=A1048576", "S", "S", { axis: "row", mode: "insert", index: 0, count: 1 })).toBe("=#REF!");
    expect(rewriteForChange("=S!A1048576", "S", "S", { axis: "row", mode: "insert", index: 0, count: 1 })).toBe("=#REF!");
  });
});

describe("copying a formula", () => {
  it("moves relative points only and fails outside the sheet", () => {
    expect(shiftFormula("=$B$2+B2+$B2+B$2", 1, 1)).toBe("=$B$2+C3+$B3+C$2");
    expect(shiftFormula("=A1", -1, 0)).toBe("=#REF!");
    expect(shiftFormula("=A:A", 5, 1)).toBe("=B:B");
  });
});

describe("cycling dollar signs", () => {
  it("goes A1, $A$1, A$1, $A1, A1 and puts the caret after the reference", () => {
    const seen: string[] = [];
    let state = { text: "=A1+1", caret: 2 };
    for (let i = 0; i < 4; i++) {
      state = cycleAbsolute(state.text, state.caret);
      seen.push(state.text);
    }
    expect(seen).toEqual(["=$A$1+1", "=A$1+1", "=$A1+1", "=A1+1"]);
    expect(state.caret).toBe(3);
    expect(cycleAbsolute("=SUM(B:C)", 6).text).toBe("=SUM($B:$C)");
  });
});
