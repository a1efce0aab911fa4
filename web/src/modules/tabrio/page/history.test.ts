import { describe, expect, it } from "vitest";
import { HISTORY_LIMIT, History } from "./history";

describe("the undo history", () => {
  it("forgets the oldest entry past the limit and clears redo on a new entry", async () => {
    const history = new History();
    const done: string[] = [];
    const entry = (name: string) => ({ undo: async () => void done.push(`undo ${name}`), redo: async () => void done.push(`redo ${name}`) });
    for (let i = 0; i <= HISTORY_LIMIT; i++) history.record(entry(String(i)));
    for (let i = 0; i < HISTORY_LIMIT + 1; i++) await history.undo();
    expect(done.length).toBe(HISTORY_LIMIT);
    expect(done.at(-1)).toBe("undo 1");
    await history.redo();
    history.record(entry("new"));
    expect(history.canRedo).toBe(false);
  });

  it("keeps a step that failed where it was", async () => {
    const history = new History();
    let fail = true;
    history.record({ undo: async () => { if (fail) throw new Error("offline"); }, redo: async () => {} });
    await expect(history.undo()).rejects.toThrow("offline");
    expect(history.canUndo).toBe(true);
    fail = false;
    await history.undo();
    expect(history.canRedo).toBe(true);
  });
});
