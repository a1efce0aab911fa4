import { describe, expect, it } from "vitest";
import { sanitizeDress } from "./dress";

describe("page dressing", () => {
  it("clamps numbers, defaults what is not a number, and drops an empty watermark", () => {
    expect(sanitizeDress({ numbers: { position: "middle", start: 200000, size: "big" }, watermark: { text: "   " } })).toEqual({
      numbers: { position: "bottom-center", start: 99999, total: false, size: 10 },
    });
    expect(sanitizeDress({ watermark: { text: " Projet \n  confidentiel ", opacity: 0 } })).toEqual({
      watermark: { text: "Projet confidentiel", color: "#b91c1c", opacity: 0.05, size: 64 },
    });
    expect(sanitizeDress({})).toBeUndefined();
  });
});
