import { describe, expect, it } from "vitest";
import { addressOf } from "./address";
import { fillInTurns } from "./cell-fill";
import { FormulaEngine } from "./engine";
import { Workbook } from "./workbook";

const cells = (n: number) => Array.from({ length: n }, (_, i) => [addressOf(i, i % 3), i % 3 === 2 ? `=A${i + 1}*2` : String(i)] as const);

function* generated(list: readonly (readonly [string, string])[]) {
  yield* list;
}

describe("a sheet read in turns", () => {
  it.each([
    ["an array", (list: readonly (readonly [string, string])[]) => list],
    ["an iterator", generated],
  ])("from %s: pauses between turns, keeps the sheet as it was until handed over, then computes as a plain load", async (_, given) => {
    const list = [...cells(10_000), ["B2", ""] as const, ["A1", "7"] as const];
    const book = new Workbook({ engine: new FormulaEngine() });
    book.setSheets([{ id: "s", name: "s" }]);
    book.loadCells("s", [["A1", "first screen"]]);
    let clock = 0;
    let pauses = 0;
    const fill = await fillInTurns(
      given(list),
      async () => {
        pauses++;
        // Nothing read so far is in the sheet between two turns.
        expect(book.cellText("s", "A1")).toBe("first screen");
        expect(book.evaluateSheet("s").size).toBe(1);
      },
      10,
      () => (clock += 4),
    );
    expect(pauses).toBeGreaterThan(0);
    expect(book.cellText("s", "A1")).toBe("first screen");
    book.loadCells("s", fill);

    const plain = new Workbook({ engine: new FormulaEngine() });
    plain.setSheets([{ id: "s", name: "s" }]);
    plain.loadCells("s", list);
    for (const address of ["A1", "B2", "C3", "C9999", "A10000", "D1"]) expect(book.shown("s", address), address).toBe(plain.shown("s", address));
    expect(book.evaluateSheet("s").size).toBe(plain.evaluateSheet("s").size);
    expect(book.context("s").sheet.extent?.()).toEqual({ rows: 10_000, cols: 3 });
  });

  it("refuses a text that has no cell address, and the sheet keeps what it held", async () => {
    const book = new Workbook({ engine: new FormulaEngine() });
    book.setSheets([{ id: "s", name: "s" }]);
    book.loadCells("s", [["A1", "1"]]);
    await expect(fillInTurns(generated([["A2", "2"], ["2A", "x"]]), async () => {}, 10)).rejects.toThrow("not a cell address: 2A");
    expect(book.cellText("s", "A1")).toBe("1");
    expect(book.cellText("s", "A2")).toBeNull();
  });
});
