import { describe, expect, it } from "vitest";
import { makePdfBytes } from "../../../test/factory";
import { deletePages, movePages } from "../model/pages";
import { cleanTitle, documentBookmarks } from "./outline";
import { openFiles } from "./openFiles";

describe("bookmarks", () => {
  it("cleans titles of control and direction characters and cuts long ones", () => {
    expect(cleanTitle("\u202eA\u0007  b\n")).toBe("A b");
    expect(cleanTitle("x".repeat(250))).toBe(`${"x".repeat(199)}…`);
  });

  it("points at the working page that shows the target, and drops entries of removed pages", async () => {
    const doc = await openFiles([{ name: "a.pdf", bytes: await makePdfBytes([["one"], ["two"]], { outline: true }) }]);
    const moved = movePages(doc, new Set([doc.pages[0].id]), 1);
    expect(await documentBookmarks(moved)).toMatchObject([{ title: "Start", pageNumber: 2, pageId: doc.pages[0].id }]);
    const without = deletePages(doc, new Set([doc.pages[0].id]));
    expect(without.ok && (await documentBookmarks(without.doc))).toEqual([]);
  });
});
