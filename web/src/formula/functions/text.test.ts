// Text functions and the regular-expression guards.
import { describe, expect, test } from "vitest";
import { errorOf, evalIn, evalOne } from "../test-support";
import { hasNestedQuantifier } from "./regex";

describe("text functions", () => {
  test.each([
    ['=TRIM("  a \t  b  ")', "a b"],
    ['=PROPER("jean-paul éluard à paris")', "Jean-Paul Éluard À Paris"],
    ['=LEN(REPT("ab";40000))', 64000],
    ['=FIND("b";"abcb";3)', 4],
    ['=SEARCH("B";"abc")', 2],
    ['=SEARCH("*";"a*c")', 2],
    ['=SUBSTITUTE("a-b-c";"-";"/";2)', "a-b/c"],
    ['=REPLACE("abcdef";2;3;"X")', "aXef"],
    ['=MID("Bonjour";4;4)', "jour"],
    ['=LEFT("abc")', "a"],
    ['=RIGHT("abc";5)', "abc"],
    ['=TEXT(7;"000")', "007"],
    ['=TEXT(3.14159;"0.00")', "3.14"],
    ['=TEXT(0.256;"0.0%")', "25.6%"],
    ['=TEXT(0.285;"0%")', "29%"],
    ['=TEXT(2.5;"#,##0")', "2.5"],
    ['=VALUE(" 3,5 ")', 3.5],
    ['=VALUE("10 ± 1")', "err"],
    ["=VALUE(UNCERTAIN(4;1))", 4],
    ['=FIXED(1234567.891;2)', "1,234,567.89"],
    ['=FIXED(-1234.5;0;TRUE)', "-1235"],
    // From 1E+21 on, digits come out whole instead of in exponent form or rescaled.
    ['=FIXED(1E+21;2)', "1,000,000,000,000,000,000,000.00"],
    ['=TEXT(1E+21;"0.00")', "1000000000000000000000.00"],
    ['=TEXT(-1E+21;"000")', "-1000000000000000000000"],
    ['=NUMBERVALUE("1 234,5";",";" ")', 1234.5],
    ['=TEXTJOIN("-";TRUE;"a";"";"b")', "a-b"],
    ['=CONCAT("a";1;TRUE)', "a1TRUE"],
    ['=TEXTBEFORE("nom@site.fr";"@")', "nom"],
    ['=TEXTAFTER("a.b.c";".";-1)', "c"],
    ['=TEXTBEFORE("abc";"-";1;0;1)', "abc"],
    ['=TEXTAFTER("a-b";"-";2;0;1)', ""],
    ['=TEXTAFTER("a-b";"-";-2;0;1)', "a-b"],
    ['=EXACT("abc";"ABC")', false],
    ["=CHAR(65)", "A"],
    ["=UNICHAR(8364)", "€"],
    ['=UNICODE("😀")', 128512],
    ['=CLEAN("a"&CHAR(7)&"b")', "ab"],
    ['=REGEXTEST("Hello";"^h")', false],
    ['=REGEXTEST("Hello";"^h";1)', true],
    ['=REGEXEXTRACT("a1b22c333";"[0-9]+")', "1"],
    ['=REGEXREPLACE("a1b22";"[0-9]";"#")', "a#b##"],
    ['=REGEXREPLACE("a1b22";"[0-9]";"#";2)', "a1b#2"],
    ['=REGEXREPLACE("abab";"a(?=b)";"X")', "XbXb"],
    ['=REGEXREPLACE("a-b";"(?<=-)b";"[$&$`]")', "a-[ba-]"],
  ])("%s", (formula, expected) => {
    const v = evalOne(formula);
    if (expected === "err") expect(errorOf(v).detail).toBe("VALUE cannot parse");
    else expect(v).toBe(expected);
  });

  test("arrays from splitting and extracting", () => {
    expect(evalOne('=TEXTSPLIT("a,b,,c";",")')).toEqual({ kind: "array", rows: 1, cols: 4, values: ["a", "b", "", "c"] });
    expect(evalOne('=TEXTSPLIT("abc";"")')).toBe("abc");
    expect(evalOne('=REGEXEXTRACT("a1b22";"[0-9]+";1)')).toEqual({ kind: "array", rows: 2, cols: 1, values: ["1", "22"] });
    expect(evalOne('=REGEXEXTRACT("2026-03-15";"(\\d+)-(\\d+)";2)')).toEqual({ kind: "array", rows: 1, cols: 2, values: ["2026", "03"] });
  });

  test.each([
    ['=REPT("a";-1)', "#VALUE!", "REPT count >= 0"],
    ['=FIND("z";"abc")', "#VALUE!", "FIND not found"],
    ['=SEARCH("z";"abc")', "#VALUE!", "SEARCH not found"],
    ['=VALUE("abc")', "#VALUE!", "VALUE cannot parse"],
    ["=CHAR(256)", "#VALUE!", "CHAR: code must lie in 1..255"],
    ["=UNICHAR(55296)", "#VALUE!", "UNICHAR: code point out of range"],
    [`=REGEXTEST("a";"${"a".repeat(256)}")`, "#VALUE!", "REGEXTEST: pattern too long (max 255)"],
    ['=REGEXMATCH("aaaa";"(a+)+$")', "#VALUE!", "REGEXMATCH: nested quantifiers are not allowed"],
    ['=REGEXEXTRACT(REPT("a";10001);"a")', "#VALUE!", "REGEXEXTRACT: text too long (max 10000)"],
    [`=REGEXREPLACE(REPT("a";10001);"${"a".repeat(256)}";"")`, "#VALUE!", "REGEXREPLACE: pattern too long (max 255)"],
    ['=REGEXEXTRACT("abc";"[0-9]")', "#N/A", "REGEXEXTRACT: no match"],
    ['=REGEXREPLACE("a";"(";"")', "#VALUE!", "REGEXREPLACE: invalid pattern"],
    ['=TEXTBEFORE("abc";"z")', "#N/A", "TEXTBEFORE: delimiter not found"],
  ])("%s fails", (formula, code, detail) => {
    expect(errorOf(evalIn({}, formula))).toEqual({ kind: "error", code, detail });
  });

  // A range given where one text is expected: a single cell is read as its value, a larger range
  // fails the same way whichever function receives it.
  test.each([
    ["UPPER", " A  B "],
    ["LOWER", " a  b "],
    ["TRIM", "a B"],
    ["PROPER", " A  B "],
    ["LEN", 6],
  ])("%s of a range", (fn, single) => {
    const cells = { A1: " a  B ", A2: "c" };
    expect(evalIn(cells, `=${fn}(A1:A1)`)).toBe(single);
    expect(errorOf(evalIn(cells, `=${fn}(A1:A2)`))).toEqual({ kind: "error", code: "#VALUE!", detail: "Expected text, got range" });
  });

  test.each([
    ["(a+)+", true],
    ["(a*)*", true],
    ["(\\w+\\s?)*", true],
    ["((ab)+c)+", true],
    ["(a|b)+", false],
    ["(?:ab)+", false],
    ["a+b+", false],
    ["[(a+)]+", false],
    ["(a{2,3}){2}", true],
    ["\\(a+\\)+", false],
  ])("nested quantifier in %s: %s", (pattern, nested) => {
    expect(hasNestedQuantifier(pattern)).toBe(nested);
  });
});
