import { describe, expect, it } from "vitest";
import { fillEdits, moveEdits } from "./blockMove";

const sheet = (id: string, name: string, cells: Record<string, string>) => ({ id, name, texts: new Map(Object.entries(cells)) });
const bounds = { rows: 1000, cols: 26 };

describe("moving a block", () => {
  it("moves the cells, shifts moved formulas and makes formulas that read the block follow it", () => {
    const one = sheet("s1", "Feuille 1", { A1: "1", A2: "2", B1: "=SUM(A1:A2)", C1: "=$A$1*2", C2: "=A1:A3" });
    const two = sheet("s2", "Autre", { A1: "='Feuille 1'!A2", B1: "=A2" });
    const edits = moveEdits([one, two], "s1", { r1: 0, r2: 1, c1: 0, c2: 0 }, { row: 4, col: 3 }, bounds);
    const at = (sheetId: string, row: number, col: number) => edits.find((e) => e.sheetId === sheetId && e.row === row && e.col === col)?.text;
    expect(at("s1", 0, 0)).toBe("");
    expect(at("s1", 4, 3)).toBe("1");
    expect(at("s1", 5, 3)).toBe("2");
    expect(at("s1", 0, 1)).toBe("=SUM(D5:D6)");
    expect(at("s1", 0, 2)).toBe("=$D$5*2");
    expect(at("s1", 1, 2)).toBeUndefined();
    expect(at("s2", 0, 0)).toBe("='Feuille 1'!D6");
    expect(at("s2", 0, 1)).toBeUndefined();
  });

  it("shifts a moved formula's relative references and clears what the block covered", () => {
    const one = sheet("s1", "F", { A1: "=B1", B1: "5", C3: "old" });
    const edits = moveEdits([one], "s1", { r1: 0, r2: 0, c1: 0, c2: 0 }, { row: 2, col: 2 }, bounds);
    expect(edits).toContainEqual({ sheetId: "s1", row: 2, col: 2, text: "=D3" });
    expect(edits).toContainEqual({ sheetId: "s1", row: 0, col: 0, text: "" });
  });
});

describe("filling", () => {
  it.each([
    ["down", { r1: 0, r2: 0, c1: 0, c2: 1 }, { r1: 0, r2: 2, c1: 0, c2: 1 }, [[1, 0, "=B2*2"], [1, 1, "x"], [2, 0, "=B3*2"], [2, 1, "x"]]],
    ["right", { r1: 0, r2: 0, c1: 0, c2: 0 }, { r1: 0, r2: 0, c1: 0, c2: 2 }, [[0, 1, "=C1*2"], [0, 2, "=D1*2"]]],
    ["down with a repeated pattern", { r1: 0, r2: 1, c1: 1, c2: 1 }, { r1: 0, r2: 3, c1: 1, c2: 1 }, [[2, 1, "x"], [3, 1, "y"]]],
  ] as const)("%s", (_, source, target, expected) => {
    const texts = new Map([["A1", "=B1*2"], ["B1", "x"], ["B2", "y"]]);
    expect(fillEdits(texts, source, target).map((e) => [e.row, e.col, e.text])).toEqual(expected);
  });
});
