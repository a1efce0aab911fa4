import { describe, expect, it } from "vitest";
import { makeAction, makeActionSource } from "../../test/factory";
import type { Action } from "./api";
import { chipLabel, countBadge, editPatch, matchProjects, parentsFirst, recreateInput, shownSource, tagChanges, tagSuggestions, undoInput } from "./linkRules";

const action = (id: string, title = id, extra: Partial<Action> = {}) => makeAction({ id, title, ...extra });

const source = (id: string, primary: boolean, removed: number | null = null) =>
  makeActionSource({ source_id: id, source_label: id, is_primary: primary, source_removed_at: removed });

describe("the shown source", () => {
  it.each([
    ["a live primary before a live secondary", [source("s", false), source("p", true)], "p", false],
    ["a live secondary before a removed primary", [source("p", true, 5), source("s", false)], "s", false],
    ["the removed primary when all are removed", [source("s", false, 5), source("p", true, 5)], "p", true],
  ])("%s", (_, sources, id, removed) => {
    expect(shownSource(sources)).toEqual({ source: expect.objectContaining({ source_id: id }), removed });
  });
  it("shows no chip without sources", () => expect(shownSource([])).toBeNull());
});

describe("chip and badge texts", () => {
  it("cuts a label past 28 characters to 27 and an ellipsis", () => {
    expect(chipLabel("é".repeat(28))).toBe("é".repeat(28));
    expect(chipLabel("é".repeat(29))).toBe(`${"é".repeat(27)}…`);
  });
  it.each([
    [0, null],
    [Number.NaN, null],
    [3.7, "3"],
    [100, "99+"],
  ])("count %s", (count, text) => expect(countBadge(count)).toBe(text));
});

describe("project matching", () => {
  const projects = [action("1", "Rénovation cuisine"), action("2", "Renouveler le bail"), action("3", "Cours de piano"), action("4", "Réseau")];
  it("finds an accented title from a query typed without accents, starts-with first", () => {
    expect(matchProjects("renov", projects).map((p) => p.id)).toEqual(["1", "2"]);
    expect(matchProjects("re", projects).map((p) => p.id)).toEqual(["4", "2", "1", "3"]);
  });
  it("leaves out the excluded ones", () => {
    expect(matchProjects("", projects, new Set(["1"])).map((p) => p.id)).toEqual(["2", "3", "4"]);
  });
});

describe("tags, edits and undo", () => {
  it("suggests known tags not chosen, containing the text", () => {
    expect(tagSuggestions(["Urgent", "maison", "urgence"], ["urgence"], "URG")).toEqual(["Urgent"]);
  });
  it("adds the new tags and removes the dropped ones, trimmed and once", () => {
    expect(tagChanges(["a", "b"], [" b ", "c", "c", ""])).toEqual({ added: ["c"], removed: ["a"] });
  });
  it("clears an emptied description and due date", () => {
    expect(editPatch({ title: " T ", description: "  ", status: "done", priority: "low", due: "" })).toEqual({
      title: "T",
      description: null,
      status: "done",
      priority: "low",
      due_date: null,
    });
  });
  it("re-creates a child under its parent's new id", () => {
    const recreated = new Map([["old-parent", "new-parent"]]);
    expect(recreateInput(action("c", "Enfant", { parent_id: "old-parent" }), recreated).parent_id).toBe("new-parent");
    expect(recreateInput(action("c", "Enfant", { parent_id: "kept" }), recreated).parent_id).toBe("kept");
  });
});

describe("undo of a deletion", () => {
  // The list is sorted by priority, so a high-priority child comes before its project.
  const project = action("p", "Projet");
  const child = action("c", "Enfant", { parent_id: "p", priority: "critical" });
  const grandChild = action("g", "Petit-enfant", { parent_id: "c" });
  const other = action("o", "Autre", { parent_id: "alive" });

  it("re-creates parents before their children whatever the deletion order", () => {
    expect(parentsFirst([grandChild, child, other, project]).map((a) => a.id)).toEqual(["p", "c", "g", "o"]);
  });
  it("keeps each action once, even on a parent loop", () => {
    const a = action("a", "A", { parent_id: "b" });
    const b = action("b", "B", { parent_id: "a" });
    expect(parentsFirst([a, b]).map((x) => x.id).sort()).toEqual(["a", "b"]);
  });
  it.each([
    ["a parent re-created names its new id", new Map([["p", "p2"]]), "p2"],
    ["a parent deleted with it and not re-created leaves a root", new Map<string, string>(), undefined],
  ])("%s", (_, recreated, parent) => {
    expect(undoInput(child, recreated, new Set(["p", "c"])).parent_id).toBe(parent);
  });
  it("keeps a live parent that was not deleted", () => {
    expect(undoInput(other, new Map(), new Set(["o"])).parent_id).toBe("alive");
  });
});
