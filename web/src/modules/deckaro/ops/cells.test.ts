import { describe, expect, it } from "vitest";
import { cellStep, editedCells, type CellAt, type CellStep } from "./cells";

describe("moving between cells", () => {
  const cases: [string, CellAt, CellStep, CellAt | null][] = [
    ["Tab goes right", { row: 0, col: 0 }, "next", { row: 0, col: 1 }],
    ["Tab at a row's end wraps to the next row", { row: 0, col: 2 }, "next", { row: 1, col: 0 }],
    ["Tab on the last cell stays", { row: 1, col: 2 }, "next", null],
    ["Shift+Tab at a row's start goes to the previous row's end", { row: 1, col: 0 }, "previous", { row: 0, col: 2 }],
    ["Shift+Tab on the first cell stays", { row: 0, col: 0 }, "previous", null],
    ["Enter goes down the same column", { row: 0, col: 1 }, "below", { row: 1, col: 1 }],
    ["Enter on the last row stays", { row: 1, col: 1 }, "below", null],
  ];
  it.each(cases)("%s", (_name, at, step, expected) => {
    expect(cellStep(2, 3, at, step)).toEqual(expected);
  });

  it("walks a single column with Tab", () => {
    expect(cellStep(3, 1, { row: 0, col: 0 }, "next")).toEqual({ row: 1, col: 0 });
  });
});

describe("cells handed back by the grid", () => {
  const stored = [["zone", "ventes"], ["nord", "40"]];
  const cases: [string, string[][], string[][] | null][] = [
    ["untouched cells are no change", [["zone", "ventes"], ["nord", "40"]], null],
    ["a text area's final line break is no change", [["zone\n", "ventes"], ["nord", "40\n"]], null],
    ["only one final line break is dropped", [["zone\n\n", "ventes"], ["nord", "40"]], [["zone\n", "ventes"], ["nord", "40"]]],
    ["line breaks inside a cell are kept, Windows ends unified", [["zone\r\nest", "ventes"], ["nord", "40"]], [["zone\nest", "ventes"], ["nord", "40"]]],
    ["an edited cell is the change", [["zone", "ventes"], ["sud", "40"]], [["zone", "ventes"], ["sud", "40"]]],
    ["overlong texts are cut to 2000 characters", [["x".repeat(2100), "ventes"], ["nord", "40"]], [["x".repeat(2000), "ventes"], ["nord", "40"]]],
  ];
  it.each(cases)("%s", (_name, typed, expected) => {
    expect(editedCells(stored, typed)).toEqual(expected);
  });
});
