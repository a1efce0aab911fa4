import { describe, expect, it } from "vitest";
import { Workbook } from "../../../formula";
import { type ScenarioDoc, scenarioFromSheet, scenarioOutputs } from "./scenarios";

describe("what-if scenarios", () => {
  it("computes each scenario's outputs and leaves the sheet as it was", () => {
    const book = new Workbook();
    book.setSheets([{ id: "s", name: "S" }]);
    book.loadCells("s", [["B1", "100"], ["B2", "2"], ["C1", "=B1*B2"]]);
    const doc: ScenarioDoc = { inputs: ["B1", "B2"], outputs: ["C1"], scenarios: [{ id: "a", name: "A", values: { B1: 10 } }, { id: "b", name: "B", values: { B1: 1, B2: 5 } }] };
    expect(scenarioOutputs(book, "s", doc)).toEqual(new Map([["a", [20]], ["b", [5]]]));
    expect(book.value("s", "C1")).toBe(200);
    expect(book.cellText("s", "B1")).toBe("100");
    expect(scenarioFromSheet(book, "s", ["B1", "B2", "D9"], "c", "C")).toEqual({ id: "c", name: "C", values: { B1: 100, B2: 2 } });
  });
});
