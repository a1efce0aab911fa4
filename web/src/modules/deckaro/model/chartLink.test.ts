import { describe, expect, it } from "vitest";
import type { Value } from "../../../formula/values";
import { errorValue, uncertain } from "../../../formula/values";
import { linkedCharts, refreshLinkedChart, type SheetTable } from "./chartLink";
import { newDeck } from "./layouts";
import { tableOfValues } from "./sheetTable";
import type { ChartElement } from "./types";

const chart: ChartElement = { id: "c", layerId: "contenu", kind: "chart", x: 0, y: 0, w: 400, h: 300, chart: "bar", cells: [["", "old"], ["A", "1"]], legend: true, sizePt: 12, link: { spreadsheetId: "book", sheetId: "sheet", label: "Ventes › T1" } };

describe("linked charts", () => {
  it("keeps 12 columns and 39 rows of a larger sheet and says what was left out", async () => {
    const table: SheetTable = { columns: Array.from({ length: 15 }, (_, i) => `c${i}`), rows: Array.from({ length: 60 }, (_, r) => Array.from({ length: 15 }, (_, c) => (c === 0 ? `r${r}` : r + c / 3))) };
    const result = await refreshLinkedChart(chart, async () => table, () => 42);
    expect(result.ok && [result.chart.cells.length, result.chart.cells[0].length, result.droppedRows, result.droppedCols, result.chart.link?.syncedAt]).toEqual([40, 12, 21, 3, 42]);
    expect(result.ok && result.chart.cells[1].slice(0, 3)).toEqual(["r0", "0.333333", "0.666667"]);
  });

  it.each([
    ["an unlinked chart", { ...chart, link: undefined }, async () => ({ columns: [], rows: [] }), { ok: false, reason: "unlinked" }],
    ["a sheet of one column", chart, async () => ({ columns: ["a"], rows: [["x"]] }), { ok: false, reason: "empty" }],
    ["a failed read", chart, async () => Promise.reject(new Error("gone")), { ok: false, reason: "error", detail: "gone" }],
  ] as const)("leaves %s unchanged", async (_, element, load, expected) => {
    expect(await refreshLinkedChart(element as ChartElement, load as () => Promise<SheetTable>)).toEqual(expected);
  });

  it("lists the shared list's linked charts first, then each slide's", () => {
    const deck = newDeck();
    const withCharts = { ...deck, shared: [{ ...chart, id: "s1", layerId: "fond" }], slides: [{ ...deck.slides[0], elements: [chart, { ...chart, id: "plain", link: undefined }] }] };
    expect(linkedCharts(withCharts).map((c) => [c.slideId, c.chart.id])).toEqual([[undefined, "s1"], [deck.slides[0].id, "c"]]);
  });

  it("reads a sheet's used range: blank names become letters, errors nothing, rows stop at the first empty one", () => {
    const values = new Map<string, Value>([
      ["B2", "Mois"], ["C2", null], ["D2", "Coût"],
      ["B3", "jan"], ["C3", 4], ["D3", errorValue("#DIV/0!", "x")],
      ["B4", "fév"], ["C4", uncertain(5, 0.5)], ["D4", true],
      ["B6", "après le vide"], ["C6", 9],
    ]);
    expect(tableOfValues(values)).toEqual({ columns: ["Mois", "C", "Coût"], rows: [["jan", 4, null], ["fév", 5, true]] });
  });
});
