import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { flushPendingSaves, registerPendingSave } from "./pendingSaves";
import { answerBeforeQuit } from "./quitHandshake";

vi.mock("../ipc/transport", () => ({ invoke: vi.fn(), listen: vi.fn() }));

const removals: (() => void)[] = [];
const register = (save: () => unknown) => removals.push(registerPendingSave(save));

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  removals.splice(0).forEach((remove) => remove());
  vi.useRealTimers();
});

describe("flushPendingSaves", () => {
  it("runs every save at once, ignores failures and resolves as soon as all settled", async () => {
    const order: string[] = [];
    register(async () => {
      order.push("a");
      throw new Error("disque plein");
    });
    register(() => {
      order.push("b");
      throw new Error("synchrone");
    });
    register(() => new Promise((resolve) => setTimeout(() => resolve(order.push("c")), 100)));
    let done = false;
    void flushPendingSaves().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(99);
    expect(order).toEqual(["a", "b"]);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
  });

  it("does not run a save after its removal", async () => {
    const save = vi.fn();
    registerPendingSave(save)();
    await flushPendingSaves();
    expect(save).not.toHaveBeenCalled();
  });
});

describe("quit handshake", () => {
  it("a save that never settles delays ready-to-quit by 1,200 ms and no more", async () => {
    register(() => new Promise(() => {}));
    const ready = vi.fn(async () => null);
    void answerBeforeQuit(ready);
    await vi.advanceTimersByTimeAsync(1199);
    expect(ready).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(ready).toHaveBeenCalledOnce();
  });

  it("a failing ready-to-quit call is swallowed", async () => {
    await expect(answerBeforeQuit(async () => Promise.reject({ kind: "Internal", message: "x" }))).resolves.toBeUndefined();
  });
});
