import { describe, expect, it } from "vitest";
import { makeDocument } from "../../../test/factory";
import { colorPatch, documentColor, listQuery, withDocument } from "./documentList";

describe("document list", () => {
  it("puts a saved document in its place by time of change, once, without its content", () => {
    const list = [makeDocument({ id: "a", updated_at: 30 }), makeDocument({ id: "b", updated_at: 20 }), makeDocument({ id: "c", updated_at: 10 })];
    const next = withDocument(list, makeDocument({ id: "c", updated_at: 40, content_json: '{"type":"doc"}' }));
    expect(next.map((entry) => entry.id)).toEqual(["c", "a", "b"]);
    expect(next[0].content_json).toBe("");
  });

  it.each([
    ["own colour wins over the palette", { color_id: 1, color_hex: "#AbCdEf" }, "dark", "#AbCdEf"],
    ["palette colour in the dark theme", { color_id: 6, color_hex: null }, "dark", "#3b82f6"],
    ["no colour", { color_id: null, color_hex: null }, "light", null],
  ] as const)("shows %s", (_case, colors, theme, want) => {
    expect(documentColor(colors, theme)).toBe(want);
  });

  it("sends both colour members so only the chosen one stays", () => {
    expect(colorPatch({ paletteId: 3 })).toEqual({ color_id: 3, color_hex: null });
    expect(colorPatch({ hex: "#112233" })).toEqual({ color_id: null, color_hex: "#112233" });
    expect(colorPatch(null)).toEqual({ color_id: null, color_hex: null });
  });

  it("searches only once the query has text, trimmed", () => {
    expect(listQuery(" \u00a0 ")).toEqual({ kind: "list" });
    expect(listQuery("  plan ")).toEqual({ kind: "search", query: "plan" });
  });
});
