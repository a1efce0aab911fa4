import { describe, expect, it } from "vitest";
import { cropOf, keepDecision } from "./signaturePad";

describe("signature pad", () => {
  it("crops to the strokes plus 6 units, inside the pad, at least 1 × 1", () => {
    expect(cropOf({ minX: 100, minY: 50, maxX: 200, maxY: 80 })).toEqual({ x: 94, y: 44, w: 112, h: 42 });
    expect(cropOf({ minX: 2, minY: 198, maxX: 2, maxY: 198 })).toEqual({ x: 0, y: 192, w: 8, h: 8 });
  });

  const ten = Array.from({ length: 10 }, (_, i) => ({ dataUrl: `data:${i}` }));
  it.each([
    [true, [], "data:new", "save"],
    [false, [], "data:new", "skip"],
    [true, null, "data:new", "skip"],
    [true, ten, "data:new", "full"],
    [true, ten, "data:3", "save"],
    [true, [], `data:${"x".repeat(2_097_152)}`, "heavy"],
  ] as const)("keep=%s with %j saved: %s → %s", (keep, saved, url, decision) => {
    expect(keepDecision(keep, saved, url)).toBe(decision);
  });
});
