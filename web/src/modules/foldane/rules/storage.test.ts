// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { MAX_RECENTS, readAddedFolders, readFileColors, readRecents, recordRecent, withFileColor } from "./storage";

beforeEach(() => localStorage.clear());

describe("explorer storage", () => {
  it("keeps one recent entry per path, newest first, at most 20", () => {
    for (let i = 0; i < 25; i++) recordRecent({ path: `/f${i % 22}`, name: `f${i}`, kind: "folder", visited_at: i });
    const recents = readRecents();
    expect(recents).toHaveLength(MAX_RECENTS);
    expect(new Set(recents.map((entry) => entry.path)).size).toBe(MAX_RECENTS);
    expect(recents[0]).toMatchObject({ path: "/f2", visited_at: 24 });
  });

  it.each([
    ["varelix.foldane.recents", "{broken", () => readRecents(), []],
    ["varelix.foldane.recents", JSON.stringify([{ path: "/a", name: "a", kind: "disk" }, { path: "/b", name: "b", kind: "file" }]), () => readRecents().map((e) => e.path), ["/b"]],
    ["varelix.foldane.addedFolders", JSON.stringify(["/nas", "", 3]), () => readAddedFolders(), ["/nas"]],
    ["varelix.foldane.fileColors", JSON.stringify({ "/a": "red", "/b": "", "/c": 1 }), () => readFileColors(), { "/a": "red" }],
  ])("reads %s leniently", (key, stored, read, expected) => {
    localStorage.setItem(key, stored);
    expect(read()).toEqual(expected);
  });

  it("removes the colour labels key once no label is left", () => {
    const labelled = withFileColor({}, "/a.txt", "blue");
    expect(JSON.parse(localStorage.getItem("varelix.foldane.fileColors")!)).toEqual({ "/a.txt": "blue" });
    withFileColor(labelled, "/a.txt", null);
    expect(localStorage.getItem("varelix.foldane.fileColors")).toBeNull();
  });
});
