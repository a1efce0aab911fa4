import { describe, expect, it } from "vitest";
import { sanitizeAddition, withAdditions } from "./additions";

describe("the addition rule", () => {
  it.each([
    ["a blank comment", { kind: "comment", x: 1, y: 1, text: "  " }],
    ["a box of no width", { kind: "highlight", x: 1, y: 1, w: 0, h: 4 }],
    ["a box too large", { kind: "cover", x: 1, y: 1, w: 20000, h: 4 }],
    ["a stroke of one point", { kind: "stroke", points: [[1, 1]] }],
    ["an image that is not PNG or JPEG", { kind: "image", x: 1, y: 1, w: 4, h: 4, dataUrl: "data:image/svg+xml;base64,AAAA" }],
    ["an unknown kind", { kind: "script", x: 1, y: 1 }],
    ["a position that is not a number", { kind: "text", x: "1", y: 1, text: "a" }],
  ])("drops %s", (_, raw) => {
    expect(sanitizeAddition(raw)).toBeNull();
  });

  it("rebuilds with defaults, bounds and lower-case colours, keeping a well-formed id", () => {
    expect(sanitizeAddition({ id: "mine-1", kind: "text", x: 1, y: 2, text: "a", size: 500, color: "#ABCDEF", extra: true })).toEqual({
      id: "mine-1", kind: "text", x: 1, y: 2, text: "a", size: 144, color: "#abcdef",
    });
    expect(sanitizeAddition({ id: "bad id!", kind: "cover", x: 0, y: 0, w: 5, h: 5, color: "#ff0000" })).toMatchObject({ id: expect.stringMatching(/^a-[0-9a-f]{16}$/), color: "#ffffff" });
    expect(sanitizeAddition({ kind: "stroke", points: [[0, 0], [1, 1]], color: "red", width: 100 })).toMatchObject({ color: "#000000", width: 40 });
  });

  it.each([
    [[3, 1, 2], 4, [1, 2, 3]],
    [[1, 1], 4, null],
    [[1.5], 4, null],
    [[4], 4, null],
    ["1", 4, null],
  ])("keeps a correction's ordinals %j of %i operators as %j", (ops, opCount, expected) => {
    const c = sanitizeAddition({ kind: "replace", x: 1, y: 1, w: 10, h: 10, text: " nouveau \n texte ", from: "ancien", ops, opCount });
    expect(c).toMatchObject({ ops: expected, opCount });
  });

  it("normalises a correction's texts and caps a page at 2,000 additions", () => {
    expect(sanitizeAddition({ kind: "replace", x: 1, y: 1, w: 10, h: 10, text: "un  \t\n  deux ", from: "x" })).toMatchObject({ text: "un deux", font: "sans", background: "#ffffff" });
    const many = Array.from({ length: 2005 }, () => ({ kind: "comment", x: 1, y: 1, text: "n" }));
    expect(withAdditions([], many)).toHaveLength(2000);
  });
});
