import { afterEach, describe, expect, it, vi } from "vitest";
import { AutoVersionRoutine, type VersionStore } from "./autoVersionRoutine";
import { autoVersionsToRemove } from "./retention";
import type { VersionRow } from "./types";

const DAY = 86_400_000;
const row = (id: string, at: number, kind: VersionRow["kind"] = "auto"): VersionRow => ({ id, at, kind, label: null, detail: null });

afterEach(() => vi.useRealTimers());

describe("automatic versions", () => {
  it("keeps every auto version of the last day and the newest of each older day", () => {
    const now = new Date(2026, 5, 20, 12).getTime();
    const rows = [row("fresh1", now - 1000), row("fresh2", now - 2000), row("d2new", now - 2 * DAY), row("d2old", now - 2 * DAY - 60_000), row("m", now - 2 * DAY - 120_000, "manual")];
    expect(autoVersionsToRemove(rows, now)).toEqual(["d2old"]);
  });

  it("takes no version within ten minutes of the last null answer, and always tries on a guard", async () => {
    let clock = 1_000_000;
    const created: number[] = [];
    let answer: VersionRow | null = null;
    const store: VersionStore = {
      list: async () => [row("old", 0)],
      createAuto: async () => {
        created.push(clock);
        return answer;
      },
      remove: async () => {},
    };
    const revisions: number[] = [];
    const routine = new AutoVersionRoutine({
      ownerId: "wb",
      updatedAt: () => Number.MAX_SAFE_INTEGER,
      dirty: () => false,
      flush: async () => {},
      store,
      onRevision: (r) => revisions.push(r),
      enabled: () => false,
      now: () => clock,
    });
    await routine.start();
    routine.stop();
    expect(created).toEqual([]);
    await routine.guard();
    expect(created).toEqual([1_000_000]);
    answer = row("new", clock);
    clock += 60_000;
    await routine.guard();
    expect(revisions).toEqual([1]);
  });
});
