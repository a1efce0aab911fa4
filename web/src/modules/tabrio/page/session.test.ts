import { beforeEach, describe, expect, it, vi } from "vitest";
import { invoke } from "../../../ipc/transport";
import { Workbook } from "../../../formula";
import { FormulaEngine } from "../../../formula/engine";
import { packCells } from "../exchange/model";
import { type ImportApi, importUnderWay, startImportedWorkbook } from "../exchange/writeImport";
import { FIRST_SCREEN, NO_CELLS, WorkbookSession } from "./session";

vi.mock("../../../ipc/transport", () => ({ invoke: vi.fn(), listen: vi.fn() }));

const sheet = (id: string, order_index: number) => ({ id, spreadsheet_id: "w", name: id, order_index, row_count: 100, col_count: 26, created_at: 0, updated_at: 0 });
const cell = (sheet_id: string, row: number, col: number, value: string) => ({ sheet_id, row, col, value, formatted_value: null, data_type: "text", created_at: 0, updated_at: 0 });
type StoredCell = ReturnType<typeof cell>;
/** The cells as the list answers them: whole, or each as [row, col, value] when only texts are asked. */
const listed = (args: Record<string, unknown>, cells: StoredCell[]) => (args.textsOnly === true ? cells.map((c) => [c.row, c.col, c.value]) : cells);

/** A workbook of two sheets whose second one is active; cells of any other sheet cannot be read. */
const replies: Record<string, (args: Record<string, unknown>) => unknown> = {
  cmd_tabrio_get_spreadsheet: ({ id }) => ({
    spreadsheet: { id, name: "W", description: null, created_at: 0, updated_at: 0, last_opened_at: null, active_sheet_id: "s2" },
    sheets: [sheet("s1", 0), sheet("s2", 1)],
  }),
  cmd_tabrio_list_named_ranges: () => [],
  cmd_tabrio_list_cells: (args) => {
    const { sheetId } = args;
    if (sheetId === "s1") return listed(args, [cell("s1", 0, 0, "4")]);
    if (sheetId === "s2") return listed(args, [cell("s2", 0, 0, "=s1!A1*2"), cell("s2", 1, 0, "=s1!A1+1")]);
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

  /** The cell reads made, "first" naming the read of a sheet's first screen. */
  const cellReads = () =>
    vi
      .mocked(invoke)
      .mock.calls.filter(([name]) => name === "cmd_tabrio_list_cells")
      .map(([, args]) => {
        const { sheetId, range } = args as { sheetId: string; range: unknown };
        return range ? `${sheetId} first` : sheetId;
      });

  it.each([
    ["no hint", null, ["s2 first", "s2", "s1"]],
    ["the active sheet, read before the workbook", "s2", ["s2 first", "s2", "s1"]],
    // A stale list: the hinted sheet is gone; its failed read is no failure of the opening.
    ["a sheet the workbook no longer has", "gone", ["gone first", "gone", "s2 first", "s2", "s1"]],
  ])("with %s reads each sheet's cells once and computes across sheets", async (_, hint, reads) => {
    // Each case opens a workbook of its own: none was shown before.
    const session = await WorkbookSession.open(`w-${String(hint)}`, { onBackgroundFailure: vi.fn(), workbook: new Workbook({ engine: new FormulaEngine() }) }, hint);
    expect(cellReads()).toEqual(reads);
    expect(session.activeSheetId).toBe("s2");
    expect(session.workbook.shown("s2", "A1")).toBe("8");
    expect(session.workbook.shown("s2", "A2")).toBe("5");
    // All in at once: drawn whole.
    expect(session.partial).toBeNull();
    if (hint !== null) expect(vi.mocked(invoke).mock.calls[0]![0]).toBe("cmd_tabrio_list_cells");
  });

  it("reads early, with no hint, the sheet it last showed of a workbook", async () => {
    const services = { onBackgroundFailure: vi.fn(), workbook: new Workbook({ engine: new FormulaEngine() }) };
    const first = await WorkbookSession.open("shown", services);
    first.selectSheet("s1");
    vi.mocked(invoke).mockClear();
    const again = await WorkbookSession.open("shown", { ...services, workbook: new Workbook({ engine: new FormulaEngine() }) });
    expect(cellReads()).toEqual(["s1 first", "s1", "s2 first", "s2"]);
    expect(again.workbook.shown("s2", "A1")).toBe("8");
  });
});

describe("after a version restore", () => {
  it("reads the list of workbooks again and shows the restored name", async () => {
    vi.mocked(invoke).mockReset();
    vi.mocked(invoke).mockImplementation(async (name, args) => replies[name]!(args as Record<string, unknown>));
    const session = await WorkbookSession.open("restored", { onBackgroundFailure: vi.fn(), workbook: new Workbook({ engine: new FormulaEngine() }) });
    const seen = vi.fn();
    session.subscribe(seen);
    const restored: typeof replies = { ...replies, cmd_tabrio_list_sheets: () => [sheet("s1", 0), sheet("s2", 1)], cmd_tabrio_list_spreadsheets: () => [{ ...session.spreadsheet, name: "Budget de mars" }] };
    vi.mocked(invoke).mockImplementation(async (name, args) => restored[name]!(args as Record<string, unknown>));
    await session.afterRestore();
    expect(vi.mocked(invoke).mock.calls.map(([name]) => name)).toContain("cmd_tabrio_list_spreadsheets");
    expect(session.spreadsheet.name).toBe("Budget de mars");
    expect(seen).toHaveBeenCalled();
  });
});

describe("opening a workbook whose active sheet is slow to read whole", () => {
  const firstScreen = [
    cell("s2", 0, 0, "=s1!A1*2"),
    cell("s2", 1, 0, "=A3+1"),
    cell("s2", 2, 0, "5"),
    cell("s2", 3, 0, "=SUM(A2:A3)"),
    cell("s2", 4, 0, "=A500"),
    cell("s2", 5, 0, "=B6"),
    cell("s2", 5, 1, "=A6"),
    cell("s2", 6, 0, "=INDIRECT(\"A3\")"),
  ];
  let release: (cells: unknown) => void;
  let fail: (error: unknown) => void;

  const open = (settings: unknown[] = []) => {
    vi.mocked(invoke).mockReset();
    vi.mocked(invoke).mockImplementation(async (name, args) => {
      const a = args as Record<string, unknown>;
      if (name === "cmd_tabrio_get_sheet_settings") return settings;
      if (name !== "cmd_tabrio_list_cells" || a.sheetId !== "s2") return replies[name]!(a);
      if (a.range) return listed(a, firstScreen);
      return new Promise((resolve, reject) => ((release = (cells) => resolve(listed(a, cells as StoredCell[]))), (fail = reject)));
    });
    return WorkbookSession.open(`slow-${Math.random()}`, { onBackgroundFailure: vi.fn(), workbook: new Workbook({ engine: new FormulaEngine() }) });
  };

  /** The session's `partial` each time it changes, until it is whole. */
  const partials = (session: WorkbookSession) => {
    const seen = [session.partial];
    session.subscribe(() => seen.at(-1) !== session.partial && seen.push(session.partial));
    return seen;
  };
  const shownFrom = (session: WorkbookSession, part: typeof FIRST_SCREEN) =>
    new Promise<void>((done) => {
      const off = session.subscribe(() => session.partial === part && (off(), done()));
    });

  it("is drawn as a frame, then from its first screen, computing only what that part settles, then whole", async () => {
    const session = await open();
    const seen = partials(session);
    expect(session.settledAt(0, 2), "no cell is settled in the frame").toBe(false);
    await shownFrom(session, FIRST_SCREEN);
    const settled = (address: string) => {
      const col = address.charCodeAt(0) - 65;
      return session.settledAt(Number(address.slice(1)) - 1, col);
    };
    expect(
      ["A1", "A2", "A3", "A4", "A5", "A6", "B6", "A7", "C1", "A151", "BM1"].map((a) => [a, settled(a)]),
      "another sheet, a cell beyond the first screen, a loop and a reference made as it runs are not settled",
    ).toEqual([
      ["A1", false],
      ["A2", true],
      ["A3", true],
      ["A4", true],
      ["A5", false],
      ["A6", false],
      ["B6", false],
      ["A7", false],
      ["C1", true],
      ["A151", false],
      ["BM1", false],
    ]);
    expect(session.workbook.shown("s2", "A4")).toBe("11");

    release([...firstScreen, cell("s2", 499, 0, "3")]);
    await session.complete;
    expect(session.partial).toBeNull();
    expect(settled("A5")).toBe(true);
    expect(session.workbook.shown("s2", "A1")).toBe("8");
    expect(session.workbook.shown("s2", "A5")).toBe("3");
    expect(seen).toEqual([NO_CELLS, FIRST_SCREEN, null]);
  });

  it("is drawn whole after its frame when all of its cells are in moments later", async () => {
    const session = await open();
    const seen = partials(session);
    release([...firstScreen, cell("s2", 499, 0, "3")]);
    await session.complete;
    expect(seen).toEqual([NO_CELLS, null]);
    expect(session.workbook.shown("s2", "A5")).toBe("3");
  });

  it("is drawn whole, never as a frame, when all of its cells come with its first screen", async () => {
    let answer!: () => void;
    const both = new Promise<void>((done) => (answer = done));
    vi.mocked(invoke).mockReset();
    vi.mocked(invoke).mockImplementation(async (name, args) => {
      const a = args as Record<string, unknown>;
      if (name !== "cmd_tabrio_list_cells" || a.sheetId !== "s2") return replies[name]!(a);
      await both;
      return listed(a, firstScreen);
    });
    const opening = WorkbookSession.open(`together-${Math.random()}`, { onBackgroundFailure: vi.fn(), workbook: new Workbook({ engine: new FormulaEngine() }) });
    await new Promise((done) => setTimeout(done, 10));
    answer();
    const session = await opening;
    expect(session.partial).toBeNull();
    await session.complete;
    expect(session.partial).toBeNull();
  });

  it("rejects its completion when the whole read fails", async () => {
    const session = await open();
    fail({ kind: "Database", message: "lu à moitié" });
    await expect(session.complete).rejects.toEqual({ kind: "Database", message: "lu à moitié" });
  });

  it("waits for every cell when the sheet is filtered, since its filter hides rows by all of them", async () => {
    const opening = open([{ key: "filter", value_json: JSON.stringify({ range: { r1: 0, c1: 0, r2: 10, c2: 0 }, columns: {} }) }]);
    await new Promise((done) => setTimeout(done, 100));
    release(firstScreen);
    const session = await opening;
    expect(session.partial).toBeNull();
  });
});

describe("opening a workbook whose import is still writing its cells", () => {
  it("is drawn from its first screen, then computed whole from the imported texts, and takes input once they are all stored", async () => {
    let release!: () => void;
    const held = new Promise<void>((done) => (release = done));
    const written: string[] = [];
    const importApi = {
      createSpreadsheet: async () => ({ id: "w-import" }),
      getSpreadsheet: async () => ({ sheets: [{ id: "s1", name: "Feuille 1" }] }),
      createSheet: async () => ({ id: "s2" }),
      renameSheet: async () => null,
      setSheetDimensions: async () => null,
      setSheetSetting: async () => null,
      applyStructuralChange: async () => null,
      setActiveSheet: async () => null,
      deleteSpreadsheet: async () => null,
      setSpreadsheetSetting: async () => null,
      deleteSpreadsheetSetting: async () => null,
      setCellColumns: async (sheetId: string, cells: { rows: readonly number[] }) => {
        if (cells.rows.some((row) => row >= 150)) await held;
        written.push(`${sheetId}:${cells.rows.length}`);
        return cells.rows.length;
      },
    } as unknown as ImportApi;
    const book = {
      sheets: [
        { name: "s1", rowCount: 1, colCount: 1, ...packCells([{ row: 0, col: 0, value: "4", format: "number", numberStyle: { decimals: 3 } }]), settings: {} },
        { name: "s2", rowCount: 500, colCount: 1, ...packCells([{ row: 0, col: 0, value: "=s1!A1*2" }, { row: 499, col: 0, value: "=A1+1", format: "percent", numberStyle: { decimals: 1 } }]), settings: {} },
      ],
      unknownFunctions: [],
      externalFormulas: [],
      cutTexts: [],
      dropped: {},
    };
    const { id, stored } = await startImportedWorkbook(importApi, "Import", book);
    // The page lets the rest be written once its own reads of the store are answered.
    const released = vi.spyOn(importUnderWay(id)!, "release");
    vi.mocked(invoke).mockReset();
    vi.mocked(invoke).mockImplementation(async (name, args) => replies[name]!(args as Record<string, unknown>));
    const session = await WorkbookSession.open(id, { onBackgroundFailure: vi.fn(), workbook: new Workbook({ engine: new FormulaEngine() }) });
    expect(session.storing).not.toBeNull();
    expect(session.cellText(0, 0), "its frame is drawn at once, its sheets known").toBe("");
    // Every value is computed from the import before the store holds its last cells, and
    // before the page's thread makes the rest's slices.
    const releasedBeforeWhole = await new Promise<number>((done) => {
      const off = session.subscribe(() => session.partial === null && (off(), done(released.mock.calls.length)));
    });
    expect(releasedBeforeWhole).toBe(0);
    expect(session.workbook.shown("s2", "A500")).toBe("9");
    expect(written).toEqual(["s1:1"]);
    await vi.waitFor(() => expect(released).toHaveBeenCalled());
    expect(session.storing, "no input while cells are still written").not.toBeNull();
    // The number styles, not in the store yet, come from the import: the shown sheet's and another's.
    expect(session.settings.document("s2", "number_styles")).toEqual({ "499,0": { decimals: 1 } });
    await session.settings.load("s1");
    expect(session.settings.document("s1", "number_styles")).toEqual({ "0,0": { decimals: 3 } });
    // The whole sheets are never read back from the store.
    const whole = vi.mocked(invoke).mock.calls.filter(([name, args]) => name === "cmd_tabrio_list_cells" && !(args as { range?: unknown }).range);
    expect(whole).toEqual([]);
    release();
    await stored;
    await session.complete;
    expect(session.storing).toBeNull();
    expect(written).toEqual(["s1:1", "s2:2"]);
  });
});
