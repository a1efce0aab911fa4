// Cells through a slice as the page packs them and the writer's worker unpacks them: every kind
// of value comes out as the writer would have taken it from the engine itself.
import { describe, expect, it } from "vitest";
import type { Value } from "../../../formula";
import { SliceBuilder, sliceCells } from "./cellSlices";
import { type ExportCell, computedOf } from "./writeWorkbook";

const error = (code: "#DIV/0!" | "#N/A") => ({ kind: "error", code, detail: "" }) as const;

describe("cell slices", () => {
  // Texts and error codes share one joined text: their order among the numbers matters.
  const values: [string, Value | undefined][] = [
    ["=1/0", error("#DIV/0!")],
    ["=A1", 42.5],
    ["=\"\"", ""],
    ["x", "x"],
    ["=B1", undefined],
    ["TRUE", true],
    ["=FALSE", false],
    ["=C1", null],
    ["=NA()", error("#N/A")],
    ["=D1", "é & <b>"],
    ["±1", { kind: "uncertain", value: 1, uncertainty: 0.5 }],
    ["=SEQUENCE(2)", { kind: "array", rows: 2, cols: 1, values: [-0, 2] }],
    ["=E1", Number.NaN],
  ];

  it("carries each cell's text and value, and none where the engine had none", () => {
    const slices = new SliceBuilder(2, 16, true);
    values.forEach(([text, value], i) => slices.add(i, i % 3, text, value));
    const slice = slices.take();
    const cells: ExportCell[] = [];
    sliceCells(slice, cells);
    expect(slice.sheet).toBe(2);
    expect(cells.map((c) => [c.row, c.col, c.text])).toEqual(values.map(([text], i) => [i, i % 3, text]));
    expect(cells.map((c) => c.computed)).toEqual(values.map(([, v]) => (v === undefined ? undefined : computedOf(v))));
    expect(Object.is(cells[11]!.computed!.v, -0)).toBe(true);
  });

  it("starts afresh after each slice, and a slice without values carries none", () => {
    const slices = new SliceBuilder(0, 4, true);
    slices.add(0, 0, "=A2", "avant");
    slices.take();
    slices.add(1, 0, "=A3", "après");
    const cells: ExportCell[] = [];
    sliceCells(slices.take(), cells);
    expect(cells).toEqual([{ row: 1, col: 0, text: "=A3", computed: { v: "après" } }]);

    const bare = new SliceBuilder(0, 4, false);
    bare.add(3, 4, "=A1", 7);
    const slice = bare.take();
    expect(slice.values).toBeUndefined();
    const plain: ExportCell[] = [];
    sliceCells(slice, plain);
    expect(plain).toEqual([{ row: 3, col: 4, text: "=A1", computed: undefined }]);
  });
});
