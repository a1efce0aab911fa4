import { describe, expect, it } from "vitest";
import { niceTicks, pieSlices } from "../../../ui/chart/chartGeometry";
import { dashPattern, shapePath } from "./shapePath";
import { contrastText } from "./textStyle";
import { commit, redo, startHistory, undo } from "../editor/history";
import { newDeck } from "../model/layouts";

describe("chart geometry", () => {
  it.each([
    [0, 87, 5, [0, 20, 40, 60, 80, 100]],
    [-3, 12, 3, [-5, 0, 5, 10, 15]],
  ])("niceTicks(%d, %d, %d)", (min, max, count, ticks) => expect(niceTicks(min, max, count).ticks).toEqual(ticks));

  it("runs an axis of zeros from 0 to 1", () => expect(niceTicks(0, 0, 5)).toMatchObject({ min: 0, max: 1 }));

  it("draws a single positive pie value as a full circle in its category's colour", () => {
    const slices = pieSlices({ categories: ["a", "b", "c"], series: [{ name: "s", values: [0, 0, 5] }] }, 100, 100, 50);
    expect(slices).toHaveLength(1);
    expect(slices[0]).toMatchObject({ index: 2, share: 1, path: "M50 100 A50 50 0 1 1 150 100 A50 50 0 1 1 50 100 Z" });
  });
});

describe("shapes and colours", () => {
  it("writes outlines in the shortest form", () => {
    expect(shapePath("triangle", 100, 80)).toBe("M50 0 L100 80 L0 80 Z");
    expect(shapePath("octagon", 10.555, 3)).toBe("M0 0 H10.56 V3 H0 Z");
    expect(dashPattern("dashed", 1.5)).toBe("6 4.5");
  });

  it("picks a readable text colour for a fill", () => {
    expect(contrastText("#ffffff")).toBe("#111827");
    expect(contrastText("#0f766e")).toBe("#ffffff");
  });
});

describe("undo history", () => {
  it("keeps 100 steps and forgets redo after a new change", () => {
    let h = startHistory(newDeck());
    for (let i = 0; i < 101; i++) h = commit(h, newDeck());
    let undone = 0;
    while (h.undo.length) (h = undo(h)), undone++;
    expect(undone).toBe(100);
    h = commit(redo(h), newDeck());
    expect(h.redo).toHaveLength(0);
  });
});
