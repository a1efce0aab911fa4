import { describe, expect, it } from "vitest";
import { pickerRows } from "./pickerRows";

const items = ["Rapport annuel", "Budget 2027", "rapport mensuel", "Courrier"].map((title) => ({ title }));

describe("pickerRows", () => {
  it.each([
    ["", ["Rapport annuel", "Budget 2027", "rapport mensuel", "Courrier"], null],
    ["  RAPPORT ", ["Rapport annuel", "rapport mensuel"], "RAPPORT"],
    ["budget 2027", ["Budget 2027"], null],
    ["facture", [], "facture"],
  ])("filter %j shows %j and offers %j", (filter, titles, creatable) => {
    const rows = pickerRows(items, filter);
    expect(rows.shown.map((item) => item.title)).toEqual(titles);
    expect(rows.creatable).toBe(creatable);
  });

  it("shows at most eight matches and still sees an exact title beyond them", () => {
    const many = Array.from({ length: 12 }, (_, i) => ({ title: `note ${i}` })).concat({ title: "Note" });
    const rows = pickerRows(many, "note");
    expect(rows.shown).toHaveLength(8);
    expect(rows.creatable).toBeNull();
  });
});
