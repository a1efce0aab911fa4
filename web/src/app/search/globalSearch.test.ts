import { describe, expect, it, vi } from "vitest";
import { eventLine, searchEverywhere, toggleFilter, visibleGroups, type SearchBackend, type SearchResult } from "./globalSearch";

vi.mock("../../ipc/transport", () => ({ invoke: vi.fn(), listen: vi.fn() }));

const notes = (count: number): SearchResult[] =>
  Array.from({ length: count }, (_, i) => ({ module: "notella", target: `n${i}`, title: `Note ${i}`, excerpt: "" }));
const doc: SearchResult = { module: "scriva", target: "d1", title: "Doc", excerpt: "" };
const file: SearchResult = { module: "foldane", target: "/a/b.txt", title: "b.txt", path: "/a/b.txt" };

describe("global search", () => {
  it("leaves out a failed module, keeps five per module and puts the fullest group first", async () => {
    const backend: SearchBackend = {
      kalora: () => Promise.reject(new Error("down")),
      foldane: async () => [file, { ...file, target: "/a/c.txt" }],
      notella: async () => notes(8),
      scriva: async () => [doc],
    };
    const groups = await searchEverywhere("rapport", backend);
    expect(groups.map((group) => [group.module, group.results.length])).toEqual([
      ["notella", 5],
      ["foldane", 2],
      ["scriva", 1],
    ]);
  });

  it("hides the groups of modules turned off and never turns off the last chip", () => {
    let enabled = toggleFilter(new Set(["scriva", "notella"] as const), "scriva");
    expect([...enabled]).toEqual(["notella"]);
    enabled = toggleFilter(enabled, "notella");
    expect([...enabled]).toEqual(["notella"]);
    expect(visibleGroups([{ module: "scriva", results: [doc] }, { module: "notella", results: notes(1) }], enabled).map((g) => g.module)).toEqual(["notella"]);
  });

  it("shows an event's start in the user's locale, then its place", () => {
    const start = new Date(2027, 2, 12, 9, 30).getTime();
    expect(eventLine(start, "Salle B", "fr-FR")).toBe("12 mars 2027, 09:30 · Salle B");
    expect(eventLine(start, null, "fr-FR")).toBe("12 mars 2027, 09:30");
  });
});
