import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { flushPendingSaves } from "../app/pendingSaves";
import { DelayedSave, type DelayedSaveState } from "./delayedSave";

interface Change {
  a?: string;
  b?: string;
}

/** A back end that fails while `failing` is set; an empty change asks for nothing. */
function harness(retryDelayMs?: number) {
  const writes: Change[] = [];
  const states: string[] = [];
  const back = { failing: false };
  const saver = new DelayedSave<Change, Change>({
    patchOf: (change) => (Object.keys(change).length === 0 ? null : change),
    write: async (patch) => {
      writes.push(patch);
      if (back.failing) throw new Error("disque plein");
    },
    onState: (state: DelayedSaveState, error?: unknown) => states.push(error ? `${state}: ${(error as Error).message}` : state),
    delayMs: 500,
    retryDelayMs,
  });
  return { saver, writes, states, back };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("a delayed save", () => {
  it.each<[string, (h: ReturnType<typeof harness>) => Promise<unknown>, Change[], string[]]>([
    [
      "changes within the delay coalesce into one write, newer members winning",
      async ({ saver }) => {
        saver.record({ a: "1" });
        await vi.advanceTimersByTimeAsync(499);
        saver.record({ a: "2", b: "x" });
        await vi.advanceTimersByTimeAsync(499);
        saver.record({ b: "y" });
        await vi.advanceTimersByTimeAsync(500);
      },
      [{ a: "2", b: "y" }],
      ["pending", "saving", "saved"],
    ],
    ["a flush writes at once", async ({ saver }) => (saver.record({ a: "1" }), await saver.flush()), [{ a: "1" }], ["pending", "saving", "saved"]],
    ["a change asking for nothing writes nothing and reads saved", async ({ saver }) => (saver.record({}), await saver.flush()), [], ["pending", "saved"]],
    [
      "a failure is reported, kept under a newer change and sent with it",
      async ({ saver, back }) => {
        back.failing = true;
        saver.record({ a: "1", b: "old" });
        await saver.flush();
        back.failing = false;
        saver.record({ b: "new" });
        await saver.flush();
      },
      [{ a: "1", b: "old" }, { a: "1", b: "new" }],
      ["pending", "saving", "failed: disque plein", "pending", "saving", "saved"],
    ],
    [
      "without a retry delay a failed change waits for the next flush",
      async ({ saver, back }) => {
        back.failing = true;
        saver.record({ a: "1" });
        await vi.advanceTimersByTimeAsync(60_000);
        back.failing = false;
        await saver.flush();
      },
      [{ a: "1" }, { a: "1" }],
      ["pending", "saving", "failed: disque plein", "saved"],
    ],
    [
      "dropped changes are never written",
      async ({ saver }) => {
        saver.record({ a: "1" });
        await saver.drop();
        await vi.advanceTimersByTimeAsync(1000);
        return saver.flush();
      },
      [],
      ["pending", "saved"],
    ],
  ])("%s", async (_, run, writes, states) => {
    const h = harness();
    await run(h);
    expect(h.writes).toEqual(writes);
    expect(h.states).toEqual(states);
  });

  it("retries a failure on its own, still reading failed until a write succeeds", async () => {
    const { saver, writes, states, back } = harness(5000);
    back.failing = true;
    saver.record({ a: "1" });
    expect(await saver.flush()).toBe(false);
    expect(saver.hasUnsaved).toBe(true);
    await vi.advanceTimersByTimeAsync(5000);
    expect(writes).toHaveLength(2);
    back.failing = false;
    await vi.advanceTimersByTimeAsync(5000);
    expect(writes).toHaveLength(3);
    expect(states).toEqual(["pending", "saving", "failed: disque plein", "failed: disque plein", "saved"]);
    expect(saver.hasUnsaved).toBe(false);
  });

  it("never has two writes in flight: a change made during a write goes after it", async () => {
    let release = () => {};
    const writes: Change[] = [];
    const saver = new DelayedSave<Change, Change>({
      patchOf: (change) => change,
      write: (patch) => (writes.push(patch), new Promise<void>((resolve) => (release = resolve))),
      onState: () => {},
      delayMs: 500,
    });
    saver.record({ a: "1" });
    const first = saver.flush();
    await vi.advanceTimersByTimeAsync(0);
    saver.record({ a: "2" });
    const second = saver.flush();
    await vi.advanceTimersByTimeAsync(0);
    expect(writes).toEqual([{ a: "1" }]);
    release();
    await first;
    await vi.advanceTimersByTimeAsync(0);
    expect(writes).toEqual([{ a: "1" }, { a: "2" }]);
    release();
    expect(await second).toBe(true);
  });

  it("is among the pending saves until released; a retired one leaves once all is written", async () => {
    const open = harness(5000);
    open.saver.record({ a: "open" });
    await flushPendingSaves();
    expect(open.writes).toEqual([{ a: "open" }]);

    const retired = harness(5000);
    retired.back.failing = true;
    retired.saver.record({ a: "left" });
    retired.saver.retire();
    await vi.advanceTimersByTimeAsync(0);
    retired.back.failing = false;
    await flushPendingSaves();
    expect(retired.writes).toEqual([{ a: "left" }, { a: "left" }]);

    open.saver.record({ a: "late" });
    open.saver.release();
    retired.saver.record({ a: "late" });
    await flushPendingSaves();
    await vi.advanceTimersByTimeAsync(10_000);
    expect([open.writes.length, retired.writes.length]).toEqual([1, 2]);
  });
});
