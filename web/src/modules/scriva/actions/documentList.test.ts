import { describe, expect, it } from "vitest";
import { makeDocument } from "../../../test/factory";
import { colorPatch, documentColor, listQuery, preview, sameHead, withDocument } from "./documentList";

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

  // The whole text folded and cut, as the preview reads only its start.
  const wholePreview = (text: string, max: number) => {
    const folded = text.trim().replace(/\s+/g, " ");
    return folded.length > max ? `${folded.slice(0, max - 1)}…` : folded;
  };
  it.each([
    ["short", "  Une ligne\n\tet la suite  ", 140],
    ["exactly as long", "abcde", 5],
    ["one more", "abcdef", 5],
    ["spaces across the first read", `${"a".repeat(18)}${" ".repeat(40)}b${"c".repeat(30)}`, 5],
    ["mostly spaces", `x${" \n".repeat(500)}y${" ".repeat(500)}z`, 4],
    ["long", "mot ".repeat(24_000), 140],
  ])("previews a %s text as its whole text would", (_case, text, max) => {
    expect(preview({ content_text: text }, max)).toBe(wholePreview(text, max));
  });

  it("tells apart two states of a document by everything but their content", () => {
    const head = makeDocument({ id: "a", title: "T", content_json: "" });
    expect(sameHead(head, { ...head, content_json: '{"type":"doc"}', content_text: "texte" })).toBe(true);
    expect(sameHead(head, { ...head, title: "U" })).toBe(false);
    expect(sameHead(head, { ...head, page_properties: "{}" })).toBe(false);
  });
});
