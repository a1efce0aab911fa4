import { afterEach, describe, expect, it, vi } from "vitest";
import { memoryStorage } from "../../test/memoryStorage";
import { CommandRegistry, FREQUENCY_KEY, RECENT_KEY, STUB_MARK, type Command } from "./registry";

const command = (id: string, context = "global"): Command => ({ id, label: { fr: id, en: id }, category: "misc", context, action: () => {} });

function withStorage(local: Record<string, string>, session: Record<string, string> = {}) {
  vi.stubGlobal("localStorage", memoryStorage(local));
  vi.stubGlobal("sessionStorage", memoryStorage(session));
}
afterEach(() => vi.unstubAllGlobals());

describe("command registry", () => {
  it("keeps only finite positive counts and text recents, cut to ten", () => {
    const recent = ["a", 3, "b", ...Array.from({ length: 12 }, (_, i) => `r${i}`)];
    withStorage({ [FREQUENCY_KEY]: JSON.stringify({ a: 2, b: -1, c: "x", d: 0 }) }, { [RECENT_KEY]: JSON.stringify(recent) });
    const registry = new CommandRegistry();
    expect([registry.getFrequency("a"), registry.getFrequency("b"), registry.getFrequency("c")]).toEqual([2, 0, 0]);
    expect(registry.getRecencyIndex("b")).toBe(1);
    expect(registry.getRecencyIndex("r7")).toBe(9);
    expect(registry.getRecencyIndex("r8")).toBe(-1);
  });

  it("reads unreadable habits as none", () => {
    withStorage({ [FREQUENCY_KEY]: "{oops" }, { [RECENT_KEY]: '"text"' });
    const registry = new CommandRegistry();
    expect(registry.getFrequency("a")).toBe(0);
    expect(registry.getRecencyIndex("a")).toBe(-1);
  });

  it("counts a use, moves it first among the recents and saves both", () => {
    withStorage({}, { [RECENT_KEY]: JSON.stringify(["x", "y"]) });
    const registry = new CommandRegistry();
    const told = vi.fn();
    registry.subscribe(told);
    registry.trackUsage("y");
    registry.trackUsage("y");
    expect(registry.getFrequency("y")).toBe(2);
    expect(JSON.parse(localStorage.getItem(FREQUENCY_KEY)!)).toEqual({ y: 2 });
    expect(JSON.parse(sessionStorage.getItem(RECENT_KEY)!)).toEqual(["y", "x"]);
    expect(told).toHaveBeenCalledTimes(2);
  });

  it("removes a command only while it is still the registered one, never registers a placeholder", () => {
    withStorage({});
    const registry = new CommandRegistry();
    const first = command("a");
    const removeFirst = registry.register(first);
    registry.register(command("a"));
    removeFirst();
    expect(registry.list().map((c) => c.id)).toEqual(["a"]);
    const stub = Object.assign(() => {}, { [STUB_MARK]: true });
    registry.register({ ...command("s"), action: stub });
    expect(registry.list().map((c) => c.id)).toEqual(["a"]);
  });

  it("lists the global commands and those of the asked context", () => {
    withStorage({});
    const registry = new CommandRegistry();
    [command("g"), command("f", "foldane"), command("s", "scriva")].forEach((c) => registry.register(c));
    expect(registry.list({ context: "foldane" }).map((c) => c.id)).toEqual(["g", "f"]);
    expect(registry.list().map((c) => c.id)).toEqual(["g", "f", "s"]);
  });
});
