import { describe, expect, it } from "vitest";
import { readDocument } from "./documents";

describe("reading settings documents", () => {
  it.each([
    ["borders", { "0,0": { top: { style: "thin" } } }, { "0,0": { top: true } }],
    ["borders", { "0,0": { top: { style: "dotted" } } }, null],
    ["borders", { "0,0": { left: { style: "thick", color: "#AABBCC" } }, bad: { top: true } }, { "0,0": { left: { style: "thick", color: "#aabbcc" } } }],
    ["text_styles", { "0,0": { size: 12 }, "0,1": { size: 40 }, "0,2": { size: 14, wrap: true } }, { "0,2": { wrap: true, size: 14 } }],
    ["text_styles", { "0,0": { size: 6 }, "0,1": { size: 36, wrap: false, bold: true }, "0,2": {}, "0,3": { size: 13.5 }, "0,4": { size: "14" }, "0,5": 14, "1,a": { size: 14 } }, { "0,0": { size: 6 }, "0,1": { size: 36 } }],
    ["text_styles", { "0,0": { wrap: false }, "0,1": null }, null],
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
    [
      "validation",
      [
        { id: "n", range: { r1: 0, r2: 0, c1: 0, c2: 0 }, type: "number", mode: "warn", min: "1", max: 5, values: ["a", 3, null, "b"], extra: 1 },
        { id: "t", range: { r1: 0, r2: 0, c1: 0, c2: 0 }, type: "regex", mode: "warn" },
        { id: 7, range: { r1: 0, r2: 0, c1: 0, c2: 0 }, type: "list", mode: "warn" },
      ],
      [{ id: "n", range: { r1: 0, r2: 0, c1: 0, c2: 0 }, type: "number", mode: "warn", max: 5, values: ["a", "b"] }],
    ],
    ["checkboxes", { "1,4": true, "2,4": "yes", "x,1": true }, { "1,4": true }],
    ["hidden_rows", { "12": true, "13": false, "12345678": true, a: true }, { "12": true }],
    ["layout", { colWidths: { "0": 170, x: 5, "2": "wide" }, rowHeights: { "1": Infinity } }, { colWidths: { "0": 170 }, rowHeights: {} }],
    ["layout", { colWidths: {} }, null],
  ])("%s %j reads as %j", (key, doc, expected) => {
    expect(readDocument(key, doc)).toEqual(expected);
  });

  it.each([
    ["an unknown operator", { op: "regex", value: "a" }, {}],
    ["an operator with a number value", { op: "gt", value: 3 }, { "0": { condition: { op: "gt" } } }],
    ["a full condition", { op: "between", value: "1", value2: "9" }, { "0": { condition: { op: "between", value: "1", value2: "9" } } }],
  ])("a filter with %s keeps only its valid part", (_, condition, columns) => {
    expect(readDocument("filter", { range: { r1: 0, r2: 9, c1: 0, c2: 2 }, columns: { "0": { condition }, bad: { excluded: ["x"] } } })).toEqual({
      range: { r1: 0, r2: 9, c1: 0, c2: 2 },
      columns,
    });
  });

  it("keeps a filter column's excluded texts only", () => {
    expect(readDocument("filter", { range: { r1: 0, r2: 1, c1: 0, c2: 0 }, columns: { "0": { excluded: ["a", 1, "b"] } } })).toEqual({
      range: { r1: 0, r2: 1, c1: 0, c2: 0 },
      columns: { "0": { excluded: ["a", "b"] } },
    });
    expect(readDocument("filter", { range: { r1: -1, r2: 1, c1: 0, c2: 0 } })).toBeNull();
    // A reversed range is dropped, not put in order as a merge's is.
    expect(readDocument("filter", { range: { r1: 5, r2: 1, c1: 0, c2: 0 } })).toBeNull();
    expect(readDocument("filter", { range: { r1: 0, r2: 1, c1: 3, c2: 2 } })).toBeNull();
    expect(readDocument("filter", null)).toBeNull();
  });

  it.each([
    ["colours with or without their sign", { op: "data_bar", barColor: "#70AD47", bgColor: "FFE699" }, { op: "data_bar", barColor: "70AD47", bgColor: "FFE699" }],
    ["a colour that is not hexadecimal", { op: "gt", threshold: 3, bgColor: "#zzz", fgColor: "12345" }, { op: "gt", threshold: 3 }],
    ["a text threshold and a numeric second one", { op: "between", threshold: "2", threshold2: 8 }, { op: "between", threshold: "2", threshold2: 8 }],
    ["thresholds of the wrong kind", { op: "between", threshold: {}, threshold2: "8" }, { op: "between" }],
    ["a colour scale", { op: "color_scale", scaleMin: "#FFFFFF", scaleMax: "#63BE7B" }, { op: "color_scale", scaleMin: "FFFFFF", scaleMax: "63BE7B" }],
  ])("a conditional rule with %s", (_, rule, expected) => {
    const range = { r1: 0, r2: 3, c1: 1, c2: 1 };
    expect(readDocument("cond_format", [{ id: "r", range, ...rule }])).toEqual([{ id: "r", range, ...expected }]);
  });

  it("drops conditional rules of unknown operators or without a range", () => {
    expect(readDocument("cond_format", [{ id: "a", op: "regex", range: { r1: 0, r2: 0, c1: 0, c2: 0 } }, { id: "b", op: "gt" }])).toBeNull();
  });

  const source = { sheetId: "s1", range: "A1:C5", hasHeaderRow: true };
  it.each([
    ["an unknown colour scheme", { type: "bar", source, series: [{ column: "B" }], colorScheme: "neon" }, { type: "bar", source, xAxisColumn: "A", series: [{ column: "B", label: "B" }], showLegend: true, showGrid: true, colorScheme: "default" }],
    [
      "its options",
      { type: "donut", source: { ...source, hasHeaderRow: false }, xAxisColumn: "C", series: [{ column: "b" }, { column: "B", label: "Total", color: "#AA0000" }], title: "T", showLegend: false, colorScheme: "pastel", sliceColors: { "0": "#00FF00", "1": "red" } },
      { type: "donut", source: { ...source, hasHeaderRow: false }, xAxisColumn: "C", series: [{ column: "B", label: "Total", color: "#aa0000" }], title: "T", showLegend: false, showGrid: true, colorScheme: "pastel", sliceColors: { "0": "#00ff00" } },
    ],
  ])("a chart with %s", (_, config, expected) => {
    const [chart] = readDocument("charts", [{ id: "c", config, anchor: { row: 0, col: 0 }, width: 400, height: 300 }]) as Record<string, unknown>[];
    expect(chart!.config).toEqual(expected);
  });

  it.each([
    ["an unknown type", { type: "radar", source }],
    ["no source", { type: "bar" }],
    ["a source range that is not a rectangle", { type: "bar", source: { ...source, range: "A1" } }],
  ])("drops a chart with %s", (_, config) => {
    expect(readDocument("charts", [{ id: "c", config, anchor: { row: 0, col: 0 } }])).toBeNull();
  });

  it("keeps the first of two charts with the same id and at most fifty", () => {
    const chart = (id: string) => ({ id, config: { type: "line", source }, anchor: { row: 0, col: 0 } });
    const read = readDocument("charts", [chart("a"), { ...chart("a"), width: 999 }, ...Array.from({ length: 60 }, (_, i) => chart(`c${i}`))]) as { id: string; width: number }[];
    expect(read).toHaveLength(50);
    expect(read[0]).toMatchObject({ id: "a", width: 480 });
  });

  it("cleans scenarios: addresses, repeats, ids, names and values", () => {
    const read = readDocument("scenarios", {
      inputs: ["$b$10", "B10", "A0", "ZZZZ1", ...Array.from({ length: 14 }, (_, i) => `C${i + 1}`)],
      outputs: ["D7", 4],
      scenarios: [
        { id: "a", name: "x".repeat(50), values: { b10: 0.9, C1: "2", C2: Infinity } },
        { id: "a", name: "again" },
        { id: "", name: "empty" },
        ...Array.from({ length: 8 }, (_, i) => ({ id: `s${i}`, name: `S${i}` })),
      ],
    }) as { inputs: string[]; outputs: string[]; scenarios: { id: string; name: string; values: object }[] };
    expect(read.inputs).toHaveLength(12);
    expect(read.inputs.slice(0, 2)).toEqual(["B10", "C1"]);
    expect(read.outputs).toEqual(["D7"]);
    expect(read.scenarios).toHaveLength(6);
    expect(read.scenarios[0]).toEqual({ id: "a", name: "x".repeat(40), values: { B10: 0.9 } });
    expect(readDocument("scenarios", { inputs: [], scenarios: "x" })).toBeNull();
  });

  it.each([
    ["another version", { version: 2, layout: { rows: [], cols: [], values: [] } }, null],
    ["a layout without lists", { version: 1, layout: { rows: [], cols: {}, values: [] } }, null],
    [
      "defaults",
      { version: 1, sourceSheetId: "s", range: "A1:C9", layout: { rows: ["a"], cols: [], values: [{ field: "b" }], subtotals: false, calcs: [{ name: "m", formula: "=b*2", percent: "yes" }, { name: 3 }] } },
      {
        version: 1,
        sourceSheetId: "s",
        range: "A1:C9",
        layout: { rows: ["a"], cols: [], values: [{ field: "b" }], filters: [], excluded: {}, sort: {}, grandTotalRow: true, grandTotalCol: true, subtotals: false, calcs: [{ name: "m", formula: "=b*2", percent: false }] },
      },
    ],
  ])("a pivot with %s", (_, doc, expected) => {
    expect(readDocument("pivot", doc)).toEqual(expected);
  });

  it("clamps a chart's size and offsets", () => {
    const [chart] = readDocument("charts", [{ id: "c", config: { type: "bar", source: { sheetId: "s", range: "A1:B2" } }, anchor: { row: 1, col: 2, dx: 5000, dy: -3 }, width: 50, height: 9000 }]) as Record<string, unknown>[];
    expect(chart).toMatchObject({ width: 160, height: 4000, anchor: { row: 1, col: 2, dx: 4000, dy: 0 } });
  });
});
