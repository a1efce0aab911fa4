import { beforeEach, describe, expect, it, vi } from "vitest";
import { invoke } from "../../../ipc/transport";
import { Workbook } from "../../../formula";
import { FormulaEngine } from "../../../formula/engine";
import { WorkbookSession } from "./session";

vi.mock("../../../ipc/transport", () => ({ invoke: vi.fn(), listen: vi.fn() }));

const sheet = (id: string, order_index: number) => ({ id, spreadsheet_id: "w", name: id, order_index, row_count: 100, col_count: 26, created_at: 0, updated_at: 0 });
const cell = (sheet_id: string, row: number, col: number, value: string) => ({ sheet_id, row, col, value, formatted_value: null, data_type: "text", created_at: 0, updated_at: 0 });

/** A workbook of two sheets whose second one is active; cells of any other sheet cannot be read. */
const replies: Record<string, (args: Record<string, unknown>) => unknown> = {
  cmd_tabrio_get_spreadsheet: ({ id }) => ({
    spreadsheet: { id, name: "W", description: null, created_at: 0, updated_at: 0, last_opened_at: null, active_sheet_id: "s2" },
    sheets: [sheet("s1", 0), sheet("s2", 1)],
  }),
  cmd_tabrio_list_named_ranges: () => [],
  cmd_tabrio_list_cells: ({ sheetId }) => {
    if (sheetId === "s1") return [cell("s1", 0, 0, "4")];
    if (sheetId === "s2") return [cell("s2", 0, 0, "=s1!A1*2"), cell("s2", 1, 0, "=s1!A1+1")];
    throw { kind: "NotFound", message: `sheet ${String(sheetId)}` };
  },
  cmd_tabrio_get_cell_metadata: ({ sheetId }) => {
    if (sheetId === "s1" || sheetId === "s2") return [];
    throw { kind: "NotFound", message: `sheet ${String(sheetId)}` };
  },
  cmd_tabrio_get_sheet_settings: () => [],
  cmd_tabrio_set_active_sheet: () => null,
};

describe("opening a workbook", () => {
  beforeEach(() => {
    vi.mocked(invoke).mockReset();
    vi.mocked(invoke).mockImplementation(async (name, args) => replies[name]!(args as Record<string, unknown>));
  });

  const cellReads = () => vi.mocked(invoke).mock.calls.filter(([name]) => name === "cmd_tabrio_list_cells").map(([, args]) => (args as { sheetId: string }).sheetId);

  it.each([
    ["no hint", null, ["s1", "s2"]],
    ["the active sheet, read before the workbook", "s2", ["s2", "s1"]],
    // A stale list: the hinted sheet is gone; its failed read is no failure of the opening.
    ["a sheet the workbook no longer has", "gone", ["gone", "s1", "s2"]],
  ])("with %s reads each sheet's cells once and computes across sheets", async (_, hint, reads) => {
    // Each case opens a workbook of its own: none was shown before.
    const session = await WorkbookSession.open(`w-${String(hint)}`, { onBackgroundFailure: vi.fn(), workbook: new Workbook({ engine: new FormulaEngine() }) }, hint);
    expect(cellReads()).toEqual(reads);
    expect(session.activeSheetId).toBe("s2");
    expect(session.workbook.shown("s2", "A1")).toBe("8");
    expect(session.workbook.shown("s2", "A2")).toBe("5");
    if (hint !== null) expect(vi.mocked(invoke).mock.calls[0]![0]).toBe("cmd_tabrio_list_cells");
  });

  it("reads early, with no hint, the sheet it last showed of a workbook", async () => {
    const services = { onBackgroundFailure: vi.fn(), workbook: new Workbook({ engine: new FormulaEngine() }) };
    const first = await WorkbookSession.open("shown", services);
    first.selectSheet("s1");
    vi.mocked(invoke).mockClear();
    const again = await WorkbookSession.open("shown", { ...services, workbook: new Workbook({ engine: new FormulaEngine() }) });
    expect(cellReads()).toEqual(["s1", "s2"]);
    expect(again.workbook.shown("s2", "A1")).toBe("8");
  });
});
