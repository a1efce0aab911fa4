// A spreadsheet back end kept in memory for tests and benchmarks of the page's structural
// edits: it moves cells on a structural change as the store does, keeps named ranges and
// sheet settings, and can be told to fail one call by name.
import type { Cell, NamedRange, Sheet, StructuralChangeInput } from "../modules/tabrio/api";
import { mapIndex } from "../modules/tabrio/references/mapping";
import { SettingsStore } from "../modules/tabrio/settings/settingsStore";
import type { StructuralEditDeps } from "../modules/tabrio/page/structuralEdit";

export function makeSheet(id: string, name: string, over: Partial<Sheet> = {}): Sheet {
  return { id, spreadsheet_id: "wb", name, order_index: 0, row_count: 1000, col_count: 26, color_id: null, color_hex: null, created_at: 1, updated_at: 1, ...over };
}

export type StoredRange = { -readonly [K in keyof NamedRange]: NamedRange[K] };

export function namedRange(id: string, range_ref: string, sheet_id: string | null): StoredRange {
  return { id, spreadsheet_id: "wb", sheet_id, name: id, range_ref, description: null, created_at: 1, updated_at: 1 };
}

/** Cells by sheet id, then by "row,col". */
export function workbookBackEnd(cells: Record<string, Record<string, string>>, ranges: StoredRange[], settings: Record<string, string> = {}) {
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
        getSheetSettings: async () => (check("getSheetSettings"), [...stored]).map(([key, value_json]) => ({ key, value_json })),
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
        return { deleted_cells: deleted, deleted_metadata: [], sheet: makeSheet(input.sheet_id, "x") };
      },
      listNamedRanges: async () => ranges.map((r) => ({ ...r })),
      updateNamedRange: async (id, patch) => {
        check("updateNamedRange");
        ranges.find((r) => r.id === id)!.range_ref = patch.range_ref!;
      },
    },
  };
  return { deps, store, ranges, stored, fail: (name: string) => (failOn = name) };
}
