import { describe, expect, it } from "vitest";
import type { TemplatePreview } from "../api";
import { thumbnailLayout, withDays } from "./thumbnail";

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

  // The grid's texts, styles read by the page's rules: a thumbnail never shows a cell otherwise.
  it.each([
    ["0.6686", "percent", undefined, "fr", "66,9 %"],
    ["1234.5", "number", undefined, "fr", "1 234,50"],
    ["=DATE(2026,1,5)", "date", { date: "medium" }, "en", "Jan 5, 2026"],
    ["1234.5", "general", { thousands: false, currency: "SEK", decimals: 1 }, "fr", "1234,5"],
    ["=1/0", "number", undefined, "fr", ""],
  ])("shows %s as %s with %j (%s) as the grid does: %s", (text, format, style, language, expected) => {
    const layout = thumbnailLayout(preview([["A1", text]], style ? [["number_styles", { "0,0": style }]] : [], [{ address: "A1", number_format: format }]), language);
    expect((layout.boxes[0]?.text ?? "").replace(/[\u00a0\u202f]/g, " ")).toBe(expected);
  });

  it("takes font sizes as the page reads them", () => {
    const layout = thumbnailLayout(preview([["A1", "a"], ["B1", "b"], ["C1", "c"]], [["text_styles", { "0,0": { size: 14 }, "0,1": { size: 40 }, "0,2": { size: 13.5, wrap: true } }]]), "fr");
    expect(layout.boxes.map((b) => [b.text, b.size, b.wrap])).toEqual([["a", 14, false], ["b", 12, false], ["c", 12, true]]);
  });
});

describe("thumbnail conditional colours, bars, charts and spills", () => {
  const chart = (col: number, dx = 0) => ({
    id: "graphique",
    config: { type: "bar", source: { sheetId: "{{sheet:0}}", range: "A1:B3", hasHeaderRow: true }, xAxisColumn: "A", series: [{ column: "B" }], title: "Ventes" },
    anchor: { row: 1, col, dx, dy: 0 },
    width: 480,
    height: 300,
  });
  const data: [string, string][] = [
    ["A1", "Région"],
    ["B1", "Total"],
    ["A2", "Nord"],
    ["B2", "120"],
    ["A3", "Sud"],
    ["B3", "-30"],
  ];

  it("widens the picture for a floating chart and reads its data from the sheet", () => {
    const layout = thumbnailLayout(preview(data, [["charts", [chart(10)]]]), "fr");
    expect(layout.width).toBe(1492); // 10 columns of 100, the chart's 480 and a margin of 12
    expect(layout.charts).toEqual([
      { x: 1000, y: 28, w: 480, h: 300, type: "bar", title: "Ventes", labels: ["Nord", "Sud"], series: [{ values: [120, -30], color: "#0d9488" }], sliceColors: ["#0d9488", "#6366f1"] },
    ]);
    const far = thumbnailLayout(preview(data, [["charts", [chart(0, 1300)]]]), "fr");
    expect([far.width, far.charts]).toEqual([200, []]);
  });

  it("colours by rule, scales colours, draws bars from 0 and none over zeros", () => {
    const layout = thumbnailLayout(
      preview(
        [...data, ["C2", "0"], ["C3", "0"], ["D2", "1"], ["D3", "3"]],
        [
          [
            "cond_format",
            [
              { id: "bar", range: { r1: 1, r2: 2, c1: 1, c2: 1 }, op: "data_bar", barColor: "70AD47" },
              { id: "neg", range: { r1: 1, r2: 2, c1: 1, c2: 1 }, op: "lt", threshold: 0, bgColor: "#F8CBAD" },
              { id: "zero", range: { r1: 1, r2: 2, c1: 2, c2: 2 }, op: "data_bar" },
              { id: "scale", range: { r1: 1, r2: 2, c1: 3, c2: 3 }, op: "color_scale", scaleMin: "#000000", scaleMax: "#ffffff" },
              { id: "sud", range: { r1: 0, r2: 2, c1: 0, c2: 0 }, op: "contains", threshold: "su", bgColor: "#DDEBF7", fgColor: "#1F4E79" },
            ],
          ],
        ],
      ),
      "fr",
    );
    const at = (x: number, y: number) => layout.boxes.find((b) => b.x === x && b.y === y)!;
    expect(at(100, 28).bar).toEqual({ ratio: 1, color: "#70AD47" });
    expect(at(100, 56)).toMatchObject({ bar: { ratio: 0 }, fill: "#F8CBAD", color: "#0f172a" });
    expect(at(200, 28).bar).toBeNull();
    expect([at(300, 28).fill, at(300, 56).fill]).toEqual(["#000000", "#ffffff"]);
    expect(at(0, 56)).toMatchObject({ fill: "#DDEBF7", color: "#1F4E79" });
  });

  it("formats with number styles, wraps and evaluates the cells a FILTER spills into", () => {
    const layout = thumbnailLayout(
      preview(
        [
          ["A1", "1234.5"],
          ["B1", "une phrase\nsur deux lignes"],
          ["A3", "=FILTER(A1:A1,A1:A1>0)*2"],
          ["C3", "=SEQUENCE(2)"],
        ],
        [["number_styles", { "0,0": { decimals: 2, thousands: true } }]],
      ),
      "fr",
    );
    const at = (x: number, y: number) => layout.boxes.find((b) => b.x === x && b.y === y);
    expect(at(0, 0)?.text).toBe("1\u202f234,50");
    expect(at(100, 0)).toMatchObject({ wrap: true, clipWidth: 100 });
    expect(at(200, 84)?.text).toBe("2");
    expect(at(200, 56)?.text).toBe("1");
  });

  it("lets a left text run on over empty neighbours only", () => {
    const layout = thumbnailLayout(
      preview([
        ["A1", "un long titre qui déborde"],
        ["D1", "x"],
        ["A2", "bloqué"],
        ["B2", "voisin"],
      ]),
      "fr",
    );
    const at = (x: number, y: number) => layout.boxes.find((b) => b.x === x && b.y === y)!;
    expect([at(0, 0).clipWidth, at(0, 28).clipWidth]).toEqual([300, 100]);
  });
});

describe("template sample dates", () => {
  it("count their days from today, as a workbook made now holds them", () => {
    const today = new Date(2026, 11, 24);
    expect(withDays("=DATE({{day:+119}})", today)).toBe("=DATE(2027,4,22)");
    expect(withDays("=DATE({{day:-13}})&DATE({{day:0}})", today)).toBe("=DATE(2026,12,11)&DATE(2026,12,24)");
    expect(withDays("{{day:x}} {{day:+-1}}", today)).toBe("{{day:x}} {{day:+-1}}");
  });
});
