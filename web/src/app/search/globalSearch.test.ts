import { describe, expect, it, vi } from "vitest";
import type { SearchHit } from "../moduleContract";
import { eventLine, matchesQuery, searchEverywhere, toggleFilter, visibleGroups, type SearchSource } from "./globalSearch";

vi.mock("../../ipc/transport", () => ({ invoke: vi.fn(), listen: vi.fn() }));

const hits = (module: SearchHit["module"], count: number): SearchHit[] =>
  Array.from({ length: count }, (_, i) => ({ module, target: `${module}${i}`, title: `${module} ${i}`, detail: "" }));
const source = (module: SearchHit["module"], run: SearchSource["run"]): SearchSource => ({ module, labelKey: `search.modules.${module}`, run });

describe("global search", () => {
  it("leaves out a failed module, keeps five per module and puts the fullest group first", async () => {
    const groups = await searchEverywhere("rapport", "fr-FR", [
      source("kalora", () => Promise.reject(new Error("down"))),
      source("foldane", async () => hits("foldane", 2)),
      source("notella", async () => hits("notella", 8)),
      source("tabrio", async () => []),
      source("scriva", async () => hits("scriva", 1)),
    ]);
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
    expect(visibleGroups([{ module: "scriva", results: hits("scriva", 1) }, { module: "notella", results: hits("notella", 1) }], enabled).map((g) => g.module)).toEqual(["notella"]);
  });

  it("matches a list's names without case or accents", () => {
    expect(matchesQuery("ecole", "Budget École 2027")).toBe(true);
    expect(matchesQuery(" BUDGET ", null, "budget")).toBe(true);
    expect(matchesQuery("budget", "Bilan", null)).toBe(false);
  });

  it("shows an event's start in the user's locale, then its place", () => {
    const start = new Date(2027, 2, 12, 9, 30).getTime();
    expect(eventLine(start, "Salle B", "fr-FR")).toBe("12 mars 2027, 09:30 · Salle B");
    expect(eventLine(start, null, "fr-FR")).toBe("12 mars 2027, 09:30");
  });
});
