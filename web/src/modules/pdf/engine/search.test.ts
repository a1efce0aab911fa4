import { describe, expect, it } from "vitest";
import { findInItems, fold } from "./search";
import type { TextItem } from "./textItems";

const item = (text: string, x: number, lineEnd = false): TextItem => ({ text, x, y: 10, w: text.length * 10, h: 12, lineEnd, slanted: false });

describe("search", () => {
  it("folds accents and case without moving offsets", () => {
    expect(fold("Élève ÇA œ ß")).toBe("eleve ca œ ß");
    expect(fold("Élève").length).toBe(5);
  });

  it("finds a word without its accents, across items, with one rectangle per item", () => {
    const items = [item("Le Théâtre", 0), item("national", 200)];
    const [first] = findInItems(items, fold("theatre nat"));
    expect(first).toEqual([
      { x: 30, y: 10, w: 70, h: 12 },
      { x: 200, y: 10, w: 30, h: 12 },
    ]);
    expect(findInItems([item("aaaa", 0)], "aa")).toHaveLength(2);
    expect(findInItems([item("abab", 0)], "ab", 1)).toHaveLength(1);
  });
});
