import { beforeEach, describe, expect, it, vi } from "vitest";

const toast = vi.hoisted(() => ({ error: vi.fn(), success: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

import { runCommand, type RunOptions } from "./runCommand";

const succeeds = () => Promise.resolve("fait");
const fails = () => Promise.reject({ kind: "InvalidInput", message: "titre vide" });
const throwsAtOnce = () => {
  throw new Error("aucune source aléatoire");
};

describe("runCommand", () => {
  beforeEach(() => toast.error.mockClear());

  it.each<[string, () => Promise<string>, Partial<RunOptions>, boolean[], string | null]>([
    ["success", succeeds, {}, [true, false], null],
    ["failure: the error's own text", fails, {}, [true, false], "titre vide"],
    ["failure: the screen's text", fails, { failureText: () => "Titre requis" }, [true, false], "Titre requis"],
    ["a call that throws before its promise", throwsAtOnce, {}, [true, false], "aucune source aléatoire"],
    ["success of a screen on its way out stays busy", succeeds, { keepBusyOnSuccess: true }, [true], null],
    ["failure of a screen on its way out frees it", fails, { keepBusyOnSuccess: true }, [true, false], "titre vide"],
  ])("%s", async (_case, call, options, busyStates, shown) => {
    const busy = vi.fn();
    const outcome = await runCommand(call, { ...options, busy });
    expect(busy.mock.calls.map(([running]) => running)).toEqual(busyStates);
    expect(outcome.ok).toBe(shown === null);
    if (outcome.ok) expect(outcome.value).toBe("fait");
    if (shown === null) expect(toast.error).not.toHaveBeenCalled();
    else expect(toast.error).toHaveBeenCalledExactlyOnceWith(shown);
  });
});
