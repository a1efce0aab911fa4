import { describe, expect, it } from "vitest";
import { Axis } from "./axis";
import { chartFor, placeNewChart, toggleCheckboxes, toggleMerge, withBorders, withComment, withIndexes } from "./sheetActions";
import { stepFrom } from "./WorkbookView";

const r = (r1: number, r2: number, c1: number, c2: number) => ({ r1, r2, c1, c2 });

describe("sheet commands on documents", () => {
  it.each([
    ["all", { "0,0": { top: true, bottom: true, left: true, right: true }, "1,1": { top: true, bottom: true, left: true, right: true } }],
    ["outline", { "0,0": { top: true, left: true }, "0,1": { top: true, right: true }, "1,0": { bottom: true, left: true }, "1,1": { bottom: true, right: true } }],
    ["bottom", { "1,0": { bottom: true }, "1,1": { bottom: true } }],
  ] as const)("borders %s of a 2×2 block", (mode, expected) => {
    const doc = withBorders(null, r(0, 1, 0, 1), mode);
    for (const [key, sides] of Object.entries(expected)) expect(doc[key]).toEqual(sides);
  });

  it("takes borders off with none and keeps other cells", () => {
    expect(withBorders({ "0,0": { top: true }, "5,5": { left: true } }, r(0, 1, 0, 1), "none")).toEqual({ "5,5": { left: true } });
  });

  it.each([
    ["merges a block", [], r(0, 1, 0, 2), [r(0, 1, 0, 2)]],
    ["splits the merge the block touches", [r(0, 1, 0, 2), r(5, 6, 0, 0)], r(1, 1, 1, 1), [r(5, 6, 0, 0)]],
    ["does not merge one cell", [], r(3, 3, 3, 3), []],
  ])("merge %s", (_, merges, rect, expected) => expect(toggleMerge(merges, rect)).toEqual(expected));

  it("puts check boxes on a block, and takes them off when all are there", () => {
    const on = toggleCheckboxes({ "0,0": true }, r(0, 1, 0, 0));
    expect(on).toEqual({ "0,0": true, "1,0": true });
    expect(toggleCheckboxes(on, r(0, 1, 0, 0))).toEqual({});
  });

  it("trims a comment, cuts it to 1,000 characters and takes a blank one off", () => {
    expect(withComment(null, "0,0", "  note  ")).toEqual({ "0,0": "note" });
    expect(withComment(null, "0,0", "x".repeat(1200))["0,0"]).toHaveLength(1000);
    expect(withComment(null, "0,0", `${" ".repeat(20)}${"x".repeat(1000)}`)["0,0"]).toBe("x".repeat(1000));
    expect(withComment({ "0,0": "note" }, "0,0", "   ")).toEqual({});
  });

  it("hides and shows a band of indexes", () => {
    expect(withIndexes({ "9": true }, 2, 3, true)).toEqual({ "9": true, "2": true, "3": true });
    expect(withIndexes({ "2": true, "9": true }, 0, 5, false)).toEqual({ "9": true });
  });

  it("makes a chart of a range: categories from its first column, series from the others", () => {
    const chart = chartFor("s1", r(0, 3, 0, 2), "bar", " Ventes ", ["Mois", "Prévu", ""]);
    expect(chart.config).toEqual({
      type: "bar",
      source: { sheetId: "s1", range: "A1:C4", hasHeaderRow: true },
      xAxisColumn: "A",
      series: [
        { column: "B", label: "Prévu" },
        { column: "C", label: "C" },
      ],
      title: "Ventes",
      showLegend: true,
      showGrid: true,
      colorScheme: "default",
    });
    expect(chart.anchor).toEqual({ row: 0, col: 4, dx: 0, dy: 0 });
  });
});

describe("Tab and Enter", () => {
  it("returns under the cell where a run of Tabs began", () => {
    let run = stepFrom({ row: 2, col: 1 }, "Tab", false, null);
    expect(run).toEqual({ to: { dr: 0, dc: 1 }, runStart: { row: 2, col: 1 } });
    run = stepFrom({ row: 2, col: 2 }, "Tab", false, run.runStart);
    expect(run.runStart).toEqual({ row: 2, col: 1 });
    expect(stepFrom({ row: 2, col: 3 }, "Enter", false, run.runStart)).toEqual({ to: { dr: 1, dc: -2 }, runStart: null });
    expect(stepFrom({ row: 2, col: 3 }, "Enter", true, run.runStart)).toEqual({ to: { dr: -1, dc: 0 }, runStart: null });
  });
});

describe("where a new chart goes", () => {
  const rows = new Axis(1000, 24, new Map());
  const cols = new Axis(100, 100, new Map());
  const CHART = { w: 480, h: 300 };
  const view = { x: 0, y: 0, w: 1100, h: 800 };
  /** Filled cells as rectangles [r1, r2, c1, c2]. */
  const sheet = (filled: number[][], charts: { x: number; y: number; w: number; h: number }[] = []) => ({
    rows,
    cols,
    charts,
    filled: (row: number, col: number) => filled.some(([r1, r2, c1, c2]) => row >= r1! && row <= r2! && col >= c1! && col <= c2!),
  });
  const covered = (at: { row: number; col: number }, s: ReturnType<typeof sheet>) => {
    const box = { x: cols.offset(at.col), y: rows.offset(at.row), w: CHART.w, h: CHART.h };
    for (let row = at.row; rows.offset(row) < box.y + box.h; row++) for (let col = at.col; cols.offset(col) < box.x + box.w; col++) if (s.filled(row, col)) return true;
    return s.charts.some((c) => c.x < box.x + box.w && box.x < c.x + c.w && c.y < box.y + box.h && box.y < c.y + c.h);
  };
  const data = [0, 4, 0, 1]; // A1:B5, the chart's source

  it("keeps the place beside the data when it is free", () => {
    expect(placeNewChart(CHART, { row: 0, col: 3 }, view, sheet([data]))).toEqual({ row: 0, col: 3 });
  });

  it.each([
    ["a table beside the data", [data, [0, 7, 3, 7]], []],
    ["another chart beside the data", [data], [{ x: 300, y: 0, w: 480, h: 300 }]],
  ])("moves off %s to a free place in view", (_, filled, charts) => {
    const s = sheet(filled, charts);
    const at = placeNewChart(CHART, { row: 0, col: 3 }, view, s);
    expect(covered(at, s)).toBe(false);
    expect(cols.offset(at.col) + CHART.w).toBeLessThanOrEqual(view.x + view.w);
    expect(rows.offset(at.row) + CHART.h).toBeLessThanOrEqual(view.y + view.h);
  });

  it("falls back to the place beside the data when the view holds no free place", () => {
    expect(placeNewChart(CHART, { row: 0, col: 3 }, view, sheet([[0, 40, 0, 12]]))).toEqual({ row: 0, col: 3 });
  });

  it("looks only at the part of the sheet in view", () => {
    const scrolled = { x: 0, y: 2400, w: 1100, h: 600 };
    const at = placeNewChart(CHART, { row: 0, col: 3 }, scrolled, sheet([data]));
    expect(rows.offset(at.row)).toBeGreaterThanOrEqual(2400);
  });
});
