// @vitest-environment jsdom
// The deck list against a stand-in back end: what stays on screen after the reloads that
// follow a missing deck or a failed delete, families from the lineage records, the busy flag.
import type { TFunction } from "i18next";
import { act } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../../test/renderScreen";
import { importPresentation } from "../exchange/importDeck";
import { DeckList } from "./DeckList";
import { deleteDeck, loadDecks, openDeck, useDeckPage } from "./store";

const transport = vi.hoisted(() => ({ invoke: vi.fn(), listen: vi.fn(() => () => undefined) }));
vi.mock("../../../ipc/transport", () => transport);
vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn(), info: vi.fn() } }));

const summary = (id: string, name: string) => ({ id, name, created_at: 1, updated_at: 1_700_000_000_000, size_bytes: 2048 });

interface BackEnd {
  decks: ReturnType<typeof summary>[];
  lineage: { document_id: string; origin_id: string; audience: string; created_at: number }[];
  remove?: () => Promise<unknown>;
}

let backEnd: BackEnd;

beforeEach(() => {
  vi.clearAllMocks();
  useDeckPage.setState({ decks: null, error: null, open: null, lineage: new Map(), busy: false });
  backEnd = { decks: [summary("a", "Bilan"), summary("b", "Plan")], lineage: [] };
  transport.invoke.mockImplementation(async (name: string) => {
    if (name === "cmd_deckaro_list_decks") return backEnd.decks;
    if (name === "cmd_lineage_list") return backEnd.lineage;
    if (name === "cmd_deckaro_get_deck") return null;
    if (name === "cmd_deckaro_delete_deck") return backEnd.remove ? backEnd.remove() : null;
    if (name === "cmd_deckaro_deck_snapshot_summaries") return [];
    return null;
  });
});

const alertText = () => document.querySelector('[role="alert"]')?.textContent ?? null;
const entryNames = () => [...document.querySelectorAll('[data-testid="deck-name"]')].map((n) => n.textContent);
async function showList() {
  const { i18n } = await renderScreen(<DeckList />);
  // Each entry carries the action and note links, whose texts are the action plan's.
  await act(async () => void (await i18n.loadNamespaces(["deckaro", "plan-action", "notella"])));
}
const button = (text: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === text)!;

describe("deck list", () => {
  it("keeps the messages that a reload follows", async () => {
    await showList();
    await act(() => openDeck("gone", "Cette présentation est introuvable."));
    expect(alertText()).toBe("Cette présentation est introuvable.");
    expect(entryNames()).toEqual(["Bilan", "Plan"]);

    backEnd.decks = [summary("b", "Plan")];
    backEnd.remove = () => Promise.reject({ kind: "DatabaseError", message: "base verrouillée" });
    await act(() => deleteDeck("b"));
    expect(alertText()).toBe("base verrouillée");

    // A reload of its own (no failure behind it) clears the message.
    await act(() => loadDecks());
    expect(alertText()).toBeNull();
  });

  it("lists a derived deck right under its origin with its family note", async () => {
    backEnd.decks = [summary("d", "Bilan — Clients"), summary("x", "Autre"), summary("o", "Bilan"), summary("e", "Bilan — Clients — Direction")];
    backEnd.lineage = [
      { document_id: "d", origin_id: "o", audience: "Clients", created_at: 1 },
      // Derived from a derived deck: listed under the nearest listed ancestor's family.
      { document_id: "e", origin_id: "d", audience: "Direction", created_at: 2 },
    ];
    await act(() => loadDecks());
    await showList();
    expect(entryNames()).toEqual(["Autre", "Bilan", "Bilan — Clients", "Bilan — Clients — Direction"]);
    const notes = [...document.querySelectorAll('[data-testid="deck-family"]')].map((n) => n.textContent);
    expect(notes).toEqual(["2 déclinaisons", "Déclinaison pour : Clients", "Déclinaison pour : Direction"]);
    expect(document.querySelector("h1")?.textContent).toBe("Mes présentations");
  });

  it("disables every creation button while an import runs", async () => {
    await act(() => loadDecks());
    await showList();
    const creators = ["Nouvelle présentation", "Depuis un modèle", "Depuis un document", "Importer (.pptx, .odp)"];
    expect(creators.map((text) => button(text).disabled)).toEqual([false, false, false, false]);
    let release!: (bytes: Uint8Array) => void;
    let running!: Promise<void>;
    await act(async () => void (running = importPresentation(((key: string) => key) as unknown as TFunction, "deck.pptx", () => new Promise((r) => (release = r)))));
    expect(creators.map((text) => button(text).disabled)).toEqual([true, true, true, true]);
    await act(async () => (release(new Uint8Array([1, 2, 3])), await running));
    expect(creators.map((text) => button(text).disabled)).toEqual([false, false, false, false]);
  });
});
