import { describe, expect, it } from "vitest";
import { placeMenu } from "./menuPlacement";

const WINDOW = { width: 1200, height: 800 };
const point = (x: number, y: number) => ({ left: x, right: x, top: y, bottom: y });

describe("menu placement", () => {
  it.each([
    ["opens at the pointer when it fits", point(100, 100), { width: 220, height: 300 }, { left: 100, top: 100, maxHeight: null }],
    ["flips above a pointer low in the window", point(100, 700), { width: 220, height: 300 }, { left: 100, top: 400, maxHeight: null }],
    ["flips left of a pointer near the right edge", point(1100, 100), { width: 220, height: 300 }, { left: 880, top: 100, maxHeight: null }],
    // Fits neither below (500 + 560) nor above (500 - 560): shifted up to end at the margin.
    ["shifts a tall menu back inside", point(100, 500), { width: 220, height: 560 }, { left: 100, top: 236, maxHeight: null }],
    ["scrolls a menu taller than the window", point(100, 500), { width: 220, height: 900 }, { left: 100, top: 4, maxHeight: 792 }],
  ])("%s", (_, anchor, size, place) => expect(placeMenu(anchor, size, WINDOW)).toEqual(place));

  it("puts a sub-menu beside its entry, on the left when the right has no room", () => {
    const entry = { left: 900, right: 1120, top: 600, bottom: 630 };
    // 200 wide does not fit after 1120; 260 tall does not fit under 600, so it ends at the entry's bottom.
    expect(placeMenu(entry, { width: 200, height: 260 }, WINDOW)).toEqual({ left: 700, top: 370, maxHeight: null });
  });
});
