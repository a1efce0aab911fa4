import { describe, expect, it } from "vitest";
import type { SpreadsheetSnapshot } from "../api";
import { cellValuesOfPayload, countChangedCells, derivedName, versionRowsWithCounts, WORKBOOK_NAME_MAX_BYTES } from "./workbookVersions";

const snapshot = (id: string, at: number, kind: SpreadsheetSnapshot["kind"], cells: unknown[] | string): SpreadsheetSnapshot => ({
  id,
  spreadsheet_id: "wb",
  name: "Budget",
  payload_json: typeof cells === "string" ? cells : JSON.stringify({ cells }),
  label: null,
  snapshot_at: at,
  kind,
});

const cell = (sheet_id: string, row: number, col: number, value: string | null) => ({ sheet_id, row, col, value });

describe("workbook versions in the panel", () => {
  it("counts changed cells along the chain, variants aside, oldest first", () => {
    const rows = versionRowsWithCounts([
      snapshot("v3", 30, "manual", [cell("s1", 0, 0, "2"), cell("s2", 0, 0, "x")]),
      snapshot("p", 20, "variant", [cell("s1", 9, 9, "anything")]),
      snapshot("v1", 10, "auto", [cell("s1", 0, 0, "1"), cell("s1", 0, 1, null)]),
      snapshot("v4", 40, "auto", [cell("s1", 0, 0, "2"), cell("s2", 0, 0, "x")]),
    ]);
    expect(rows.map((r) => [r.row.id, r.changed])).toEqual([
      ["v1", null],
      ["p", null],
      ["v3", 3],
      ["v4", 0],
    ]);
  });

  it("reads an unreadable payload as no cells, and a null value as the empty text", () => {
    expect(cellValuesOfPayload("{not json").size).toBe(0);
    expect(cellValuesOfPayload('{"cells": {}}').size).toBe(0);
    const map = cellValuesOfPayload(JSON.stringify({ cells: [cell("s", 1, 2, null), { sheet_id: 3, row: 0, col: 0 }] }));
    expect([...map]).toEqual([["s:1:2", ""]]);
    expect(countChangedCells(map, new Map())).toBe(1);
  });
});

describe("derivedName", () => {
  const bytes = (text: string) => new TextEncoder().encode(text).length;

  it.each([
    ["short names stay whole", "Budget", "Direction", "Budget — Direction"],
    ["accented letters cut whole", "é".repeat(150), "x", "é".repeat(100)],
    ["an emoji at the limit is left out whole", "a".repeat(197) + "😀", "x", "a".repeat(197)],
  ])("fits the back end's byte limit on a character boundary (%s)", (_case, name, audience, want) => {
    const derived = derivedName(name, audience);
    expect(derived).toBe(want);
    expect(bytes(derived)).toBeLessThanOrEqual(WORKBOOK_NAME_MAX_BYTES);
  });
});
