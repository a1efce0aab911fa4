// Saving of the open deck: changes gather into one update carrying the whole document, sent
// 800 ms after the last of them and retried 5 s after a failure (the shared delayed save).
import { DelayedSave, saveStatusOf } from "../../../ui/delayedSave";
import type { Deck, DeckPatch } from "../api";
import type { DeckDocument } from "../model/types";

export const SAVE_DELAY_MS = 800;
export const RETRY_DELAY_MS = 5_000;

export interface DeckChange {
  /** The name as typed; sent only when it is not blank (the store trims it). */
  readonly name?: string;
  readonly deck?: DeckDocument;
}

export type SaveState = "saved" | "saving" | "error";

export interface DeckSaverDeps {
  update(id: string, patch: DeckPatch): Promise<Deck>;
  onState(state: SaveState, error?: unknown): void;
  readonly delayMs?: number;
  readonly retryDelayMs?: number;
}

export function patchOf(change: DeckChange): DeckPatch | null {
  const name = change.name !== undefined && change.name.trim() !== "" ? change.name : undefined;
  const deck = change.deck ? JSON.stringify(change.deck) : undefined;
  if (name === undefined && deck === undefined) return null;
  return { ...(name !== undefined && { name }), ...(deck !== undefined && { deck_json: deck }) };
}

export class DeckSaver extends DelayedSave<DeckChange, DeckPatch, Deck> {
  constructor(
    readonly deckId: string,
    deps: DeckSaverDeps,
  ) {
    super({
      patchOf,
      write: (patch) => deps.update(deckId, patch),
      onState: (state, error) => deps.onState(saveStatusOf(state).state, error),
      delayMs: deps.delayMs ?? SAVE_DELAY_MS,
      retryDelayMs: deps.retryDelayMs ?? RETRY_DELAY_MS,
    });
  }

  /** A blank name is never sent, so it leaves a name typed earlier and still pending as it is. */
  override record(change: DeckChange): void {
    if (change.name === undefined || change.name.trim() !== "") return super.record(change);
    if (change.deck !== undefined) super.record({ deck: change.deck });
  }
}
