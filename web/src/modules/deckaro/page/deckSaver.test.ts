import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Deck, DeckPatch } from "../api";
import { newDeck } from "../model/layouts";
import { DeckSaver, type SaveState } from "./deckSaver";
import { deckSizeText } from "./deckSize";

interface Call {
  readonly patch: DeckPatch;
  readonly settle: (ok: boolean) => void;
}

function harness() {
  const calls: Call[] = [];
  const states: SaveState[] = [];
  const saver = new DeckSaver("d1", {
    update: (_id, patch) => new Promise<Deck>((resolve, reject) => calls.push({ patch, settle: (ok) => (ok ? resolve({} as Deck) : reject({ kind: "DatabaseError", message: "disque plein" })) })),
    onState: (s) => states.push(s),
    delayMs: 800,
    retryDelayMs: 5000,
  });
  return { calls, states, saver };
}

const deckNamed = (title: string) => ({ ...newDeck(), size: { w: 1280, h: 720 + title.length } });

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("DeckSaver", () => {
  it("sends a name and a document changed within the delay as one update", async () => {
    const { calls, saver } = harness();
    saver.record({ name: "Bilan" });
    saver.record({ deck: newDeck() });
    await vi.advanceTimersByTimeAsync(800);
    expect(calls).toHaveLength(1);
    expect(Object.keys(calls[0].patch)).toEqual(["name", "deck_json"]);
  });

  it("sends nothing for a blank name, and a blank name keeps the rename typed before it", async () => {
    const { calls, states, saver } = harness();
    saver.record({ name: "   " });
    await vi.advanceTimersByTimeAsync(800);
    expect(calls).toHaveLength(0);
    expect(states).toEqual([]);
    expect(saver.hasUnsaved).toBe(false);
    saver.record({ name: "Bilan" });
    saver.record({ name: "" });
    saver.record({ name: " ", deck: newDeck() });
    await vi.advanceTimersByTimeAsync(800);
    expect(calls).toHaveLength(1);
    expect(calls[0].patch.name).toBe("Bilan");
    expect(calls[0].patch.deck_json).toBeDefined();
  });

  it("never lets an older deck overtake a newer one", async () => {
    const { calls, saver } = harness();
    saver.record({ deck: deckNamed("a") });
    await vi.advanceTimersByTimeAsync(800);
    saver.record({ deck: deckNamed("bb") });
    const flushed = saver.flush();
    await vi.advanceTimersByTimeAsync(0);
    expect(calls).toHaveLength(1);
    calls[0].settle(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(calls).toHaveLength(2);
    expect(JSON.parse(calls[1].patch.deck_json!).size.h).toBe(722);
    calls[1].settle(true);
    expect(await flushed).toBe(true);
  });

  it("keeps a failed change, reports it and retries it under newer edits", async () => {
    const { calls, states, saver } = harness();
    saver.record({ name: "Nom", deck: deckNamed("a") });
    await vi.advanceTimersByTimeAsync(800);
    saver.record({ deck: deckNamed("bb") });
    calls[0].settle(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(states.at(-1)).toBe("error");
    expect(saver.hasUnsaved).toBe(true);
    await vi.advanceTimersByTimeAsync(5000);
    expect(calls).toHaveLength(2);
    expect(calls[1].patch.name).toBe("Nom");
    expect(JSON.parse(calls[1].patch.deck_json!).size.h).toBe(722);
    calls[1].settle(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(states.at(-1)).toBe("saved");
  });

  it("shows saved only once nothing is pending or in flight", async () => {
    const { calls, states, saver } = harness();
    saver.record({ deck: deckNamed("a") });
    await vi.advanceTimersByTimeAsync(800);
    saver.record({ deck: deckNamed("b") });
    calls[0].settle(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(states.at(-1)).toBe("saving");
  });
});

describe("deckSizeText", () => {
  it.each([
    [100, "1 Ko"],
    [1023, "1 Ko"],
    [5000, "5 Ko"],
    [1_048_576, "1.0 Mo"],
    [20_971_520, "20.0 Mo"],
  ])("%d bytes read %s", (bytes, text) => expect(deckSizeText(bytes, "fr")).toBe(text));
  it("speaks English units in English", () => {
    expect(deckSizeText(5000, "en")).toBe("5 KB");
    expect(deckSizeText(20_971_520, "en-US")).toBe("20.0 MB");
  });
});
