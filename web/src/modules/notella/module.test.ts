// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { notella } from "./module";
import { useNotella } from "./store";

const transport = vi.hoisted(() => ({ invoke: vi.fn(), listen: vi.fn(() => () => undefined) }));
vi.mock("../../ipc/transport", () => transport);

afterEach(() => vi.clearAllMocks());

const note = (id: string, title: string, updated_at: number, pinned = false) => ({ id, title, content_md: "", content_text: null, color_id: null, color_hex: null, created_at: 1, updated_at, deleted_at: null, pinned });

describe("the notes module as the shell knows it", () => {
  it("finds notes by their words, each hit opening the note by its id with its extract unmarked", async () => {
    transport.invoke.mockResolvedValue([{ ...note("n1", "Réunion", 5), snippet: "le \uE000rapport\uE001 final", rank: -1 }]);
    expect(await notella.search!.run("rapport", 5, "fr")).toEqual([{ module: "notella", target: "n1", title: "Réunion", detail: "le rapport final" }]);
    expect(transport.invoke).toHaveBeenCalledWith("cmd_notella_search_notes", { query: "rapport", limit: 5 });
  });

  it("lists the most recently changed notes first, pinned or not", async () => {
    transport.invoke.mockResolvedValue([note("p", "Épinglée", 1, true), note("a", "A", 9), note("b", "B", 5)]);
    expect((await notella.recent!(2)).map((entry) => [entry.target, entry.updatedAt])).toEqual([
      ["a", 9],
      ["b", 5],
    ]);
  });

  it("offers the search of notes in the palette (a new note is the page's create entry, the capture the frame's key)", () => {
    const open = vi.fn();
    const navigate = vi.fn();
    const commands = notella.commands!({ open, navigate });
    for (const command of commands) command.action();
    expect(commands.map((command) => command.id)).toEqual(["notella.search"]);
    expect(notella.page?.create?.label.fr).toBe("Nouvelle note");
    expect(notella.frame?.overlay).toBeDefined();
    expect(navigate).toHaveBeenCalledWith("notella");
    expect(useNotella.getState().switcherOpen).toBe(true);
    expect(notella.sources!.targetOf("notella_note", "n7")).toBe("n7");
  });
});
