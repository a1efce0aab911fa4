// The workbook commands the import writes through and the export reads back, held in memory,
// so that a file goes through the page's own import and export code in the tests.
import type * as tabrio from "../../api";
import type { CellRange, Sheet } from "../../api";
import type { ExportApi } from "../exportWorkbook";
import type { ImportApi } from "../writeImport";

interface StoredSheet {
  id: string;
  name: string;
  cells: Map<string, { row: number; col: number; value: string }>;
  metadata: Map<string, Record<string, unknown>>;
  settings: Map<string, string>;
}

export function memoryStore() {
  const sheets: StoredSheet[] = [];
  const workbookSettings = new Map<string, string>();
  const sheet = (id: string) => sheets.find((s) => s.id === id)!;
  const add = (name: string) => {
    const s: StoredSheet = { id: `s${sheets.length + 1}`, name, cells: new Map(), metadata: new Map(), settings: new Map() };
    sheets.push(s);
    return s;
  };
  const api = {
    createSpreadsheet: async () => {
      add("Feuille 1");
      return { id: "w1" };
    },
    getSpreadsheet: async () => ({ spreadsheet: { id: "w1" }, sheets: sheets.map((s) => ({ id: s.id, name: s.name })) }),
    renameSheet: async (id: string, name: string) => void (sheet(id).name = name),
    createSheet: async (_w: string, name: string) => ({ id: add(name).id }),
    setSheetDimensions: async () => null,
    setCellsBatch: async (id: string, cells: { row: number; col: number; value: string | null }[]) =>
      api.setCellColumns(id, { rows: cells.map((c) => c.row), cols: cells.map((c) => c.col), values: cells.map((c) => c.value) }),
    setCellColumns: async (id: string, cells: { rows: readonly number[]; cols: readonly number[]; values: readonly (string | null)[] }) => {
      // The store trims every value, as the back end does.
      cells.rows.forEach((row, i) => sheet(id).cells.set(`${row},${cells.cols[i]!}`, { row, col: cells.cols[i]!, value: (cells.values[i] ?? "").trim() }));
      return cells.rows.length;
    },
    applyStructuralChange: async (change: { sheet_id: string; metadata_writes: Record<string, unknown>[] }) => {
      for (const m of change.metadata_writes) sheet(change.sheet_id).metadata.set(`${m.row},${m.col}`, m);
      return null;
    },
    setSheetSetting: async (id: string, key: string, json: string) => void sheet(id).settings.set(key, json),
    setSpreadsheetSetting: async (_w: string, key: string, json: string) => void workbookSettings.set(key, json),
    deleteSpreadsheetSetting: async (_w: string, key: string) => void workbookSettings.delete(key),
    deleteSpreadsheet: async () => void sheets.splice(0),
    setActiveSheet: async () => null,
    listCells: async (id: string, range?: CellRange | null, textsOnly = false) => {
      const inRange = (c: { row: number; col: number }) => !range || (c.row >= range.row_from && c.row < range.row_to && c.col >= range.col_from && c.col < range.col_to);
      const cells = [...sheet(id).cells.values()].filter(inRange).sort((a, b) => a.row - b.row || a.col - b.col);
      return textsOnly ? cells.map((c) => [c.row, c.col, c.value] as const) : cells;
    },
    getCellMetadata: async (id: string) => [...sheet(id).metadata.values()],
    getSheetSettings: async (id: string) => [...sheet(id).settings].map(([key, value_json]) => ({ key, value_json })),
  };
  return { api: api as unknown as ImportApi & ExportApi & Pick<typeof tabrio, "setCellsBatch">, sheets: () => sheets.map((s) => ({ id: s.id, name: s.name }) as Sheet) };
}
