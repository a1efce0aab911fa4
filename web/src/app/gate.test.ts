import { describe, expect, it, vi } from "vitest";
import { makeStorageInfo } from "../test/factory";
import { decideGate, useGate, type GateBackend } from "./gate";

vi.mock("../ipc/transport", () => ({ invoke: vi.fn(), listen: vi.fn() }));

const info = (isCustom: boolean, dataDirAvailable: boolean) =>
  makeStorageInfo({ currentDataDir: "/media/usb/varelix", isCustom, dataDirAvailable });

const ok = <T>(value: T) => vi.fn(async () => value);
const fails = () => vi.fn(async (): Promise<never> => Promise.reject({ kind: "Internal", message: "x" }));

describe("start-up gate", () => {
  it("a custom folder whose volume is absent stops at storage-missing without any account call", async () => {
    const backend = { storageInfo: ok(info(true, false)), isFirstLaunch: ok(true), isAuthenticated: ok(false) };
    expect(await decideGate(backend)).toEqual({ state: "storage-missing", storageInfo: info(true, false) });
    expect(backend.isFirstLaunch).not.toHaveBeenCalled();
    expect(backend.isAuthenticated).not.toHaveBeenCalled();
  });

  it.each<[string, GateBackend, string]>([
    ["first launch", { storageInfo: ok(info(false, true)), isFirstLaunch: ok(true), isAuthenticated: ok(false) }, "first-launch"],
    ["open session", { storageInfo: ok(info(true, true)), isFirstLaunch: ok(false), isAuthenticated: ok(true) }, "authenticated"],
    ["no session", { storageInfo: ok(info(false, true)), isFirstLaunch: ok(false), isAuthenticated: ok(false) }, "needs-login"],
    ["storage info fails, the gate goes on", { storageInfo: fails(), isFirstLaunch: ok(false), isAuthenticated: ok(false) }, "needs-login"],
    ["first-launch check fails", { storageInfo: ok(info(false, true)), isFirstLaunch: fails(), isAuthenticated: ok(true) }, "first-launch"],
    ["session check fails", { storageInfo: ok(info(false, true)), isFirstLaunch: ok(false), isAuthenticated: fails() }, "first-launch"],
  ])("%s", async (_name, backend, state) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect((await decideGate(backend)).state).toBe(state);
  });

  it("goes through loading on every run, and the latest of two overlapping runs decides", async () => {
    let finishSlow!: (value: boolean) => void;
    const slow: GateBackend = {
      storageInfo: ok(info(false, true)),
      isFirstLaunch: () => new Promise((resolve) => (finishSlow = resolve)),
      isAuthenticated: ok(false),
    };
    const fast: GateBackend = { storageInfo: ok(info(false, true)), isFirstLaunch: ok(false), isAuthenticated: ok(true) };
    const first = useGate.getState().run(slow);
    expect(useGate.getState().state).toBe("loading");
    await useGate.getState().run(fast);
    finishSlow(true);
    await first;
    expect(useGate.getState().state).toBe("authenticated");
  });
});
