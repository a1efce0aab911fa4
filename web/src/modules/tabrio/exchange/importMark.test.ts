// Workbooks an import did not finish: removed at the next start, the user told, and no
// other workbook touched.
import { describe, expect, it, vi } from "vitest";
import { IMPORT_MARK, clearImportMark, importEnded, importStarted, interruptedImportsSwept, type SweepApi, sweepInterruptedImports } from "./importMark";

const mark = { key: IMPORT_MARK, value_json: '{"cells":1000000}' };

/** A store of workbooks by id: each with its settings (null: they cannot be read) and whether removing it fails. */
function store(workbooks: Record<string, { settings: { key: string; value_json: string }[] | null; failsRemoval?: boolean; failsClearing?: boolean }>) {
  const removed: string[] = [];
  const cleared: string[] = [];
  const a = {
    listSpreadsheets: async () => Object.keys(workbooks).map((id) => ({ id, name: `Classeur ${id}` })),
    getSpreadsheetSettings: async (id: string) => {
      const settings = workbooks[id]!.settings;
      if (settings === null) throw { kind: "DatabaseError", message: "disk I/O error" };
      return settings;
    },
    deleteSpreadsheet: async (id: string) => {
      if (workbooks[id]!.failsRemoval) throw { kind: "DatabaseError", message: "database is locked" };
      removed.push(id);
      return null;
    },
    deleteSpreadsheetSetting: async (id: string, key: string) => {
      if (workbooks[id]!.failsClearing) throw { kind: "DatabaseError", message: "database is locked" };
      workbooks[id]!.settings = workbooks[id]!.settings!.filter((s) => s.key !== key);
      cleared.push(id);
      return null;
    },
  } as unknown as SweepApi;
  return { a, removed, cleared };
}

describe("workbooks left by an import that did not finish", () => {
  it("are removed and named; whole ones, the one being imported now and unreadable ones stay", async () => {
    const { a, removed } = store({
      whole: { settings: [{ key: "python_script", value_json: '"print(1)"' }] },
      cut: { settings: [mark] },
      cutToo: { settings: [{ key: "python_script", value_json: '""' }, mark] },
      importing: { settings: [mark] },
      unreadable: { settings: null },
      locked: { settings: [mark], failsRemoval: true },
    });
    importStarted("importing");
    const told: string[][] = [];
    const sweep = sweepInterruptedImports(a, (names) => told.push(names));
    expect(interruptedImportsSwept()).toBe(sweep);
    await sweep;
    importEnded("importing");
    expect(removed.sort()).toEqual(["cut", "cutToo"]);
    // Only what was removed is named; the locked one is looked at again next time.
    expect(told.map((names) => [...names].sort())).toEqual([["Classeur cut", "Classeur cutToo"]]);
  });

  it("tell nothing when none is left, and a failed listing only ends the sweep", async () => {
    const told: string[][] = [];
    await sweepInterruptedImports(store({ whole: { settings: [] } }).a, (names) => told.push(names));
    const failing = { listSpreadsheets: async () => Promise.reject(new Error("no session")) } as unknown as SweepApi;
    await expect(sweepInterruptedImports(failing, (names) => told.push(names))).resolves.toBeUndefined();
    expect(told).toEqual([]);
  });

  it("a whole workbook whose mark could not be cleared is kept by the next session, which clears the mark", async () => {
    const kept = new Map<string, string>();
    const storage = { getItem: (k: string) => kept.get(k) ?? null, setItem: (k: string, v: string) => void kept.set(k, v), removeItem: (k: string) => void kept.delete(k) } as Storage;
    const books = { whole: { settings: [mark], failsClearing: true }, cut: { settings: [mark] } };
    const { a, removed, cleared } = store(books);
    await expect(clearImportMark(a, "whole", storage)).resolves.toBe(false);
    // The next start: a new page, with only the page's storage and the store left.
    vi.resetModules();
    const next = await import("./importMark");
    books.whole.failsClearing = false;
    const told: string[][] = [];
    await next.sweepInterruptedImports(a, (names) => told.push(names), storage);
    expect(removed).toEqual(["cut"]);
    expect(cleared).toEqual(["whole"]);
    expect(books.whole.settings).toEqual([]);
    expect(told).toEqual([["Classeur cut"]]);
    // Cleared, it is forgotten.
    expect(kept.size).toBe(0);
  });
});
