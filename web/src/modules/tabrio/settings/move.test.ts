import { describe, expect, it } from "vitest";
import { moveSettings } from "./move";
import type { StructuralChange } from "../references/mapping";

const rowsDelete = (index: number, count: number): StructuralChange => ({ axis: "row", mode: "delete", index, count });
const colsInsert = (index: number, count: number): StructuralChange => ({ axis: "col", mode: "insert", index, count });
const moved = (change: StructuralChange, docs: Record<string, unknown>) => Object.fromEntries(moveSettings(change, new Map(Object.entries(docs)), "s1"));

describe("moving sheet settings", () => {
  it("drops frozen panes whose rows were all deleted", () => {
    expect(moved(rowsDelete(0, 2), { frozen: { rows: 2, cols: 0 } })).toEqual({ frozen: null });
    expect(moved(rowsDelete(1, 5), { frozen: { rows: 3, cols: 1 } })).toEqual({ frozen: { rows: 1, cols: 1 } });
    expect(moved(rowsDelete(4, 1), { frozen: { rows: 3, cols: 0 } })).toEqual({ frozen: { rows: 3, cols: 0 } });
  });

  it("moves cell-keyed maps and drops keys in the deleted band", () => {
    expect(moved(rowsDelete(2, 1), { comments: { "2,0": "gone", "5,1": "moves", "0,0": "stays" }, borders: { "2,3": true } })).toEqual({
      comments: { "4,1": "moves", "0,0": "stays" },
      borders: null,
    });
  });

  it("shrinks merges and drops those reduced to one cell", () => {
    expect(
      moved(rowsDelete(1, 1), {
        merges: [
          { r1: 0, r2: 2, c1: 0, c2: 1 },
          { r1: 1, r2: 2, c1: 3, c2: 3 },
        ],
      }),
    ).toEqual({ merges: [{ r1: 0, r2: 1, c1: 0, c2: 1 }] });
  });

  it("removes a filter whose header row was deleted and moves column conditions", () => {
    expect(moved(rowsDelete(3, 1), { filter: { range: { r1: 3, r2: 9, c1: 0, c2: 2 }, columns: {} } })).toEqual({ filter: null });
    expect(moved(colsInsert(0, 2), { filter: { range: { r1: 0, r2: 9, c1: 0, c2: 2 }, columns: { "1": { excluded: ["x"] } } } })).toEqual({
      filter: { range: { r1: 0, r2: 9, c1: 2, c2: 4 }, columns: { "3": { excluded: ["x"] } } },
    });
  });

  it("moves a chart's anchor, source range and series columns", () => {
    const chart = {
      id: "c",
      anchor: { row: 0, col: 3, dx: 5, dy: 5 },
      config: { source: { sheetId: "s1", range: "A1:D10" }, xAxisColumn: "A", series: [{ column: "C" }] },
    };
    expect(moved(colsInsert(1, 2), { charts: [chart] }).charts).toEqual([
      { ...chart, anchor: { row: 0, col: 5, dx: 5, dy: 5 }, config: { source: { sheetId: "s1", range: "A1:F10" }, xAxisColumn: "A", series: [{ column: "E" }] } },
    ]);
    const deleted = moved(rowsDelete(0, 3), { charts: [{ ...chart, anchor: { row: 1, col: 0, dx: 5, dy: 7 } }] }).charts as { anchor: unknown; config: { source: { range: string } } }[];
    expect(deleted[0]!.anchor).toEqual({ row: 0, col: 0, dx: 5, dy: 0 });
    expect(deleted[0]!.config.source.range).toBe("A1:D7");
  });
});
