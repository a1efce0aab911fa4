import { describe, expect, it } from "vitest";
import { pivotTable } from "./pivot";

const table = [
  ["Ville", "Mois", "Ventes"],
  ["Lyon", "Jan", 10],
  ["Paris", "Jan", 5],
  ["Lyon", "Fév", 7],
  ["Lyon", "Jan", 3],
  ["Nice", "Fév", "n/a"],
];
const base = { cols: [], filters: [], excluded: {}, grandTotalRow: true, grandTotalCol: true };

describe("pivot tables", () => {
  it.each([
    ["sum", 20],
    ["count", 3],
    ["average", 20 / 3],
    ["min", 3],
    ["max", 10],
  ] as const)("aggregates a row field with %s", (agg, lyon) => {
    const p = pivotTable(table, { ...base, rows: ["Ville"], values: [{ field: "Ventes", agg }] });
    expect(p.rowKeys).toEqual(["Lyon", "Nice", "Paris"]);
    expect(p.cells.get("Lyon\u0000")).toBeCloseTo(lyon);
  });

  it("crosses rows and columns with totals, and leaves out excluded lines", () => {
    const p = pivotTable(table, { ...base, rows: ["Ville"], cols: ["Mois"], values: ["Ventes"], filters: ["Ville"], excluded: { Ville: ["Paris"] } });
    expect(p.rowKeys).toEqual(["Lyon", "Nice"]);
    expect(p.colKeys).toEqual(["Fév", "Jan"]);
    expect(p.cells.get("Lyon\u0000Jan")).toBe(13);
    expect(p.cells.get("\u0000Fév")).toBe(7);
    expect(p.cells.get("\u0000")).toBe(20);
  });

  it("ignores fields that the header does not name", () => {
    const p = pivotTable(table, { ...base, rows: ["Pays", 4], values: [{ field: "Prix" }] });
    expect(p.value).toBeNull();
    expect(p.rowKeys).toEqual([""]);
  });
});
