import { describe, expect, it } from "vitest";
import { makeSheet as sheet, namedRange, workbookBackEnd } from "../../../test/tabrioBackEnd";
import { SettingsUnavailable } from "../settings/settingsStore";
import { EditLeftPartly, refusal, runStructuralEdit, undoStructuralEdit } from "./structuralEdit";


/** A workbook back end in memory that moves cells like the store does; `failOn` names a call to fail. */
const snapshot = (b: ReturnType<typeof workbookBackEnd>) => ({
  cells: Object.fromEntries([...b.store].map(([id, c]) => [id, Object.fromEntries(c)])),
  ranges: b.ranges.map((r) => `${r.name}=${r.range_ref}`).sort(),
  settings: Object.fromEntries(b.stored),
});

const sheets = [sheet("s1", "Feuille 1"), sheet("s2", "Autre")];
const deleteRow3 = { axis: "row", mode: "delete", index: 2, count: 1 } as const;

function sample() {
  return workbookBackEnd(
    { s1: { "2,0": "3", "3,0": "4", "0,1": "=A4", "1,1": "+SUM(A1:A5)" }, s2: { "0,0": "=A4+'Feuille 1'!A4" } },
    [namedRange("wide", "A1:A5", null), namedRange("band", "A3", "s1"), namedRange("below", "A4:A5", "s1"), namedRange("other", "A4", "s2")],
    { frozen: '{"rows":4,"cols":0}', comments: '{"2,0":"gone","3,0":"moves"}' },
  );
}

describe("a structural edit", () => {
  it("rewrites formulas of every sheet, moves settings and named ranges, and undoes all of it", async () => {
    const back = sample();
    const before = snapshot(back);
    const undo = await runStructuralEdit(back.deps, "wb", sheets, sheets[0]!, deleteRow3);
    expect(snapshot(back)).toEqual({
      cells: { s1: { "2,0": "4", "0,1": "=A3", "1,1": "+SUM(A1:A4)" }, s2: { "0,0": "=A4+'Feuille 1'!A3" } },
      ranges: ["band=A3", "below=A3:A4", "other=A4", "wide=A1:A5"],
      settings: { frozen: '{"rows":3,"cols":0}', comments: '{"2,0":"moves"}' },
    });
    await undoStructuralEdit(back.deps, undo);
    expect(snapshot(back)).toEqual(before);
  });

  it("rewrites a workbook-wide range only in a workbook of one sheet", async () => {
    const back = workbookBackEnd({ s1: { "3,0": "4" } }, [namedRange("wide", "A1:A5", null)]);
    await runStructuralEdit(back.deps, "wb", [sheets[0]!], sheets[0]!, deleteRow3);
    expect(back.ranges.map((r) => r.range_ref)).toEqual(["A1:A4"]);
  });

  it("keeps going when a named range cannot be updated: the range keeps its reference", async () => {
    const back = sample();
    back.fail("updateNamedRange");
    await runStructuralEdit(back.deps, "wb", sheets, sheets[0]!, deleteRow3);
    expect(snapshot(back).ranges).toContain("below=A4:A5");
    expect(snapshot(back).cells.s1).toEqual({ "2,0": "4", "0,1": "=A3", "1,1": "+SUM(A1:A4)" });
  });

  it("says when putting back a failed edit failed too", async () => {
    const back = sample();
    back.fail("setSheetSetting");
    const original = back.deps.api.applyStructuralChange;
    let calls = 0;
    back.deps.api.applyStructuralChange = async (input) => {
      if (++calls === 2) throw { kind: "DatabaseError", message: "rollback failed" };
      return original(input);
    };
    await expect(runStructuralEdit(back.deps, "wb", sheets, sheets[0]!, deleteRow3)).rejects.toBeInstanceOf(EditLeftPartly);
  });

  it.each(["setSheetSetting"])("moves nothing when %s fails after the cells moved", async (failing) => {
    const back = sample();
    const before = snapshot(back);
    back.fail(failing);
    await expect(runStructuralEdit(back.deps, "wb", sheets, sheets[0]!, deleteRow3)).rejects.toMatchObject({ message: `${failing} failed` });
    back.fail("");
    expect(snapshot(back)).toEqual(before);
  });

  it("moves nothing when the sheet's settings cannot be read", async () => {
    const back = sample();
    const before = snapshot(back);
    back.fail("getSheetSettings");
    await expect(runStructuralEdit(back.deps, "wb", sheets, sheets[0]!, deleteRow3)).rejects.toBeInstanceOf(SettingsUnavailable);
    expect(snapshot(back)).toEqual(before);
  });

  it("refuses an insert past the sheet's limit and a delete of every row", () => {
    expect(refusal(sheet("s", "S", { row_count: 1_048_570 }), { axis: "row", mode: "insert", index: 0, count: 10 })).toBe("sheetLimit");
    expect(refusal(sheet("s", "S", { row_count: 1_048_570 }), { axis: "row", mode: "insert", index: 0, count: 6 })).toBeNull();
    expect(refusal(sheet("s", "S", { col_count: 3 }), { axis: "col", mode: "delete", index: 0, count: 3 })).toBe("tooMany");
  });
});
