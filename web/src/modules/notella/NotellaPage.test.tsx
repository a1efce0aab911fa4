// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../test/renderScreen";
import { useRoutes } from "../../app/routes";
import { useActivity } from "../../app/activity";
import NotellaPage from "./NotellaPage";
import { resetNotella, useNotella } from "./store";
import type { Note } from "./api";

const transport = vi.hoisted(() => ({ invoke: vi.fn(), listen: vi.fn(() => () => undefined) }));
vi.mock("../../ipc/transport", () => transport);
const toast = vi.hoisted(() => ({ error: vi.fn(), success: vi.fn(), info: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

const note = (id: string, title: string, extra: Partial<Note> = {}): Note => ({
  id,
  title,
  content_md: "",
  content_text: null,
  color_id: null,
  color_hex: null,
  created_at: 1,
  updated_at: 1,
  deleted_at: null,
  pinned: false,
  ...extra,
});

const NOTES = [note("n1", "Réunion", { content_md: "voir [[Budget]] et [[Absente]]" }), note("n2", "Budget")];

/** A back end of two notes; `overrides` answers some commands differently. */
function backEnd(overrides: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  transport.invoke.mockImplementation(async (name: string, args: Record<string, unknown>) => {
    if (overrides[name]) return overrides[name](args);
    switch (name) {
      case "cmd_notella_list_notes":
        return NOTES;
      case "cmd_notella_get_note":
        return NOTES.find((n) => n.id === args.id) ?? null;
      case "cmd_notella_list_backlinks":
        return args.noteId === "n1" ? [] : [{ link_id: "l1", source_note_id: "n1", source_title: "Réunion", target_title: "Budget", context: "voir [[Budget]] et [[Absente]]", created_at: 5 }];
      case "cmd_notella_list_neighbors":
        return args.noteId === "n1" ? [{ note_id: "n2", title: "Budget", depth: 1, direction: "outgoing" }] : [];
      case "cmd_notella_list_all_links":
        return [{ source_note_id: "n1", target_note_id: "n2" }];
      default:
        return [];
    }
  });
}

afterEach(() => {
  act(() => resetNotella());
  vi.clearAllMocks();
});

async function mount(target: string | null) {
  if (target !== null) useRoutes.getState().navigateDeep("notella", target);
  const screen = await renderScreen(<NotellaPage />);
  await act(async () => void (await screen.i18n.loadNamespaces("notella")));
  await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
  return screen;
}

const byLabel = (label: string) => document.querySelector(`[aria-label="${label}"]`) as HTMLElement | null;

describe("notes page", () => {
  it("opens the note its target names, with its links, neighbours and the activity reported", async () => {
    backEnd();
    await mount("n1");
    expect((byLabel("Titre de la note") as HTMLInputElement).value).toBe("Réunion");
    expect(byLabel("Ouvrir « Budget »")).not.toBeNull();
    expect(byLabel("Créer la note « Absente »")).not.toBeNull();
    expect(document.querySelectorAll("[data-testid=neighbourhood-graph] [data-testid=graph-node]")).toHaveLength(2);
    expect(useActivity.getState().current).toMatchObject({ module: "notella", sourceType: "notella_note", sourceId: "n1", label: "Réunion" });

    // Following the link opens the linked note, whose backlink shows the passage.
    await act(async () => byLabel("Ouvrir « Budget »")!.click());
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(useNotella.getState().opened?.id).toBe("n2");
    expect(document.querySelector("[data-testid=backlink] mark")?.textContent).toBe("[[Budget]]");
  });

  // The holder comes in the answer, or, from a back end that refuses the name, from the
  // aliases the page already read.
  it.each([
    ["answers the holding note's row", { cmd_notella_add_alias: (args: Record<string, unknown>) => ({ id: "a1", note_id: "n2", alias: String(args.alias), created_at: 1 }) }],
    [
      "refuses the name",
      {
        cmd_notella_add_alias: () => Promise.reject({ kind: "InvalidInput", message: "alias already names another note" }),
        cmd_notella_list_aliases_for_note: (args: Record<string, unknown>) => (args.noteId === "n2" ? [{ id: "a1", note_id: "n2", alias: "bdg", created_at: 1 }] : []),
      },
    ],
  ])("tells which note holds an alias when the back end %s", async (_case, overrides) => {
    backEnd(overrides);
    await mount("n1");
    const field = byLabel("Ajouter un alias") as HTMLInputElement;
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(field, "  BDG  ");
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await act(async () => field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true })));
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(transport.invoke).toHaveBeenCalledWith("cmd_notella_add_alias", { noteId: "n1", alias: "BDG" });
    expect(toast.error.mock.calls).toEqual([["L'alias « BDG » désigne déjà la note « Budget »."]]);
  });

  it("creates a missing note from its link and saves the source again so the link leads to it", async () => {
    const created = note("n3", "Absente");
    backEnd({
      cmd_notella_create_note: () => created,
      cmd_notella_get_note: (args) => [...NOTES, created].find((n) => n.id === args.id) ?? null,
      cmd_notella_update_note: (args) => ({ ...NOTES[0], ...(args.patch as object) }),
    });
    await mount("n1");
    await act(async () => byLabel("Créer la note « Absente »")!.click());
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(transport.invoke).toHaveBeenCalledWith("cmd_notella_create_note", expect.objectContaining({ input: { title: "Absente", content_md: "", content_text: null } }));
    expect(transport.invoke).toHaveBeenCalledWith("cmd_notella_update_note", { id: "n1", patch: { content_md: NOTES[0].content_md, content_text: "voir Budget et Absente" } });
    expect(useNotella.getState().opened?.id).toBe("n3");
  });
});
