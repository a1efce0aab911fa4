import { describe, expect, it } from "vitest";
import type { TemplatePreview } from "../api";
import { thumbnailLayout } from "./thumbnail";

const preview = (cells: [string, string][], settings: [string, unknown][] = [], metadata: Record<string, unknown>[] = []): TemplatePreview => ({
  sheet: {
    name: "Budget",
    color_id: null,
    cells: cells.map(([address, value]) => ({ address, value, data_type: "auto" })),
    metadata: metadata as never,
    settings: settings.map(([key, v]) => ({ key, value_json: JSON.stringify(v) })),
  },
  others: [{ name: "Taux", cells: [{ address: "A1", value: "0.5", data_type: "number" }] }],
});

describe("template thumbnails", () => {
  it("lays out default sizes: 100-pixel columns, 28-pixel rows, 0.6 as high, at least 200 wide", () => {
    const one = thumbnailLayout(preview([["A1", "x"]]), "fr");
    expect([one.width, one.height]).toEqual([200, 120]);
    const wide = thumbnailLayout(preview([["Z1", "x"]]), "fr");
    expect([wide.width, wide.height, wide.rowLines.slice(0, 2)]).toEqual([1000, 600, [28, 56]]);
  });

  it("computes formulas across sheets and draws check boxes ticked only for TRUE", () => {
    const layout = thumbnailLayout(
      preview(
        [
          ["A1", "=Taux!A1*4"],
          ["B1", "=UNKNOWN_NAME"],
          ["A2", "true"],
          ["B2", "1"],
        ],
        [["checkboxes", { "1,0": true, "1,1": true }]],
      ),
      "fr",
    );
    const at = (x: number, y: number) => layout.boxes.find((b) => b.x === x && b.y === y);
    expect(at(0, 0)?.text).toBe("2");
    expect(at(100, 0)).toBeUndefined();
    expect(at(0, 28)?.checkbox).toEqual({ checked: true });
    expect(at(100, 28)?.checkbox).toEqual({ checked: false });
  });

  it("drops a white text on a cell without fill", () => {
    const layout = thumbnailLayout(preview([["A1", "x"]], [], [{ address: "A1", color_hex: "#FFFFFF", bg_color_hex: null }]), "fr");
    expect(layout.boxes[0]!.color).toBeNull();
  });
});

describe("thumbnail formats", () => {
  it("shows a date-formatted day number as its calendar date", () => {
    const layout = thumbnailLayout(preview([["A1", "=DATE(2026,1,5)"]], [], [{ address: "A1", number_format: "date" }]), "fr");
    expect(layout.boxes[0]!.text).toBe("05/01/2026");
  });
});
