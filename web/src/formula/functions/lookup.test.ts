// Lookup, reference and array functions.
import { describe, expect, test } from "vitest";
import { errorOf, evalIn, makeWorkbook } from "../test-support";

const TABLE = { A1: "ABC", B1: "1", A2: "abc", B2: "2", A3: "x", B3: "3", D1: "1", D2: "3", D3: "5", D4: "7" };

describe("lookup functions", () => {
  test.each([
    ['=VLOOKUP("abc";A1:B3;2)', 1],
    ['=VLOOKUP("abc";A1:B3;2;FALSE)', 2],
    ['=HLOOKUP(3;D1:D4;1;FALSE)', "err"],
    ["=MATCH(5;D1:D4;0)", 3],
    ["=MATCH(6;D1:D4)", 3],
    ["=MATCH(6;D1:D4;1)", 3],
    ["=MATCH(100;D1:D4)", 4],
    ['=MATCH("X";A1:A3;0)', 3],
    ['=XLOOKUP("x";A1:A3;B1:B3)', 3],
    ['=XLOOKUP("zz";A1:A3;B1:B3;"none")', "none"],
    ["=INDEX(A1:B3;2;2)", 2],
    ["=INDEX(D1:D4;3)", 5],
    ["=INDEX(A1:B1;2)", 1],
    ["=CHOOSE(2;\"a\";\"b\")", "b"],
    ['=INDIRECT("B3")', 3],
    ["=OFFSET(A1;2;1)", 3],
    ["=ROW(B7)", 7],
    ["=COLUMN(C1:D4)", 3],
    ["=ROWS(A1:B3)", 3],
    ["=COLUMNS(A1:B3)", 2],
    ["=ADDRESS(2;3)", "$C$2"],
    ["=ADDRESS(2;3;4)", "C2"],
    ['=ADDRESS(2;3;1;TRUE;"My sheet")', "'My sheet'!$C$2"],
    ["=ADDRESS(2;3;2;FALSE)", "R2C[3]"],
  ])("%s", (formula, expected) => {
    const v = evalIn(TABLE, formula);
    if (expected === "err") expect(errorOf(v).detail).toBe("HLOOKUP no match");
    else expect(v).toBe(expected);
  });

  test.each([
    ["=MATCH(5;D1:D4;-1)", "#VALUE!", "MATCH matchType -1 not supported"],
    ["=MATCH(0;D1:D4)", "#N/A", "MATCH no match"],
    ['=VLOOKUP("abc";A1:B3;3)', "#REF!", "VLOOKUP col > width"],
    ['=VLOOKUP("q";A1:B3;2;FALSE)', "#N/A", "VLOOKUP no match"],
    ['=XLOOKUP("q";A1:A3;B1:B3)', "#N/A", "XLOOKUP no match"],
    ["=INDEX(A1:B3;4;1)", "#REF!", "INDEX out of range"],
    ['=INDIRECT("b3")', "#REF!", "INDIRECT invalid"],
    ['=INDIRECT("Sheet1!B3")', "#REF!", "INDIRECT invalid"],
    ["=ROW()", "#VALUE!", "ROW needs a cell"],
  ])("%s fails", (formula, code, detail) => {
    expect(errorOf(evalIn(TABLE, formula))).toEqual({ kind: "error", code, detail });
  });

  test("ROW and COLUMN without argument read the cell being evaluated", () => {
    const wb = makeWorkbook({ S: { C7: "=ROW()*100+COLUMN()" } });
    expect(wb.value("s1", "C7")).toBe(703);
  });
});

describe("approximate lookups in a sorted first column or row", () => {
  const SORTED = {
    ...{ D1: "1", D2: "3", D3: "5", D4: "7", E1: "one", E2: "three", E3: "five", E4: "seven" },
    ...{ G1: "1", H1: "3", I1: "5", J1: "7", G2: "a", H2: "b", I2: "c", J2: "d" },
    ...{ K1: "apple", K2: "banana", K3: "cherry", L1: "1", L2: "2", L3: "3" },
  };
  // The key below the value when none equals it; an equal key first; "#N/A" only when every key is greater or the match is exact.
  test.each([
    ["=VLOOKUP(4;D1:E4;2)", "three"],
    ["=VLOOKUP(4;D1:E4;2;TRUE)", "three"],
    ["=VLOOKUP(100;D1:E4;2)", "seven"],
    ["=VLOOKUP(5;D1:E4;2)", "five"],
    ['=VLOOKUP("blue";K1:L3;2)', 2],
    ["=VLOOKUP(0;D1:E4;2)", "#N/A VLOOKUP no match"],
    ["=VLOOKUP(4;D1:E4;2;FALSE)", "#N/A VLOOKUP no match"],
    ["=HLOOKUP(4;G1:J2;2)", "b"],
    ["=HLOOKUP(8;G1:J2;2;TRUE)", "d"],
    ["=HLOOKUP(0;G1:J2;2)", "#N/A HLOOKUP no match"],
    ["=HLOOKUP(4;G1:J2;2;FALSE)", "#N/A HLOOKUP no match"],
    ["=MATCH(4;D1:D4;1)", 2],
    ["=MATCH(0;D1:D4;1)", "#N/A MATCH no match"],
  ])("%s", (formula, expected) => {
    const v = evalIn(SORTED, formula);
    if (typeof expected === "string" && expected.startsWith("#")) {
      const e = errorOf(v);
      expect(`${e.code} ${e.detail}`).toBe(expected);
    } else expect(v).toBe(expected);
  });
});

const m = (rows: number, cols: number, values: unknown[]) => ({ kind: "array", rows, cols, values });

describe("array functions", () => {
  const DATA = { A1: "b", B1: "2", A2: "A", B2: "10", A3: "c", B3: "", A4: "a", B4: "TRUE", C1: "9", C2: "é", C3: "e", C4: "" };
  test.each([
    ["=SEQUENCE(2;3;10;-1)", m(2, 3, [10, 9, 8, 7, 6, 5])],
    ["=TRANSPOSE(A1:B2)", m(2, 2, ["b", "A", 2, 10])],
    ["=TAKE(A1:B4;-1)", m(1, 2, ["a", true])],
    ["=TAKE(A1:B4;2;1)", m(2, 1, ["b", "A"])],
    ["=DROP(A1:B4;3)", m(1, 2, ["a", true])],
    ["=CHOOSECOLS(A1:B2;-1)", m(2, 1, [2, 10])],
    ["=CHOOSEROWS(A1:B4;4;1)", m(2, 2, ["a", true, "b", 2])],
    ["=TOCOL(A1:B2)", m(4, 1, ["b", 2, "A", 10])],
    ["=TOROW(A1:B2;0;TRUE)", m(1, 4, ["b", "A", 2, 10])],
    ["=VSTACK(A1:B1;C1)", m(2, 2, ["b", 2, 9, null])],
    ["=HSTACK(A1:A2;C1)", m(2, 2, ["b", 9, "A", null])],
    ["=SORT(B1:B4)", m(4, 1, [2, 10, true, null])],
    ["=SORT(B1:B4;1;-1)", m(4, 1, [true, 10, 2, null])],
    ["=SORT(B1:B4;1;2)", m(4, 1, [2, 10, true, null])],
    ["=SORT(B1:B4;1;0)", m(4, 1, [2, 10, true, null])],
    ["=SORT(A1:A4)", m(4, 1, ["A", "a", "b", "c"])],
    ["=SORT(C2:C4)", m(3, 1, ["e", "é", null])],
    ["=SORTBY(A1:A3;B1:B3;-1)", m(3, 1, ["A", "b", "c"])],
    ["=UNIQUE(A1:A4)", m(3, 1, ["b", "A", "c"])],
    ["=UNIQUE(A1:A4;FALSE;TRUE)", m(2, 1, ["b", "c"])],
    ["=FILTER(A1:B4;B1:B4=2)", m(1, 2, ["b", 2])],
    ['=FILTER(A1:A4;B1:B4=99;"none")', "none"],
  ])("%s", (formula, expected) => {
    expect(evalIn(DATA, formula)).toEqual(expected);
  });

  test.each([
    ["=TAKE(A1:B4;0)", "#VALUE!", "TAKE needs a non-zero count"],
    ["=DROP(A1:B4;4)", "#VALUE!", "Empty array"],
    ["=SEQUENCE(0)", "#VALUE!", "Empty array"],
    ["=SEQUENCE(1048577)", "#VALUE!", "Array too large"],
    ["=SORTBY(A1:A3;B1:B3;2)", "#VALUE!", "SORTBY: order must be 1 or -1"],
    ["=FILTER(A1:A4;B1:B4=99)", "#N/A", "FILTER no rows"],
    ['=UNIQUE(VSTACK("a";"A");FALSE;TRUE)', "#N/A", "UNIQUE no value"],
  ])("%s fails", (formula, code, detail) => {
    expect(errorOf(evalIn(DATA, formula))).toEqual({ kind: "error", code, detail });
  });
});

describe("lookups in a large table read again", () => {
  // A table long enough to be indexed, with repeated keys, blanks, case variants, booleans,
  // numbers, numeric texts and uncertain numbers: the second lookup (through the index) must
  // answer what the first one (a scan from the top) answered.
  const table: Record<string, string> = {};
  const keys = ["abc", "ABC", "3", "", "TRUE", "FALSE", "0", "2 ± 0.5", "x", "2", "-0"];
  for (let r = 1; r <= 120; r++) {
    const key = keys[(r * 7) % keys.length]!;
    if (key !== "") table[`A${r}`] = r % 13 === 0 ? String(r % 5) : key;
    table[`B${r}`] = String(r);
  }
  const needles = ['"abc"', '"Abc"', "3", '"3"', "TRUE", "FALSE", "0", '""', "Z1", "2", '"2"', "4", '"nothing"'];
  const lookups = (n: string) => [
    `=VLOOKUP(${n};$A$1:$B$120;2;FALSE)`,
    `=VLOOKUP(${n};$A$1:$B$120;2)`,
    `=MATCH(${n};$A$1:$A$120;0)`,
    `=XLOOKUP(${n};$A$1:$A$120;$B$1:$B$120;"none")`,
  ];
  test.each(needles.flatMap((n) => lookups(n)))("%s", (formula) => {
    const wb = makeWorkbook({ S: { ...table, C1: formula, C2: formula } });
    const scanned = wb.value("s1", "C1");
    expect(wb.value("s1", "C2")).toEqual(scanned);
  });
});
