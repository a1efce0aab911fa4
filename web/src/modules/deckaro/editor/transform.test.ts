import { describe, expect, it } from "vitest";
import { resizeBox, rotationAt } from "./transform";

const box = { x: 100, y: 100, w: 200, h: 100 };

describe("handles", () => {
  it.each([
    ["se", { x: 20, y: 10 }, false, { x: 100, y: 100, w: 220, h: 110 }],
    ["w", { x: 50, y: 99 }, false, { x: 150, y: 100, w: 150, h: 100 }],
    ["n", { x: 0, y: 500 }, false, { x: 100, y: 192, w: 200, h: 8 }],
    ["se", { x: 100, y: 0 }, true, { x: 100, y: 100, w: 300, h: 150 }],
    ["nw", { x: -100, y: 0 }, true, { x: 0, y: 50, w: 300, h: 150 }],
  ] as const)("resizes from %s by %j (ratio %s)", (handle, delta, ratio, expected) => {
    expect(resizeBox(box, handle, delta, ratio)).toEqual(expected);
  });

  it("keeps the opposite side in place on a box turned a quarter", () => {
    // Turned 90°, the box's own east side points down the slide.
    const turned = { ...box, rotation: 90 };
    const next = resizeBox(turned, "e", { x: 0, y: 40 }, false);
    expect(next).toEqual({ x: 80, y: 120, w: 240, h: 100 });
  });

  it("turns by 15-degree steps, to the degree with Alt, and 0 means no rotation", () => {
    const centre = { x: 200, y: 150 };
    expect(rotationAt(box, { x: centre.x + 100, y: centre.y + 6 }, false)).toBe(90);
    expect(rotationAt(box, { x: centre.x + 100, y: centre.y + 30 }, true)).toBe(107);
    expect(rotationAt(box, { x: centre.x + 2, y: centre.y - 100 }, false)).toBeUndefined();
    expect(rotationAt(box, { x: centre.x - 100, y: centre.y - 2 }, false)).toBe(270);
  });
});
