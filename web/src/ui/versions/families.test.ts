import { describe, expect, it } from "vitest";
import { organiseFamilies } from "./families";

describe("families of documents", () => {
  it("puts derived items under their listed ancestor with their audience", () => {
    const items = [{ id: "copy2" }, { id: "budget" }, { id: "copy1" }, { id: "alone" }];
    const lineage = new Map([
      ["copy1", { originId: "budget", audience: "Clients" }],
      ["copy2", { originId: "copy1", audience: "Direction" }],
      ["alone", { originId: "deleted", audience: "x" }],
    ]);
    expect(organiseFamilies(items, lineage).map((r) => [r.item.id, r.audience, r.derived])).toEqual([
      ["budget", null, 2],
      ["copy2", "Direction", 0],
      ["copy1", "Clients", 0],
      ["alone", null, 0],
    ]);
  });
});
