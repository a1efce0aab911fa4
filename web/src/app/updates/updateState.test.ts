import { describe, expect, it, vi } from "vitest";
import { createUpdateStore, updateErrorText, type UpdaterPort } from "./updateState";

vi.mock("../../ipc/transport", () => ({ invoke: vi.fn(), listen: vi.fn() }));

const port = (over: Partial<UpdaterPort> = {}): UpdaterPort => ({
  mode: async () => "auto",
  check: async () => ({ version: "1.1.0", body: "Corrections" }),
  downloadAndInstall: async () => null,
  restart: async () => null,
  flushSaves: async () => {},
  onProgress: () => () => {},
  ...over,
});

describe("updates", () => {
  it.each([
    ["signature de la mise à jour refusée : clé inconnue", { key: "updates.errorSignature" }],
    ["Bad Signature", { key: "updates.errorSignature" }],
    ["Connection refused", { key: "updates.errorNetwork" }],
    ["timeout", { key: "updates.errorNetwork" }],
    ["manifeste illisible", { key: "updates.errorOther", detail: "manifeste illisible" }],
  ])("a failure '%s' shows %j", (message, text) => {
    expect(updateErrorText(message)).toEqual(text);
  });

  it("does nothing while a check runs", async () => {
    let answer: (value: null) => void = () => {};
    const check = vi.fn(() => new Promise<null>((resolve) => (answer = resolve)));
    const store = createUpdateStore(port({ check }), () => 42);
    const first = store.getState().check();
    await vi.waitFor(() => expect(store.getState().status.phase).toBe("checking"));
    await store.getState().check();
    answer(null);
    await first;
    expect(check).toHaveBeenCalledTimes(1);
    expect(store.getState().status).toEqual({ phase: "upToDate", checkedAt: 42 });
  });

  it("leaves no error on screen after a silent check that failed", async () => {
    const store = createUpdateStore(port({ check: () => Promise.reject("network unreachable") }));
    await store.getState().check({ silent: true });
    expect(store.getState().status).toEqual({ phase: "idle" });
    await store.getState().check();
    expect(store.getState().status).toEqual({ phase: "error", message: { key: "updates.errorNetwork" } });
  });

  it("checks nothing in a store installation, and installs only in the automatic mode", async () => {
    const check = vi.fn(port().check);
    expect(await createUpdateStore(port({ mode: async () => "store", check })).getState().check()).toBe("store");
    expect(check).not.toHaveBeenCalled();

    const install = vi.fn(async () => null);
    const portable = createUpdateStore(port({ mode: async () => "portable", downloadAndInstall: install }));
    await portable.getState().check();
    await portable.getState().install();
    expect(install).not.toHaveBeenCalled();
  });

  it("flushes the saves, installs, restarts; a refused signature ends in its error", async () => {
    const steps: string[] = [];
    const store = createUpdateStore(
      port({
        flushSaves: async () => void steps.push("flush"),
        downloadAndInstall: async () => {
          steps.push("install");
          throw "signature de la mise à jour refusée : invalide";
        },
        restart: async () => void steps.push("restart"),
      }),
    );
    await store.getState().check();
    expect(store.getState().status).toEqual({ phase: "available", version: "1.1.0", notes: "Corrections" });
    await store.getState().install();
    expect(steps).toEqual(["flush", "install"]);
    expect(store.getState().status).toEqual({ phase: "error", message: { key: "updates.errorSignature" } });
  });

  it("takes two quick clicks on check as one, even while the mode is still being read", async () => {
    const check = vi.fn(port().check);
    const store = createUpdateStore(port({ mode: () => new Promise((resolve) => setTimeout(() => resolve("auto"), 20)), check }));
    await Promise.all([store.getState().check(), store.getState().check()]);
    expect(check).toHaveBeenCalledTimes(1);
  });

  it("shows the download's progress as the updater reports it", async () => {
    let report: (received: number, total: number | null) => void = () => {};
    const seen: (number | null)[] = [];
    let finish: (() => void) | null = null;
    const store = createUpdateStore(
      port({
        onProgress: (listener) => {
          report = listener;
          return () => (report = () => {});
        },
        downloadAndInstall: () => new Promise<null>((resolve) => (finish = () => resolve(null))),
      }),
    );
    await store.getState().check();
    const installing = store.getState().install();
    await vi.waitFor(() => expect(finish).not.toBeNull());
    store.subscribe((state) => state.status.phase === "installing" && seen.push(state.status.progress));
    report(250, 1000);
    report(500, null);
    report(1000, 1000);
    finish!();
    await installing;
    expect(seen).toEqual([0.25, 1]);
  });
});
