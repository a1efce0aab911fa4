import { afterEach, describe, expect, it, vi } from "vitest";
import type { CellInput } from "../api";
import { CellSaver } from "./cellSaver";

afterEach(() => vi.useRealTimers());

describe("saving typed cells", () => {
  it("sends every dirty cell in one batch 500 ms after the last edit", async () => {
    vi.useFakeTimers();
    const sent: CellInput[][] = [];
    const saver = new CellSaver(async (_sheet, cells) => void sent.push([...cells]), () => {});
    saver.edit("s", 0, 0, "1");
    await vi.advanceTimersByTimeAsync(400);
    saver.edit("s", 0, 1, "=A1");
    await vi.advanceTimersByTimeAsync(400);
    expect(sent).toEqual([]);
    await vi.advanceTimersByTimeAsync(100);
    expect(sent).toEqual([
      [
        { row: 0, col: 0, value: "1", data_type: "text" },
        { row: 0, col: 1, value: "=A1", data_type: "text" },
      ],
    ]);
    expect(saver.count).toBe(0);
  });

  it("keeps the cells dirty when the save fails, and reports it", async () => {
    const failures: unknown[] = [];
    let fail = true;
    const saver = new CellSaver(async () => {
      if (fail) throw { kind: "DatabaseError", message: "disk full" };
    }, (e) => failures.push(e));
    saver.edit("s", 2, 2, "x");
    await expect(saver.flush()).rejects.toMatchObject({ message: "disk full" });
    expect(saver.count).toBe(1);
    fail = false;
    await saver.flush();
    expect(saver.count).toBe(0);
  });
});
