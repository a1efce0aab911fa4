import { describe, expect, it } from "vitest";
import type { Cell, NamedRange, Sheet, StructuralChangeInput } from "../api";
import { mapIndex } from "../references/mapping";
import { SettingsStore } from "../settings/settingsStore";
import { refusal, runStructuralEdit, undoStructuralEdit, type StructuralEditDeps } from "./structuralEdit";

const sheet = (id: string, name: string, over: Partial<Sheet> = {}): Sheet => ({
  id,
  spreadsheet_id: "wb",
  name,
  order_index: 0,
  row_count: 1000,
  col_count: 26,
  color_id: null,
  color_hex: null,
  created_at: 1,
  updated_at: 1,
  ...over,
});

/** A workbook back end in memory that moves cells like the store does; `failOn` names a call to fail. */
type StoredRange = { -readonly [K in keyof NamedRange]: NamedRange[K] };

function workbookBackEnd(cells: Record<string, Record<string, string>>, ranges: StoredRange[], settings: Record<string, string> = {}) {
  const store = new Map(Object.entries(cells).map(([id, c]) => [id, new Map(Object.entries(c))]));
  const stored = new Map(Object.entries(settings));
  let failOn = "";
  const check = (name: string) => {
    if (failOn === name) throw { kind: "DatabaseError", message: `${name} failed` };
  };
  const asCell = (sheet_id: string, key: string, value: string): Cell => {
    const [row, col] = key.split(",").map(Number) as [number, number];
    return { sheet_id, row, col, value, formatted_value: null, data_type: "text", created_at: 1, updated_at: 1 };
  };
  const deps: StructuralEditDeps = {
    flushCells: async () => {},
    settings: new SettingsStore(
      {
        getSheetSettings: async () => [...stored].map(([key, value_json]) => ({ key, value_json })),
        setSheetSetting: async (_s, key, json) => {
          check("setSheetSetting");
          stored.set(key, json);
        },
        deleteSheetSetting: async (_s, key) => void stored.delete(key),
      },
      () => {},
      null,
    ),
    api: {
      listCells: async (id) => [...(store.get(id) ?? [])].map(([k, v]) => asCell(id, k, v)),
      applyStructuralChange: async (input: StructuralChangeInput) => {
        const sheetCells = store.get(input.sheet_id)!;
        const deleted: Cell[] = [];
        const next = new Map<string, string>();
        for (const [key, value] of sheetCells) {
          const [row, col] = key.split(",").map(Number) as [number, number];
          const at = mapIndex(input, input.axis === "row" ? row : col);
          if (at === null) deleted.push(asCell(input.sheet_id, key, value));
          else next.set(input.axis === "row" ? `${at},${col}` : `${row},${at}`, value);
        }
        store.set(input.sheet_id, next);
        for (const w of input.cell_writes ?? []) store.get(w.sheet_id)!.set(`${w.row},${w.col}`, w.value!);
        return { deleted_cells: deleted, deleted_metadata: [], sheet: sheet(input.sheet_id, "x") };
      },
      listNamedRanges: async () => ranges.map((r) => ({ ...r })),
      updateNamedRange: async (id, patch) => {
        check("updateNamedRange");
        ranges.find((r) => r.id === id)!.range_ref = patch.range_ref!;
      },
      deleteNamedRange: async (id) => void ranges.splice(ranges.findIndex((r) => r.id === id), 1),
      createNamedRange: async (input) => {
        const created = { ...namedRange(`new-${input.name}`, input.range_ref, input.sheet_id ?? null), name: input.name };
        ranges.push(created);
        return created;
      },
    },
  };
  return { deps, store, ranges, stored, fail: (name: string) => (failOn = name) };
}

const namedRange = (id: string, range_ref: string, sheet_id: string | null): StoredRange => ({
  id,
  spreadsheet_id: "wb",
  sheet_id,
  name: id,
  range_ref,
  description: null,
  created_at: 1,
  updated_at: 1,
});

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

  it("refuses an insert past the sheet's limit and a delete of every row", () => {
    expect(refusal(sheet("s", "S", { row_count: 1_048_570 }), { axis: "row", mode: "insert", index: 0, count: 10 })).toBe("sheetLimit");
    expect(refusal(sheet("s", "S", { row_count: 1_048_570 }), { axis: "row", mode: "insert", index: 0, count: 6 })).toBeNull();
    expect(refusal(sheet("s", "S", { col_count: 3 }), { axis: "col", mode: "delete", index: 0, count: 3 })).toBe("tooMany");
  });
});
