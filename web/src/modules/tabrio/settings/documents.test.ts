import { describe, expect, it } from "vitest";
import { readDocument } from "./documents";

describe("reading settings documents", () => {
  it.each([
    ["borders", { "0,0": { top: { style: "thin" } } }, { "0,0": { top: true } }],
    ["borders", { "0,0": { top: { style: "dotted" } } }, null],
    ["borders", { "0,0": { left: { style: "thick", color: "#AABBCC" } }, bad: { top: true } }, { "0,0": { left: { style: "thick", color: "#aabbcc" } } }],
    ["text_styles", { "0,0": { size: 12 }, "0,1": { size: 40 }, "0,2": { size: 14, wrap: true } }, { "0,2": { wrap: true, size: 14 } }],
    ["frozen", { rows: 50, cols: 2 }, { rows: 20, cols: 2 }],
    ["frozen", { rows: 0, cols: -1 }, null],
    [
      "merges",
      [
        { r1: 0, r2: 1, c1: 0, c2: 1 },
        { r1: 1, r2: 2, c1: 1, c2: 2 },
        { r1: 5, r2: 5, c1: 5, c2: 5 },
      ],
      [{ r1: 0, r2: 1, c1: 0, c2: 1 }],
    ],
    ["number_styles", { "1,1": { decimals: 11, thousands: true, currency: "EUR" } }, { "1,1": { currency: "EUR" } }],
    ["comments", { "0,0": "   ", "0,1": "ok" }, { "0,1": "ok" }],
    ["validation", [{ id: "v", range: { r1: 2, r2: 0, c1: 0, c2: 0 }, type: "list", mode: "x" }], [{ id: "v", range: { r1: 0, r2: 2, c1: 0, c2: 0 }, type: "list", mode: "reject" }]],
  ])("%s %j reads as %j", (key, doc, expected) => {
    expect(readDocument(key, doc)).toEqual(expected);
  });

  it("clamps a chart's size and offsets", () => {
    const [chart] = readDocument("charts", [{ id: "c", config: {}, anchor: { row: 1, col: 2, dx: 5000, dy: -3 }, width: 50, height: 9000 }]) as Record<string, unknown>[];
    expect(chart).toMatchObject({ width: 160, height: 4000, anchor: { row: 1, col: 2, dx: 4000, dy: 0 } });
  });
});
