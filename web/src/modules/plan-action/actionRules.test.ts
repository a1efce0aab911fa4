import { describe, expect, it } from "vitest";
import { activePreset, buildTree, DAY_MS, dueLabel, failureKey, presetFilter, startOfDay, toggleMember, togglePreset } from "./actionRules";
import { createInput } from "./linkRules";
import { suggestedProjectName } from "./GroupDialog";
import { makeAction } from "../../test/factory";

const action = (id: string, parent_id: string | null = null) => makeAction({ id, parent_id });

describe("buildTree", () => {
  it("nests loaded children in load order and shows a child of an unloaded parent as a root", () => {
    const tree = buildTree([action("b", "a"), action("a"), action("c", "a"), action("orphan", "not-loaded")]);
    expect(tree.map((n) => n.action.id)).toEqual(["a", "orphan"]);
    expect(tree[0]!.children.map((n) => n.action.id)).toEqual(["b", "c"]);
  });
});

describe("due labels and presets", () => {
  const monday = new Date(2026, 11, 14, 10, 0).getTime();
  const sunday = new Date(2026, 11, 20, 10, 0).getTime();
  it.each([
    [0, { kind: "today" }],
    [1, { kind: "tomorrow" }],
    [3, { kind: "in", count: 3 }],
    [-2, { kind: "late", count: 2 }],
  ])("a due date %i days away", (days, expected) => {
    const due = startOfDay(monday) + days * DAY_MS;
    expect(dueLabel({ due_date: due, status: "todo" }, monday)).toEqual(expected);
  });
  it("shows the date of a closed action and nothing without a due date", () => {
    expect(dueLabel({ due_date: 5, status: "done" }, monday)).toEqual({ kind: "date", date: 5 });
    expect(dueLabel({ due_date: null, status: "todo" }, monday)).toEqual({ kind: "none" });
  });
  it("this week ends at next Monday's start: one day on a Sunday, seven on a Monday", () => {
    const onSunday = presetFilter("week", {}, sunday);
    expect(onSunday.due_date_before! - startOfDay(sunday)).toBe(DAY_MS);
    const onMonday = presetFilter("week", {}, monday);
    expect(onMonday.due_date_before! - startOfDay(monday)).toBe(7 * DAY_MS);
    expect(activePreset(onMonday, monday)).toBe("week");
  });
  it("overdue sets the open statuses; pressing it again removes the bounds and the statuses", () => {
    const overdue = togglePreset("overdue", { priority: ["high"] }, monday);
    expect(overdue).toEqual({ priority: ["high"], due_date_before: startOfDay(monday), status: ["todo", "in_progress", "waiting"] });
    expect(togglePreset("overdue", overdue, monday)).toEqual({ priority: ["high"] });
  });
  it("removing the last chip removes the key", () => {
    expect(toggleMember(toggleMember({}, "status", "done"), "status", "done")).toEqual({});
  });
});

describe("failure texts and the create input", () => {
  it("has its own text for the two kinds without message", () => {
    expect(failureKey({ kind: "MaxDepthExceeded" }, "errors.create")).toBe("errors.maxDepth");
    expect(failureKey({ kind: "SessionRequired" }, "errors.create")).toBe("errors.sessionRequired");
    expect(failureKey({ kind: "DatabaseError", message: "x" }, "errors.create")).toBe("errors.create");
  });
  it("trims the texts and leaves out an empty description and due date", () => {
    expect(createInput({ title: "  Titre ", description: "   ", status: "todo", priority: "high", due: "" })).toEqual({
      title: "Titre",
      status: "todo",
      priority: "high",
    });
  });
});

describe("grouping into a project", () => {
  it("suggests the most urgent title, the most recently changed first among equals", () => {
    const high = { ...action("Haute ancienne"), priority: "high" as const, updated_at: 1 };
    const highRecent = { ...action("Haute récente"), priority: "high" as const, updated_at: 5 };
    expect(suggestedProjectName([action("Moyenne"), high, highRecent])).toBe("Haute récente");
    expect(suggestedProjectName([])).toBe("");
  });
});
