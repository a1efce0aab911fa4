import { describe, expect, it } from "vitest";
import { formatValue, mayOverflow } from "./cellFormat";
import { Axis } from "./axis";
import { brokenRule, condLook, filteredRows, passesFilter, prepareRules } from "./sheetRules";
import type { CondRule, ValidationRule } from "../settings/documents";

const plain = (s: string) => s.replace(/[\u00a0\u202f]/g, " ");

describe("number formats", () => {
  it.each([
    [0.668571428, "percent", null, "fr", "66,9 %"],
    [0.5, "percent", { decimals: 0 }, "en", "50%"],
    [1234.5, "currency", null, "fr", "1 234,50 €"],
    [1234.5, "currency", { currency: "USD", decimals: 0 }, "en", "$1,235"],
    [1234.5, "number", { thousands: false }, "fr", "1234,50"],
    [1234.5, null, { currency: "CHF" }, "fr", "1 234,50 CHF"],
    [2.345, "general", { decimals: 1 }, "fr", "2,3"],
    [2.345, "general", null, "fr", "2.345"],
    [19723, "date", { date: "iso" }, "fr", "2024-01-01"],
    [19723, "date", null, "fr", "01/01/2024"],
    ["text", "currency", null, "fr", "text"],
  ] as const)("%s as %s with %j (%s) reads %s", (value, format, style, language, expected) => {
    expect(plain(formatValue(value, format, style, language))).toBe(expected);
  });
});

describe("cells that must clip their text", () => {
  // 14 px text in a cell of the default width, less its padding.
  it.each([
    ["a number of five digits", "12345", false],
    ["a grouped amount with its currency", "1\u202f234 €", false],
    ["a long number", "1 234 567,89", true],
    ["a short word", "Nom", false],
    ["a word of wide letters", "WWWWW", true],
    ["a text outside Latin letters, whose width is not bounded", "日本", true],
    ["nothing", "", false],
  ])("%s: %j", (_, text, clips) => {
    expect(mayOverflow(text, 14, 92)).toBe(clips);
  });
});

describe("axis positions", () => {
  const axis = new Axis(1_000_000, 24, new Map([[2, 0], [5, 100]]));
  it.each([
    [0, 0],
    [2, 48],
    [3, 48],
    [5, 96],
    [6, 196],
  ])("index %i starts at %i", (i, px) => expect(axis.offset(i)).toBe(px));
  it("finds the visible index under a position and the total length", () => {
    expect(axis.indexAt(47)).toBe(1);
    expect(axis.indexAt(48)).toBe(3);
    expect(axis.indexAt(150)).toBe(5);
    expect(axis.total).toBe(1_000_000 * 24 - 24 + 76);
  });
});

describe("conditional formats", () => {
  const values = [10, 20, 30, "Attention"];
  const at = (r: number) => values[r] ?? null;
  const range = { r1: 0, r2: 3, c1: 0, c2: 0 };
  it.each<[string, CondRule, number, object | null]>([
    ["a threshold met", { id: "a", range, op: "gt", threshold: 15, bgColor: "FF0000" }, 1, { background: "#FF0000" }],
    ["a threshold missed", { id: "a", range, op: "gt", threshold: 15, bgColor: "FF0000" }, 0, null],
    ["a text equal without case", { id: "a", range, op: "eq", threshold: "attention", fgColor: "7F6000" }, 3, { color: "#7F6000" }],
    ["between", { id: "a", range, op: "between", threshold: "25", threshold2: 35, bgColor: "00FF00" }, 2, { background: "#00FF00" }],
    ["the low end of a colour scale", { id: "a", range, op: "color_scale", scaleMin: "FFFFFF", scaleMax: "000000" }, 0, { background: "#ffffff" }],
    ["the middle of a colour scale", { id: "a", range, op: "color_scale", scaleMin: "FFFFFF", scaleMax: "000000" }, 1, { background: "#808080" }],
    ["a data bar", { id: "a", range, op: "data_bar", barColor: "70AD47" }, 1, { bar: { fraction: 20 / 30, color: "#70AD47" } }],
  ])("%s", (_, rule, row, expected) => {
    const prepared = prepareRules([rule], (r) => at(r), { rows: 4, cols: 1 });
    expect(condLook(prepared, row, 0, at(row))).toEqual(expected);
  });
});

describe("filters and validation", () => {
  it.each([
    [{ condition: { op: "contains", value: "ar" } }, "Marie", true],
    [{ condition: { op: "gt", value: "10" } }, "9", false],
    [{ condition: { op: "between", value: "1", value2: "5" } }, "3", true],
    [{ condition: { op: "notEmpty" } }, " ", false],
    [{ excluded: ["Paris"] }, "Paris", false],
  ] as const)("%j on %s passes: %s", (column, text, ok) => expect(passesFilter(column, text)).toBe(ok));

  it("hides the rows under the header whose cells fail a column's condition", () => {
    const grid = [["Ville"], ["Paris"], ["Lyon"], ["Paris"]];
    const hidden = filteredRows({ range: { r1: 0, r2: 3, c1: 0, c2: 0 }, columns: { "0": { condition: { op: "equals", value: "paris" } } } }, (r, c) => grid[r]?.[c] ?? null, { rows: 4, cols: 1 });
    expect([...hidden]).toEqual([2]);
  });

  const range = { r1: 0, r2: 9, c1: 0, c2: 0 };
  it.each<[ValidationRule, string, boolean]>([
    [{ id: "l", range, type: "list", mode: "reject", values: ["Oui", "Non"] }, "oui", true],
    [{ id: "l", range, type: "list", mode: "reject", values: ["Oui", "Non"] }, "Peut-être", false],
    [{ id: "n", range, type: "number", mode: "warn", min: 0, max: 1 }, "0,5", true],
    [{ id: "n", range, type: "number", mode: "warn", min: 0, max: 1 }, "2", false],
    [{ id: "n", range, type: "number", mode: "warn" }, "abc", false],
    [{ id: "t", range, type: "textLength", mode: "reject", max: 3 }, "abcd", false],
    [{ id: "d", range, type: "date", mode: "reject", min: 19723 }, "2023-12-31", false],
    [{ id: "n", range, type: "number", mode: "reject", min: 5 }, "", true],
  ])("%j takes %s: %s", (rule, text, ok) => expect(brokenRule([rule], 1, 0, text) === null).toBe(ok));
});
