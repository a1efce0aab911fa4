import { describe, expect, it } from "vitest";
import { makeSheet as sheet, namedRange, workbookBackEnd } from "../../../test/tabrioBackEnd";
import { SettingsUnavailable } from "../settings/settingsStore";
import { refusal, runStructuralEdit, undoStructuralEdit } from "./structuralEdit";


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
    [namedRange("wide", "A1:A5", null), namedRange("band", "A3", "s1"), namedRange("other", "A4", "s2")],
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
      ranges: ["other=A4", "wide=A1:A4"],
      settings: { frozen: '{"rows":3,"cols":0}', comments: '{"2,0":"moves"}' },
    });
    await undoStructuralEdit(back.deps, undo);
    expect(snapshot(back)).toEqual({ ...before, ranges: ["band=A3", "other=A4", "wide=A1:A5"] });
  });

  it.each(["setSheetSetting", "updateNamedRange"])("moves nothing when %s fails after the cells moved", async (failing) => {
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
