import { describe, expect, it } from "vitest";
import { makeAction } from "../../test/factory";
import { ageOf, mergeRecent, sortOpenActions, type RecentItem } from "./homeRules";

const NOW = new Date(2027, 4, 20, 12, 0).getTime();
const MIN = 60_000;
const item = (id: string, module: RecentItem["module"], ago: number): RecentItem => ({ id, module, title: id, updated_at: NOW - ago });

describe("home page", () => {
  it("lists a document edited a minute ago before three notes edited yesterday, aged 1 min", () => {
    const notes = [item("n1", "notella", 26 * 60 * MIN), item("n2", "notella", 25 * 60 * MIN), item("n3", "notella", 24 * 60 * MIN)];
    const merged = mergeRecent([[item("d1", "scriva", MIN)], notes, []]);
    expect(merged.map((r) => r.id)).toEqual(["d1", "n3", "n2", "n1"]);
    expect(ageOf(merged[0].updated_at, NOW)).toEqual({ unit: "minAgo", count: 1 });
    expect(ageOf(merged[1].updated_at, NOW)).toEqual({ unit: "dAgo", count: 1 });
  });

  it("keeps the seven newest", () => {
    const many = Array.from({ length: 9 }, (_, i) => item(`d${i}`, "scriva", i * MIN));
    expect(mergeRecent([many]).map((r) => r.id)).toEqual(["d0", "d1", "d2", "d3", "d4", "d5", "d6"]);
  });

  it.each([
    [30_000, { unit: "justNow" }],
    [59 * MIN, { unit: "minAgo", count: 59 }],
    [60 * MIN, { unit: "hAgo", count: 1 }],
    [23 * 60 * MIN + 59 * MIN, { unit: "hAgo", count: 23 }],
    [48 * 60 * MIN, { unit: "dAgo", count: 2 }],
  ])("an age of %i ms", (ago, age) => {
    expect(ageOf(NOW - ago, NOW)).toEqual(age);
  });

  it("puts overdue actions first, then by due date, dated before undated, undated newest first", () => {
    const actions = [
      makeAction({ id: "undated-old", due_date: null, created_at: 1 }),
      makeAction({ id: "soon", due_date: NOW + 60 * MIN }),
      makeAction({ id: "undated-new", due_date: null, created_at: 2 }),
      makeAction({ id: "later", due_date: NOW + 600 * MIN }),
      makeAction({ id: "overdue", due_date: NOW - 5 * MIN }),
      makeAction({ id: "long-overdue", due_date: NOW - 900 * MIN }),
    ];
    expect(sortOpenActions(actions, NOW).map((a) => a.id)).toEqual(["long-overdue", "overdue", "soon", "later", "undated-new", "undated-old"]);
  });
});
