import { describe, expect, it } from "vitest";
import { alignRects, distributeRects, equalizeAndDistribute, sameSizeRects, snapRect } from "./arrange";

const rect = (id: string, x: number, w: number, y = 0, h = 50) => ({ id, x, y, w, h });
const SLIDE = { w: 1280, h: 720 };

describe("arrange geometry", () => {
  it("distributes over a frame with margins, between the outer rects without one, and reports overlap", () => {
    const three = [rect("b", 500, 200), rect("a", 0, 100), rect("c", 900, 100)];
    const framed = distributeRects(three, "horizontal", { x: 0, y: 0, ...SLIDE });
    expect(framed.gap).toBe(220);
    expect(framed.rects.map((r) => [r.id, r.x])).toEqual([["b", 540], ["a", 220], ["c", 960]]);
    expect(distributeRects([rect("a", 0, 100), rect("b", 100, 100), rect("c", 500, 100)], "horizontal").rects.map((r) => r.x)).toEqual([0, 250, 500]);
    expect(distributeRects(three.slice(0, 2), "horizontal").gap).toBe(0);
    expect(distributeRects([rect("a", 0, 800), rect("b", 0, 800)], "horizontal", { x: 0, y: 0, ...SLIDE }).gap).toBeLessThan(0);
  });

  it("aligns to a frame, sizes to the largest around each centre, and equalizes across the mean centre", () => {
    expect(alignRects([rect("a", 10, 100), rect("b", 300, 50)], "right").map((r) => r.x)).toEqual([250, 300]);
    expect(alignRects([rect("a", 10, 100, 30, 60)], "middle", { x: 0, y: 0, ...SLIDE })[0].y).toBe(330);
    expect(sameSizeRects([rect("a", 0, 100), rect("b", 500, 200, 0, 100)], "both")).toMatchObject([{ x: -50, y: -25, w: 200, h: 100 }, { x: 500, w: 200 }]);
    expect(sameSizeRects([rect("a", 0, 100)], "both")[0].w).toBe(100);
    const eq = equalizeAndDistribute([rect("a", 0, 100, 0, 40), rect("b", 0, 100, 100, 80)], "horizontal", { x: 0, y: 0, ...SLIDE });
    // Both 80 high, centred on the mean of the centres 20 and 140.
    expect(eq.rects.map((r) => [r.y, r.h])).toEqual([[40, 80], [40, 80]]);
  });

  it("snaps to the nearest candidate within the threshold and draws its guide", () => {
    expect(snapRect(rect("a", 636, 100, 100), [], SLIDE, 6)).toEqual({ dx: 4, dy: 0, guides: [{ axis: "x", at: 640 }] });
    expect(snapRect(rect("a", 630, 100, 100), [], SLIDE, 6)).toMatchObject({ dx: 0, guides: [] });
    expect(snapRect(rect("a", 400, 100, 203), [rect("o", 900, 10, 250, 10)], SLIDE, 6)).toMatchObject({ dy: 2, guides: [{ axis: "y", at: 255 }] });
  });
});
