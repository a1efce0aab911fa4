import { afterEach, describe, expect, it, vi } from "vitest";
import type { Event } from "./api";
import { kalora } from "./module";
import { useCalendar } from "./store";

const transport = vi.hoisted(() => ({ invoke: vi.fn(), listen: vi.fn(() => () => undefined), transportKind: vi.fn(() => "none") }));
vi.mock("../../ipc/transport", () => transport);

afterEach(() => vi.clearAllMocks());

const event = (id: string, updated_at: number, change: Partial<Event> = {}) =>
  ({ id, title: `t${id}`, location: null, starts_at: Date.UTC(2027, 0, 4, 9), ends_at: Date.UTC(2027, 0, 4, 10), all_day: false, updated_at, ...change }) as Event;

describe("the calendar's declaration", () => {
  it("answers search hits whose targets are event ids", async () => {
    transport.invoke.mockResolvedValue([{ event: event("a", 1, { location: "Salle 2" }), rank: -2 }, { event: event("b", 2), rank: -1 }]);
    const hits = await kalora.search!.run("stand", 1, "fr");
    expect(transport.invoke).toHaveBeenCalledWith("cmd_kalora_search", { query: "stand" });
    expect(hits).toEqual([{ module: "kalora", target: "a", title: "ta", detail: expect.stringContaining("Salle 2") }]);
  });

  it("lists each recently changed event once, newest first", async () => {
    const a = event("a", 5);
    transport.invoke.mockResolvedValue([a, a, event("b", 9), event("c", 1)].map((e, i) => ({ event: e, occurrence_starts_at: i, occurrence_ends_at: i, is_recurring: true, occurrence_id: `${e.id}@${i}` })));
    expect((await kalora.recent!(2)).map((entry) => [entry.target, entry.updatedAt])).toEqual([["b", 9], ["a", 5]]);
  });

  it("opens what other modules point at, and offers its palette commands", () => {
    expect(kalora.sources!.targetOf("kalora_event", "abc")).toBe("abc");
    const shell = { open: vi.fn(), navigate: vi.fn() };
    const commands = kalora.commands!(shell);
    expect(commands.map((c) => c.id)).toEqual(["kalora.today", "kalora.import", "kalora.export"]);
    expect(kalora.page?.create?.label.fr).toBe("Nouvel événement");
    useCalendar.setState({ cursor: 0 });
    commands[0].action();
    expect(useCalendar.getState().cursor).toBeGreaterThan(0);
    commands[2].action();
    expect(useCalendar.getState().takeAsked()).toBe("export");
    expect(shell.navigate).toHaveBeenCalledWith("kalora");
  });
});
