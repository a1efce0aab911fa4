// Writing an import: cells and formatting in slices of 100,000 per call with progress, and
// nothing left behind when a write fails.
import { describe, expect, it, vi } from "vitest";
import { type ImportedWorkbook, packCells } from "./model";
import { flushPendingSaves } from "../../../app/pendingSaves";
import { IMPORT_MARK, importedHere } from "./importMark";
import { type ImportApi, UNRELEASED_STORE_MS, importUnderWay, startImportedWorkbook, writeImportedWorkbook } from "./writeImport";

/** The import's calls, recorded; `failOn` names a command that fails; `before` runs before each call, and may hold or fail it. */
function recordingApi(failOn?: string, before?: (name: string, args: unknown[], calls: [string, unknown[]][]) => Promise<void> | void) {
  const calls: [string, unknown[]][] = [];
  const handler = (name: string, answer: unknown) => async (...args: unknown[]) => {
    await before?.(name, args, calls);
    calls.push([name, args]);
    if (name === failOn) throw { kind: "Internal", message: "disk full" };
    return answer;
  };
  const api = {
    createSpreadsheet: handler("createSpreadsheet", { id: "w1" }),
    getSpreadsheet: handler("getSpreadsheet", { spreadsheet: { id: "w1" }, sheets: [{ id: "s1", name: "Feuille 1" }] }),
    renameSheet: handler("renameSheet", null),
    createSheet: handler("createSheet", { id: "s2" }),
    setSheetDimensions: handler("setSheetDimensions", null),
    setCellColumns: handler("setCellColumns", 0),
    applyStructuralChange: handler("applyStructuralChange", null),
    setSheetSetting: handler("setSheetSetting", null),
    deleteSpreadsheet: handler("deleteSpreadsheet", null),
    setActiveSheet: handler("setActiveSheet", null),
    setSpreadsheetSetting: handler("setSpreadsheetSetting", null),
    deleteSpreadsheetSetting: handler("deleteSpreadsheetSetting", null),
  } as unknown as ImportApi;
  return { api, calls };
}

const bigBook = (): ImportedWorkbook => ({
  sheets: [
    {
      name: "Données",
      rowCount: 250_001,
      colCount: 1,
      ...packCells(Array.from({ length: 250_001 }, (_, row) => ({ row, col: 0, value: String(row), ...(row % 2 === 0 ? { format: "currency" as const, numberStyle: { currency: "USD", decimals: 2 } } : {}) }))),
      settings: { frozen: { rows: 1, cols: 0 } },
    },
    { name: "Notes", rowCount: 1, colCount: 1, ...packCells([{ row: 0, col: 0, value: "=Données!A1*2" }]), settings: {} },
  ],
  unknownFunctions: [],
  externalFormulas: [],
  cutTexts: [],
  dropped: {},
});

describe("writing an import", () => {
  it("sends cells and formatting in slices of 100,000 and reports progress", async () => {
    const { api, calls } = recordingApi();
    const progress: number[] = [];
    const id = await writeImportedWorkbook(api, "Données", bigBook(), (p) => progress.push(p.done));
    expect(id).toBe("w1");
    const batches = calls.filter(([n]) => n === "setCellColumns").map(([, a]) => [a[0], (a[1] as { rows: unknown[] }).rows.length]);
    // The first screen of the first sheet goes first, with the workbook's frame; the rest after.
    expect(batches).toEqual([["s1", 150], ["s1", 100_000], ["s1", 100_000], ["s1", 49_851], ["s2", 1]]);
    const formatting = calls.filter(([n]) => n === "applyStructuralChange").map(([, a]) => a[0] as { index: number; count: number; metadata_writes: unknown[] });
    // Formatting in slices of 20,000, each row with only the attributes it sets.
    expect(formatting.map((f) => [f.index, f.count, f.metadata_writes.length])).toEqual([[250_001, 1, 75], ...Array.from({ length: 6 }, () => [250_001, 1, 20_000]), [250_001, 1, 4_926]]);
    expect(formatting[1]!.metadata_writes[0]).toEqual({ sheet_id: "s1", row: 150, col: 0, number_format: "currency" });
    expect(calls.filter(([n]) => n === "renameSheet").map(([, a]) => a)).toEqual([["s1", "Données"]]);
    expect(calls.filter(([n]) => n === "createSheet").map(([, a]) => a)).toEqual([["w1", "Notes", 1]]);
    // The sheet keeps its size after the formatting's one-row insertion.
    expect(calls.filter(([n]) => n === "setSheetDimensions").at(-1)).toEqual(["setSheetDimensions", ["s1", 250_001, 26]]);
    expect(progress.at(-1)).toBe(250_001 + 125_001 + 1);
    expect(progress).toEqual([...progress].sort((a, b) => a - b));
  });

  it("writes charts last, with the id of the sheet their data comes from", async () => {
    const { api, calls } = recordingApi();
    const book = bigBook();
    book.sheets[0]!.settings.charts = [
      { id: "c1", sourceSheet: "Notes", config: { type: "bar", source: { sheetId: "", range: "A1:A1", hasHeaderRow: false }, series: [] }, anchor: { row: 1, col: 2, dx: 0, dy: 0 }, width: 480, height: 300 },
      { id: "c2", sourceSheet: "Gone", config: { type: "bar", source: { sheetId: "", range: "A1:A1", hasHeaderRow: false }, series: [] }, anchor: { row: 1, col: 2, dx: 0, dy: 0 }, width: 480, height: 300 },
    ];
    await writeImportedWorkbook(api, "Données", book);
    const settings = calls.filter(([n]) => n === "setSheetSetting").map(([, a]) => a);
    // 125,001 dollar styles are beyond what the store takes in one document: left out and counted.
    expect(book.dropped.styles).toBe(1);
    expect(settings.map(([sheet, key]) => `${sheet}:${key}`)).toEqual(["s1:frozen", "s1:charts"]);
    // The charts document as the page's reader keeps it (its defaults filled in).
    expect(JSON.parse(settings.at(-1)![2] as string)).toMatchObject([
      { id: "c1", anchor: { row: 1, col: 2, dx: 0, dy: 0 }, width: 480, height: 300, config: { type: "bar", source: { sheetId: "s2", range: "A1:A1", hasHeaderRow: false }, series: [] } },
    ]);
  });

  it.each(["setCellColumns", "applyStructuralChange", "setSheetSetting", "createSheet", "setSpreadsheetSetting"])("removes the workbook when %s fails", async (failing) => {
    const { api, calls } = recordingApi(failing);
    await expect(writeImportedWorkbook(api, "Données", bigBook())).rejects.toMatchObject({ message: "disk full" });
    expect(calls.at(-1)).toEqual(["deleteSpreadsheet", ["w1"]]);
  });

  it.each([
    ["a size declared to the last row", [{ row: 2, col: 3, value: "x" }], { axis: "row", index: 3 }],
    ["a value in the last row", [{ row: 1_048_575, col: 3, value: "x" }], { axis: "col", index: 4 }],
  ])("stores the formatting of a sheet with %s, inserting past the cells it uses", async (_what, cells, past) => {
    // The store takes no insertion at or past the sheet's last row or column.
    const { api, calls } = recordingApi(undefined, (name, args) => {
      const change = args[0] as { axis: string; index: number };
      if (name === "applyStructuralChange" && change.index >= (change.axis === "row" ? 1_048_576 : 16_384)) throw { kind: "Validation", message: "index out of range" };
    });
    const book: ImportedWorkbook = { ...bigBook(), sheets: [{ name: "Grand", rowCount: 1_048_576, colCount: 16_384, ...packCells(cells.map((c) => ({ ...c, format: "percent" as const }))), settings: {} }] };
    await writeImportedWorkbook(api, "Grand", book);
    const formatting = calls.filter(([n]) => n === "applyStructuralChange").map(([, a]) => a[0] as { axis: string; index: number; count: number });
    expect(formatting).toMatchObject([{ ...past, count: 1 }]);
    expect(calls.filter(([n]) => n === "setSheetDimensions").at(-1)).toEqual(["setSheetDimensions", ["s1", 1_048_576, 16_384]]);
  });

  it("keeps the workbook, every cell stored, when only its mark cannot be cleared", async () => {
    const { api, calls } = recordingApi("deleteSpreadsheetSetting");
    await expect(writeImportedWorkbook(api, "Données", bigBook())).resolves.toBe("w1");
    expect(calls.map(([n]) => n)).not.toContain("deleteSpreadsheet");
    expect(importUnderWay("w1")).toBeNull();
    expect(importedHere("w1")).toBe(false);
  });

  it("answers the workbook once its frame is stored, and writes the rest once released", async () => {
    const { api, calls } = recordingApi();
    const { id, stored, release } = await startImportedWorkbook(api, "Données", bigBook());
    await new Promise((done) => setTimeout(done, 10));
    expect(calls.filter(([n]) => n === "setCellColumns").map(([, a]) => (a[1] as { rows: unknown[] }).rows.length)).toEqual([150]);
    // Formatting and settings are stored before the workbook is handed over.
    expect(calls.map(([n]) => n)).toContain("applyStructuralChange");
    const pending = importUnderWay(id)!;
    const texts = new Map(pending.texts.get("s1")!);
    expect(texts.size).toBe(250_001);
    expect(texts.get("A250001")).toBe("250000");
    expect([...pending.texts.get("s2")!]).toEqual([["A1", "=Données!A1*2"]]);
    // Marked as under import before its first cell, until its last write.
    const names = calls.map(([n]) => n);
    const mark = names.indexOf("setSpreadsheetSetting");
    expect(calls[mark]![1].slice(0, 2)).toEqual(["w1", IMPORT_MARK]);
    expect(mark).toBeLessThan(names.indexOf("setCellColumns"));
    expect(names).not.toContain("deleteSpreadsheetSetting");
    expect(importedHere(id)).toBe(true);
    release();
    await stored;
    expect(importUnderWay(id)).toBeNull();
    expect(calls.filter(([n]) => n === "setCellColumns")).toHaveLength(5);
    // Cleared once the last cell and formatting row are in and the sheet's size is set back.
    expect(calls.at(-1)).toEqual(["deleteSpreadsheetSetting", ["w1", IMPORT_MARK]]);
    expect(importedHere(id)).toBe(false);
  });

  it("writes the number styles with the rest, the page taking them from the import meanwhile", async () => {
    const { api, calls } = recordingApi();
    const cells = [{ row: 0, col: 0, value: "12.5", format: "currency" as const, numberStyle: { currency: "USD", decimals: 2 } }, { row: 300, col: 0, value: "3" }];
    const book: ImportedWorkbook = { ...bigBook(), sheets: [{ name: "Données", rowCount: 301, colCount: 1, ...packCells(cells), settings: { frozen: { rows: 1, cols: 0 } } }] };
    const { id, stored, release } = await startImportedWorkbook(api, "Données", book);
    const settingKeys = () => calls.filter(([n]) => n === "setSheetSetting").map(([, a]) => a[1]);
    expect(settingKeys()).toEqual(["frozen"]);
    const later = importUnderWay(id)!.laterSettings("s1");
    expect(later.map((s) => [s.key, JSON.parse(s.value_json)])).toEqual([["number_styles", { "0,0": { currency: "USD", decimals: 2 } }]]);
    expect(importUnderWay(id)!.laterSettings("elsewhere")).toEqual([]);
    release();
    await stored;
    // Stored before the import's mark goes.
    const names = calls.map(([n, a]) => (n === "setSheetSetting" ? a[1] : n));
    expect(names.indexOf("number_styles")).toBeGreaterThan(-1);
    expect(names.indexOf("number_styles")).toBeLessThan(names.indexOf("deleteSpreadsheetSetting"));
    expect(calls.find(([n, a]) => n === "setSheetSetting" && a[1] === "number_styles")![1]).toEqual(["s1", "number_styles", later[0]!.value_json]);
  });

  it("writes the rest a moment later when no page releases it", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      const { api, calls } = recordingApi();
      const { stored } = await startImportedWorkbook(api, "Données", bigBook());
      await vi.advanceTimersByTimeAsync(UNRELEASED_STORE_MS - 1);
      expect(calls.filter(([n]) => n === "setCellColumns")).toHaveLength(1);
      // Then once the page is idle.
      await vi.advanceTimersByTimeAsync(2_001);
      await stored;
      expect(calls.filter(([n]) => n === "setCellColumns")).toHaveLength(5);
    } finally {
      vi.useRealTimers();
    }
  });

  it("removes the workbook when a slice written in the background fails", async () => {
    // The second slice after the first screen fails.
    const { api, calls } = recordingApi(undefined, (name, _, seen) => {
      if (name === "setCellColumns" && seen.filter(([n]) => n === "setCellColumns").length === 2) throw { kind: "Internal", message: "disk full" };
    });
    const { id, stored, release } = await startImportedWorkbook(api, "Données", bigBook());
    release();
    await expect(stored).rejects.toMatchObject({ message: "disk full" });
    expect(calls.at(-1)).toEqual(["deleteSpreadsheet", ["w1"]]);
    expect(importUnderWay(id)).toBeNull();
  });

  it("holds a quit until the new workbook carries its mark", async () => {
    let release!: () => void;
    const held = new Promise<void>((done) => (release = done));
    const { api } = recordingApi(undefined, async (name) => {
      if (name === "setSpreadsheetSetting") await held;
    });
    const started = startImportedWorkbook(api, "Données", bigBook());
    let flushed = false;
    const flush = flushPendingSaves(5_000).then(() => (flushed = true));
    await new Promise((done) => setTimeout(done, 20));
    expect(flushed).toBe(false);
    release();
    await flush;
    await (await started).stored;
  });
});
