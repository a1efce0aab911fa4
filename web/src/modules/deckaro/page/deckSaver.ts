// Saving of the open deck. Changes gather into one pending change sent 800 ms after the
// last of them, as one update carrying the whole document. Invariants:
//  (1) updates go out one at a time, in the order of the changes: the store keeps whichever
//      update arrives last, so overlapping sends could leave an older deck stored;
//  (2) a failed update goes back under any newer change and is tried again later, so no
//      change is dropped while the user sees "not saved";
//  (3) the state is "saved" only when nothing is pending and nothing is in flight.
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

export class DeckSaver {
  private pending: DeckChange | null = null;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private chain: Promise<void> = Promise.resolve();
  private inFlight = false;
  private disposed = false;

  constructor(
    readonly deckId: string,
    private readonly deps: DeckSaverDeps,
  ) {}

  record(change: DeckChange): void {
    if (this.disposed) return;
    this.pending = { ...this.pending, ...change };
    this.deps.onState("saving");
    this.schedule(this.deps.delayMs ?? SAVE_DELAY_MS);
  }

  get dirty(): boolean {
    return this.pending !== null || this.inFlight;
  }

  /** Sends what is pending after any update in flight; true when nothing is left unsaved. */
  flush(): Promise<boolean> {
    this.cancelTimer();
    this.chain = this.chain.then(() => this.sendPending());
    return this.chain.then(() => !this.dirty);
  }

  /** Forgets what is pending: the deck was replaced (a restore). */
  drop(): void {
    this.pending = null;
    this.cancelTimer();
  }

  dispose(): void {
    this.disposed = true;
    this.cancelTimer();
  }

  private async sendPending(): Promise<void> {
    const change = this.pending;
    if (change === null) return;
    this.pending = null;
    const patch = patchOf(change);
    if (patch === null) {
      if (!this.dirty) this.deps.onState("saved");
      return;
    }
    this.inFlight = true;
    try {
      await this.deps.update(this.deckId, patch);
      this.inFlight = false;
      if (!this.dirty) this.deps.onState("saved");
    } catch (error) {
      this.inFlight = false;
      // Changes recorded while the update was in flight are newer than the failed one.
      const newer = this.pending as DeckChange | null;
      this.pending = { ...change, ...newer };
      this.deps.onState("error", error);
      if (!this.disposed) this.schedule(this.deps.retryDelayMs ?? RETRY_DELAY_MS);
    }
  }

  private schedule(delay: number): void {
    this.cancelTimer();
    this.timer = setTimeout(() => void this.flush(), delay);
  }

  private cancelTimer(): void {
    if (this.timer !== undefined) clearTimeout(this.timer);
    this.timer = undefined;
  }
}
