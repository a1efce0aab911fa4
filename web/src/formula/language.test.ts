// The formula language: classification of cell texts, tokens, precedence, coercions, limits and
// the shown form of values.
import { describe, expect, test } from "vitest";
import { cellAddress } from "./address";
import type { Node, ParsedFormula } from "./ast";
import { type FormulaClass, classifyCell } from "./classify";
import { resolveZones, zonesOf } from "./dependencies";
import { FormulaEngine } from "./engine";
import { errorReason, toErrorValue } from "./errors";
import { parseFormula } from "./parser";
import { hasKey, keyOf, shapeHash } from "./shapes";
import { formulaEngine } from "./workbook";
import { errorOf, evalIn, evalOne, makeWorkbook } from "./test-support";
import { showValue } from "./text-forms";
import { type Value, isError } from "./values";

describe("cell text classification", () => {
  test.each([
    ["12", { kind: "literal", value: 12 }],
    [" 12 ", { kind: "literal", value: 12 }],
    ["1e3", { kind: "literal", value: 1000 }],
    ["12 kg", { kind: "literal", value: "12 kg" }],
    ["true", { kind: "literal", value: true }],
    [" FALSE ", { kind: "literal", value: false }],
    ["  ", { kind: "literal", value: "  " }],
    ["-5", { kind: "formula", body: "-5" }],
    ["5+-1", { kind: "uncertain", value: { kind: "uncertain", value: 5, uncertainty: 1 } }],
    ["+A1", { kind: "formula", body: "+A1" }],
    ["=", { kind: "formula", body: "" }],
    ["", { kind: "blank" }],
    ["10 ± 0.5", { kind: "uncertain", value: { kind: "uncertain", value: 10, uncertainty: 0.5 } }],
    ["-3+/--0.25", { kind: "uncertain", value: { kind: "uncertain", value: -3, uncertainty: 0.25 } }],
    ["1e400 ± 1", { kind: "literal", value: "1e400 ± 1" }],
    // The leading apostrophe marks a text: the value is the text without it.
    ["'=danger", { kind: "literal", value: "=danger" }],
    ["'0042", { kind: "literal", value: "0042" }],
    ["'TRUE", { kind: "literal", value: "TRUE" }],
    ["''quoted", { kind: "literal", value: "'quoted" }],
  ])("%j", (text, expected) => {
    expect(classifyCell(text)).toEqual(expected);
  });

  test("a formula-looking text evaluates as the formula, and bad ones fail", () => {
    expect(evalOne("-5")).toBe(-5);
    expect(errorOf(evalOne("=")).detail).toBe("Empty formula");
    expect(errorOf(evalOne("-abc"))).toEqual({ kind: "error", code: "#NAME?", detail: 'Unknown identifier "abc"' });
  });
});

describe("operators and precedence", () => {
  test.each([
    ["=1+2*3", 7],
    ["=(1+2)*3", 9],
    ["=2^3^2", 64],
    ["=-2^2", 4],
    ["=--2", 2],
    ["=50%%", 0.005],
    ["=2*50%", 1],
    ["=1+2&3", "33"],
    ['=1&2="12"', true],
    ["=1&2=12", false],
    ["=1<2=TRUE", true],
    ["=10-2-3", 5],
    ["=12/2/3", 2],
    ['="abc"="ABC"', true],
    ['="a"<"B"', false],
    ['="10"<9', false],
    ['=" "=0', false],
    ["=A1=0", true],
    ['=A1=""', true],
    ["=A1=FALSE", true],
    ["=A1=B1", true],
    ["=A1<>B1", false],
    ['="x"&A1&TRUE', "xTRUE"],
    ['="2023-01-02"+0', 19359],
    ['="12:00"*2', 1],
    ['="0050-03-01"+0', -701206],
    ["=TRUE+TRUE", 2],
    ['="abc"<5', false],
    ['="abc">5', false],
    ["=.5+1.", 1.5],
    ["=1e2", 100],
    ["=#N/A", null],
  ])("%s", (formula, expected) => {
    const v = evalOne(formula);
    if (expected === null) expect(errorOf(v).code).toBe("#N/A");
    else expect(v).toEqual(expected);
  });

  test.each([
    ["=1/0", "#DIV/0!", "Division by zero"],
    ["=0^-1", "#DIV/0!", "0 raised to a negative power"],
    ["=(-8)^(1/3)", "#NUM!", "Invalid power"],
    ['="abc"+1', "#VALUE!", '"abc" is not a number'],
    ['="2023-02-30"+0', "#VALUE!", '"2023-02-30" is not a number'],
    ['="24:00"+0', "#VALUE!", '"24:00" is not a number'],
    ["=A1:A2+B1:B3", "#N/A", "Array sizes do not match"],
    ["=SWITCH(A1:A2;1;2)", "#VALUE!", "Cannot compare a range to a scalar"],
  ])("%s fails with %s", (formula, code, detail) => {
    expect(errorOf(evalIn({}, formula))).toEqual({ kind: "error", code, detail });
  });

  test("arrays combine element by element, repeating a single row or column", () => {
    const v = evalIn({ A1: "1", A2: "2", B1: "10", C1: "100" }, "=A1:A2*B1:C1");
    expect(v).toEqual({ kind: "array", rows: 2, cols: 2, values: [10, 100, 20, 200] });
  });
});

describe("reading failures", () => {
  test.each([
    ['="abc', "#VALUE!", "Missing closing quote"],
    ["=(1+2", "#VALUE!", "Missing )"],
    ["=SUM(1,2", "#VALUE!", "Missing ) in SUM(...)"],
    ["=SUM(1 2)", "#VALUE!", "Missing ) in SUM(...)"],
    ["=1 2", "#VALUE!", "Trailing tokens"],
    ["=1+", "#VALUE!", "Unexpected end of formula"],
    ["=*1", "#VALUE!", "Unexpected token"],
    ["=1@2", "#VALUE!", 'Unexpected character "@"'],
    ["=#FOO", "#VALUE!", 'Unexpected character "#"'],
    ["=A1:", "#VALUE!", 'Expected ref after ":"'],
    ["=Sheet1!A1:", "#VALUE!", 'Expected ref after ":"'],
    ["=Sheet1!A1:1", "#VALUE!", 'Expected ref after ":"'],
    ["='Sheet 2", "#VALUE!", "Missing closing single quote in sheet name"],
    ["='Sheet 2'A1", "#VALUE!", "Expected '!' after quoted sheet name 'Sheet 2'"],
    ["=Sheet2!", "#REF!", "Invalid cell reference after 'Sheet2!'"],
    ["=NOPE(1)", "#NAME?", "Unknown function NOPE"],
    // A French name is named with the name to type instead; an unclosed call names its function.
    ["=SOMME(1,2)", "#NAME?", "Unknown function SOMME (its English name is SUM)"],
    ["=moyenne(1,2)", "#NAME?", "Unknown function MOYENNE (its English name is AVERAGE)"],
    ["=MOYENNE(1,2", "#VALUE!", "Missing ) in MOYENNE(...)"],
    ["=Nowhere!A1", "#REF!", 'Unknown sheet "Nowhere"'],
  ])("%s", (formula, code, detail) => {
    expect(errorOf(evalOne(formula))).toEqual({ kind: "error", code, detail });
  });

  test("an error's explanation reads back as what it names, for the page to say", () => {
    const reason = (formula: string) => errorReason(errorOf(evalOne(formula)));
    expect(reason("=SOMME(1,2)")).toEqual({ kind: "unknownFunction", name: "SOMME", english: "SUM" });
    expect(reason("=NOPE(1)")).toEqual({ kind: "unknownFunction", name: "NOPE", english: null });
    expect(reason("=MOYENNE(1,2")).toEqual({ kind: "unclosed", name: "MOYENNE" });
    expect(reason("=(1+2")).toEqual({ kind: "unclosed", name: null });
    expect(reason("=1/0")).toEqual({ kind: "other" });
  });

  test("limits of one formula", () => {
    const long = `=${"1+".repeat(50_000)}1`;
    expect(errorOf(evalOne(long)).detail).toBe("Formula too long: 100001 chars (max 100000)");
    expect(errorOf(evalOne(`=${"(".repeat(600)}1${")".repeat(600)}`)).detail).toBe("Expression nesting too deep (max 512)");
    expect(errorOf(evalOne(`=${"-".repeat(513)}1`)).detail).toBe("Unary nesting too deep (max 512)");
    expect(evalOne(`=${"-".repeat(512)}1`)).toBe(1);
  });

  test("the public parse answers its own short texts", () => {
    const engine = formulaEngine();
    expect(engine.parse("=")).toEqual({ kind: "error", code: "#VALUE!", detail: "Empty" });
    expect(engine.parse(`=${"1".repeat(100_001)}`)).toEqual({ kind: "error", code: "#VALUE!", detail: "Formula too long (max 100000)" });
    expect(engine.parse("=1+2")).toEqual({ type: "binary", op: "+", left: { type: "number", value: 1 }, right: { type: "number", value: 2 } });
  });
});

describe("references", () => {
  const cells = { A1: "1", B1: "2", A2: "3", B2: "4", A10: "5", C3: "x" };
  test.each([
    ["=SUM(A1:B2)", 10],
    ["=SUM(B2:A1)", 10],
    ["=SUM($A$1:B$2)", 10],
    ["=SUM(A:A)", 9],
    ["=SUM(1:2)", 10],
    ["=ROWS(A:A)", 10],
    ["=COLUMNS(1:1)", 3],
    ["=a1+b1", 3],
  ])("%s", (formula, expected) => {
    expect(evalIn(cells, formula)).toBe(expected);
  });

  test("an error in a range stops it; a range beyond the limit fails", () => {
    expect(errorOf(evalIn({ A1: "=1/0", A2: "2" }, "=SUM(A1:A2)")).detail).toBe("Division by zero");
    expect(errorOf(evalIn({}, "=SUM(A1:B600000)")).detail).toBe("Range too large: 1200000 cells (max 1048576)");
  });

  test("sheet references resolve names without regard to case, quoted or not", () => {
    const wb = makeWorkbook({ Main: { A1: "=Data!A1+'Other sheet'!B2+SUM(data!A1:A2)" }, Data: { A1: "10", A2: "5" }, "Other sheet": { B2: "100" } });
    expect(wb.value("s1", "A1")).toBe(125);
    expect(wb.evaluate("s1", "=SUM(Data!A1 : A2)")).toBe(15);
  });
});

describe("texts that differ only in the cells they name", () => {
  // Read in this order by one engine, each text after others of its shape: its tree must be
  // the one the parser gives it alone, or the same failure.
  const texts = [
    "A1*B1", "A2*B2", "a3*b$3", "$A$9*B10",
    "SUM(C$2:C5)", "SUM(C$2:C6)", "SUM(B2:A1)",
    "IF(A5>50,B5-C5,D5)", "IF(X7>50,Y7-Z7,AA7)", "IF(A5>50;B5-C5;D5)",
    "ROUND(E5*$T$1,2)", "ROUND(E6*$T$1,2)", "-A1%^2", "+B2%^2",
    "LOG10(A1)", "LOG10(B7)", "ATAN2(A1, B1)",
    '"A1"&A1', '"A2"&A2', '"say ""B2"""&C3',
    "XFD1+1", "XFE1+1", "A1048576+1", "A1048577+1", "A12345678+1",
    "1E5*A1", "1E5*A2", "1e+2*C3", "1.5+.5*D4", "2.5+0.25*D4", "0.1+3*D4", "1E400*A1", "007+A1", "123456789012345678+A1", "A1 + B1", "A1 (2)",
    "VLOOKUP(7,$M$2:$N$9,2,FALSE)", "VLOOKUP(12,$M$2:$N$9,2,FALSE)", "ROUND(A1,2)%", "ROUND(A1,3)%", "A1:3", "A1:4", "1.2.3+A1",
    "TRUE*A1", "FALSE*A2", "A:A", "1:3", "SUM(A1:B)", "Data!A1+A2", "A1#", "A1.5",
    "A1+", "A2+", "SUM(A1", "SUM(A2", "A1 B1", "A2 B2",
    "ROW(A1)+B1", "ROW(A2)+B2", "ISBLANK(C1)*SUM(D1:E2)", "ISBLANK(C2)*SUM(D2:E3)", "RAND()*A1", "RAND()*A2", "NOSUCH(A1)", "NOSUCH(A2)",
  ];
  test("each gets the tree and the zones the parser gives it", () => {
    const engine = new FormulaEngine();
    const known = (name: string) => engine.lookup(name) !== undefined;
    const ctx = makeWorkbook({ Sheet1: {} }).context("s1");
    const read = (f: () => ParsedFormula): unknown => {
      try {
        return f().root;
      } catch (e) {
        return toErrorValue(e);
      }
    };
    for (const text of [...texts, ...texts]) {
      const alone = read(() => parseFormula(text, null));
      expect(read(() => engine.parseBody(text, ctx)), text).toEqual(alone);
      const cls = classifyCell(`=${text}`) as FormulaClass;
      const root = isError(alone as Value) ? null : (alone as Node);
      expect(engine.valueZones(cls, ctx), text).toEqual(root ? zonesOf(root, known, true) : "all");
      const zones = root ? zonesOf(root, known, false) : "all";
      expect(engine.formulaZones(cls, ctx.sheet, ctx), text).toEqual(zones === "all" ? "all" : resolveZones(zones, ctx.sheet.id, null));
    }
  });

  test("a cell of a known shape computes what its text computes alone", () => {
    // In pairs of one shape: the second cell is computed on the tree kept for the first.
    const formulas = ["A1*B1", "A2*B2", "SUM(C$1:C2)", "SUM(C$1:C3)", "SUM(B3:A1)", "SUM(B4:A2)", "IF(A2>8,B2-C2,D2)", "IF(A3>8,B3-C3,D3)"];
    formulas.push("ROUND(E2/$E$1,1)", "ROUND(E3/$E$1,1)", "ROW(A4)+B4", "ROW(A5)+B5", "ISBLANK(D5)*SUM(D1:E2)", "ISBLANK(D6)*SUM(D2:E3)");
    formulas.push("A3*2", "A3*2.5", "VLOOKUP(9,A1:B6,2,FALSE)", "VLOOKUP(12,A1:B6,2,FALSE)");
    const data: Record<string, string> = {};
    for (let r = 1; r <= 6; r++) ["A", "B", "C", "D", "E"].forEach((col, c) => (data[`${col}${r}`] = String(r * 3 + c * 7)));
    delete data.D6;
    const sheet = { ...data };
    formulas.forEach((f, i) => (sheet[`G${i + 1}`] = `=${f}`));
    const values = makeWorkbook({ Sheet1: sheet }).evaluateSheet("s1");
    const alone = formulas.map((f) => evalIn(data, `=${f}`));
    // The two of a pair differ, so a cell computed with the other's references would show.
    for (let i = 0; i < alone.length; i += 2) expect(alone[i], formulas[i]).not.toEqual(alone[i + 1]);
    expect(formulas.map((_, i) => values.get(cellAddress(`G${i + 1}`)))).toEqual(alone);
  });

  // The engine keeps a key by its hash: another key of the same hash must not pass for it.
  test.each([
    ["A1*B1", "A2*B2", true],
    ["SUM(A1:B2)", "SUM(C3:D4)", true],
    ["A1*B1", "A1+B1", false],
    ["A1*B1", "A1*B1+1", false],
    ["A1", "A1*2", false],
    ["A1*2", "A1*3.5", true],
    ["A1*2", "2*A1", false],
    ["A1+2", "A1+B2", false],
    ['"x"&A1', '"y"&A1', false],
  ])("the key of %s is that of %s: %s", (kept, text, same) => {
    const cells: number[] = [];
    shapeHash(kept, cells);
    const key = keyOf(kept);
    shapeHash(text, cells);
    expect(hasKey(text, key)).toBe(same);
  });
});

describe("shown values", () => {
  test.each([
    ["10 ± 0.5", "=A1*2", "20.0 ± 1.0"],
    ["10 ± 0.5", "=A1+A1", "20.00 ± 0.71"],
    ["10 ± 0", "=A1", "10 ± 0"],
    ["1234.5 ± 123", "=A1", "1230 ± 120"],
    ["0.5 ± 0.096", "=A1", "0.500 ± 0.096"],
    ["0.5 ± 0.0996", "=A1", "0.50 ± 0.10"],
    ["2", "=1/3", "0.333333333333"],
    ["2", "=2^53+2", "9007199254740994"],
    ["2", "=1/0.0000001", "10000000"],
    ["2", "=TRUE", "TRUE"],
    ["2", "=A1*1e300*1e10", "Infinity"],
  ])("%s / %s", (a1, formula, shown) => {
    const wb = makeWorkbook({ S: { A1: a1, B1: formula } });
    expect(wb.shown("s1", "B1")).toBe(shown);
  });

  test("an infinite uncertainty and infinite numbers", () => {
    expect(showValue({ kind: "uncertain", value: 3, uncertainty: Infinity })).toBe("3 ± ∞");
    expect(showValue(-Infinity)).toBe("-Infinity");
  });

  test("DATE counts days from 1970-01-01", () => {
    expect(evalOne("=DATE(1970,1,2)")).toBe(1);
  });
});
