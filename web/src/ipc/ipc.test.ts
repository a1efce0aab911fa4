import { beforeEach, describe, expect, it, vi } from "vitest";

const raw = vi.hoisted(() => ({
  invoke: vi.fn(async (_name: string, _args: Record<string, unknown>) => null as unknown),
  listen: vi.fn(),
}));
vi.mock("./transport", () => raw);

import { COMMAND_ERRORS, errorMessage } from "./errors";
import { invoke, invokeCreate, newRequestId } from "./invoke";
import { listen } from "./events";

describe("errorMessage", () => {
  it.each([
    [{ kind: "Database", message: "disque plein" }, "disque plein"],
    [{ kind: "SessionRequired" }, "SessionRequired"],
    [{ kind: "UnsupportedFormatVersion", message: 3 }, "3"],
    [{ kind: "SaltCorrupted", message: { got: 16, expected: 32 } }, '{"got":16,"expected":32}'],
    ["commande refusée depuis la fenêtre d'aide", "commande refusée depuis la fenêtre d'aide"],
    [new Error("réseau coupé"), "réseau coupé"],
    [42, "42"],
  ])("%j reads as %s", (error, text) => {
    expect(errorMessage(error)).toBe(text);
  });
});

describe("error families", () => {
  it.each([
    [{ kind: "SessionRequired" }, true],
    [{ kind: "DatabaseError", message: "disque plein" }, true],
    [{ kind: "Db", message: "disque plein" }, false],
    ["commande refusée depuis la fenêtre d'aide", false],
    [null, false],
  ])("%j is a CommandError: %s", (error, expected) => {
    expect(COMMAND_ERRORS.is(error)).toBe(expected);
  });
});

describe("invoke wrappers", () => {
  beforeEach(() => raw.invoke.mockClear());

  it("passes the error value through unchanged", async () => {
    const wire = { kind: "InvalidCredentials" };
    raw.invoke.mockRejectedValueOnce(wire);
    await expect(invoke("cmd_auth_login", { email: "a@b.c", password: "x" })).rejects.toBe(wire);
  });

  it("adds a fresh request id to each create call without touching the caller's arguments", async () => {
    const args = { title: "Plan" };
    await invokeCreate("cmd_scriva_create_document", args);
    await invokeCreate("cmd_scriva_create_document", args);
    const [first, second] = raw.invoke.mock.calls.map((call) => call[1] as { requestId: string; title: string });
    expect(args).toEqual({ title: "Plan" });
    expect(first.title).toBe("Plan");
    expect(first.requestId).toMatch(/^[A-Za-z0-9_-]{1,64}$/);
    expect(first.requestId).not.toBe(second.requestId);
  });

  it("falls back to 32 hexadecimal characters without randomUUID", () => {
    const id = newRequestId({ getRandomValues: (bytes) => crypto.getRandomValues(bytes) });
    expect(id).toMatch(/^[0-9a-f]{32}$/);
  });
});

describe("listen", () => {
  it("releases a listener whose installation finishes after the release", async () => {
    let finishInstall!: (unlisten: () => void) => void;
    raw.listen.mockReturnValueOnce(new Promise((resolve) => (finishInstall = resolve)));
    const unlisten = vi.fn();
    const callback = vi.fn();
    const release = listen("app://open-files", callback);
    release();
    finishInstall(unlisten);
    await Promise.resolve();
    await Promise.resolve();
    expect(unlisten).toHaveBeenCalledOnce();
    const deliver = raw.listen.mock.calls[0][1] as (payload: unknown) => void;
    deliver(null);
    expect(callback).not.toHaveBeenCalled();
  });

  it("delivers payloads until released", () => {
    const unlisten = vi.fn();
    raw.listen.mockReturnValueOnce(unlisten);
    const callback = vi.fn();
    const release = listen("foldane:fs:changed", callback);
    const deliver = raw.listen.mock.calls.at(-1)![1] as (payload: unknown) => void;
    deliver({ path: "/data" });
    release();
    expect(callback).toHaveBeenCalledWith({ path: "/data" });
  });
});
