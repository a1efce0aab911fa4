import { afterEach, describe, expect, it, vi } from "vitest";
import { SettingsStore, SettingsUnavailable, type SettingsApi } from "./settingsStore";
import type { SheetSetting } from "../api";
import { memoryStorage } from "../../../test/memoryStorage";

/** A sheet's settings kept in a map, as the back end keeps them; `failWith` makes the next writes fail. */
function settingsBackEnd(initial: SheetSetting[] = []) {
  const stored = new Map(initial.map((s) => [s.key, s.value_json]));
  const writes: string[] = [];
  let failWith: unknown = null;
  const api: SettingsApi = {
    getSheetSettings: async () => [...stored].map(([key, value_json]) => ({ key, value_json })),
    setSheetSetting: async (_sheet, key, json) => {
      if (failWith) throw failWith;
      writes.push(`${key}=${json}`);
      stored.set(key, json);
    },
    deleteSheetSetting: async (_sheet, key) => {
      if (failWith) throw failWith;
      writes.push(`-${key}`);
      stored.delete(key);
    },
  };
  return { api, stored, writes, fail: (e: unknown) => (failWith = e) };
}

afterEach(() => vi.useRealTimers());

describe("the settings store", () => {
  it("writes three quick changes of a key once, and removes a key whose document empties", async () => {
    vi.useFakeTimers();
    const back = settingsBackEnd([{ key: "frozen", value_json: '{"rows":1,"cols":0}' }]);
    const store = new SettingsStore(back.api, () => {}, null);
    await store.load("s");
    store.change("s", "comments", { "0,0": "a" });
    await vi.advanceTimersByTimeAsync(200);
    store.change("s", "comments", { "0,0": "b" });
    store.change("s", "comments", { "0,0": "c" });
    store.change("s", "frozen", { rows: 0, cols: 0 });
    await vi.advanceTimersByTimeAsync(300);
    expect(back.writes).toEqual(['comments={"0,0":"c"}', "-frozen"]);
  });

  it("keeps a failed write pending and reports it, and drops one for a sheet that is gone", async () => {
    const back = settingsBackEnd();
    const store = new SettingsStore(back.api, () => {}, null);
    await store.load("s");
    store.change("s", "comments", { "0,0": "a" });
    back.fail({ kind: "DatabaseError", message: "disk" });
    await expect(store.flush("s")).rejects.toMatchObject({ kind: "DatabaseError" });
    back.fail(null);
    await store.flush("s");
    expect(back.stored.get("comments")).toBe('{"0,0":"a"}');

    store.change("s", "borders", { "0,0": { top: true } });
    back.fail({ kind: "NotFound", message: "sheet s" });
    await store.flush("s");
    back.fail(null);
    await store.flush("s");
    expect(back.writes).toEqual(['comments={"0,0":"a"}']);
  });

  it("refuses changes of a sheet whose settings could not be read", async () => {
    const back = settingsBackEnd();
    back.api.getSheetSettings = async () => Promise.reject({ kind: "DatabaseError", message: "locked" });
    const store = new SettingsStore(back.api, () => {}, null);
    await store.load("s");
    expect(store.failure("s")).toMatchObject({ message: "locked" });
    expect(() => store.change("s", "comments", { "0,0": "x" })).toThrow(SettingsUnavailable);
    expect(() => new SettingsStore(back.api, () => {}, null).change("t", "merges", [])).toThrow("Réglage « merges » : feuille pas encore chargée, remplacement refusé.");
  });

  it("moves a document left in local storage into the sheet's settings", async () => {
    const back = settingsBackEnd();
    const localStorage = memoryStorage({ "tabrio:comments:s": '{"1,1":"vieux"}', "tabrio:colWidths:s": '{"2":140}' });
    const store = new SettingsStore(back.api, () => {}, localStorage);
    await store.load("s");
    expect(back.stored.get("comments")).toBe('{"1,1":"vieux"}');
    expect(back.stored.get("layout")).toBe('{"colWidths":{"2":140},"rowHeights":{}}');
    expect(localStorage.length).toBe(0);
  });
});
