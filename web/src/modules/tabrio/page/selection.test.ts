import { describe, expect, it } from "vitest";
import { moveSelection, pasteEdits, single, tsvAsTexts } from "./selection";

const bounds = { rows: 10, cols: 5 };

describe("the grid's selection and paste", () => {
  it("moves the active cell inside the sheet and extends the corner with Shift", () => {
    expect(moveSelection(single({ row: 0, col: 0 }), -1, -1, false, bounds)).toEqual(single({ row: 0, col: 0 }));
    expect(moveSelection(single({ row: 2, col: 4 }), 1, 1, true, bounds)).toEqual({ active: { row: 2, col: 4 }, corner: { row: 3, col: 4 } });
  });

  it("shifts copied formulas by the paste offset and cuts what falls outside the sheet", () => {
    const block = { origin: { row: 0, col: 0 }, texts: [["=A1+$B$1", "x", "=C1"]] };
    expect(pasteEdits(block, { row: 1, col: 3 }, bounds, true)).toEqual([
      { row: 1, col: 3, text: "=D2+$B$1" },
      { row: 1, col: 4, text: "x" },
    ]);
    expect(pasteEdits(block, { row: 1, col: 0 }, bounds, false)[0]!.text).toBe("=A1+$B$1");
  });

  it("reads tab-separated text from the clipboard", () => {
    expect(tsvAsTexts("a\tb\r\n1\t2\n")).toEqual([
      ["a", "b"],
      ["1", "2"],
    ]);
  });
});
