// The delayed save of an open item (a note, a document, a deck, a dashboard). Changes gather
// into one pending change written a moment after the last of them. Invariants:
//  (1) a change leaves the pending slot only once the back end has answered its write; a
//      failed write goes back under any newer change and is tried again, so nothing the user
//      did is dropped while the page says "not saved";
//  (2) at most one write is in flight, in the order of the changes: the back end keeps
//      whichever write arrives last and writes every field on each, so overlapping writes
//      could store an older state;
//  (3) the state is "saved" only when nothing is pending and nothing is in flight.
// While its item is open the save is among the pending saves the quit handshake runs.
import { registerPendingSave } from "../app/pendingSaves";

/**
 * "pending": a change waits for the delay; "saving": a write is in flight; "failed": the last
 * write failed, and stays so until a write succeeds or a new change is recorded.
 */
export type DelayedSaveState = "saved" | "pending" | "saving" | "failed";

/** The editors' status of a save: a change waiting for the delay already reads "saving". */
export type SaveStatus = { readonly state: "saved" } | { readonly state: "saving" } | { readonly state: "error"; readonly error: unknown };

export const saveStatusOf = (state: DelayedSaveState, error?: unknown): SaveStatus =>
  state === "failed" ? { state: "error", error } : { state: state === "saved" ? "saved" : "saving" };

export interface DelayedSaveOptions<C, P, R> {
  /** What a change asks the back end to write; null when it asks for nothing the back end takes. */
  readonly patchOf: (change: C) => P | null;
  readonly write: (patch: P) => Promise<R>;
  readonly onState: (state: DelayedSaveState, error?: unknown) => void;
  readonly onSaved?: (result: R, patch: P) => void;
  readonly delayMs: number;
  /** A failed change is tried again this long after; without it, at the next change or flush. */
  readonly retryDelayMs?: number;
}

export class DelayedSave<C extends object, P, R = unknown> {
  private pending: C | null = null;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private chain: Promise<void> = Promise.resolve();
  private inFlight = false;
  private disposed = false;
  private retiring = false;
  private state: DelayedSaveState = "saved";
  private readonly unregister: () => void;

  constructor(private readonly options: DelayedSaveOptions<C, P, R>) {
    this.unregister = registerPendingSave(() => this.flush());
  }

  /** Records a change; its members replace those of the pending one. */
  record(change: C): void {
    if (this.disposed) return;
    this.pending = { ...this.pending, ...change } as C;
    this.setState("pending");
    this.schedule(this.options.delayMs);
  }

  get hasUnsaved(): boolean {
    return this.pending !== null || this.inFlight;
  }

  /**
   * Writes what is pending now, after any write still in flight. Resolves true when nothing is
   * left unsaved; false when the write failed (the change stays pending). Never rejects.
   */
  flush(): Promise<boolean> {
    this.cancelTimer();
    this.chain = this.chain.then(() => this.sendPending());
    return this.chain.then(() => !this.hasUnsaved);
  }

  /** Forgets what is pending (the item was replaced or deleted); resolves once no write is in flight. */
  drop(): Promise<void> {
    this.pending = null;
    this.cancelTimer();
    if (!this.inFlight) this.setState("saved");
    return this.chain;
  }

  /** Stops the timers and leaves the pending saves; what is still pending is dropped, so flush first. */
  release(): void {
    this.disposed = true;
    this.cancelTimer();
    this.unregister();
  }

  /**
   * Another item takes the page: what is pending still goes out, and while it fails the save
   * keeps retrying and stays among the pending saves; it is released once all is written.
   */
  retire(): void {
    this.retiring = true;
    void this.flush().then((done) => {
      if (done) this.release();
    });
  }

  private setState(state: DelayedSaveState, error?: unknown): void {
    if (state === this.state && state !== "failed") return;
    this.state = state;
    this.options.onState(state, error);
  }

  private settled(): void {
    if (this.hasUnsaved) return;
    this.setState("saved");
    if (this.retiring) this.release();
  }

  private async sendPending(): Promise<void> {
    const change = this.pending;
    if (change === null) return;
    this.pending = null;
    const patch = this.options.patchOf(change);
    if (patch === null) {
      this.settled();
      return;
    }
    this.inFlight = true;
    if (this.state !== "failed") this.setState("saving");
    try {
      const saved = await this.options.write(patch);
      this.inFlight = false;
      this.options.onSaved?.(saved, patch);
      if (this.pending !== null) this.setState("pending");
      this.settled();
    } catch (error) {
      this.inFlight = false;
      // Changes recorded while the write was in flight are newer than the failed one.
      const newer = this.pending as C | null;
      this.pending = { ...change, ...newer };
      this.setState("failed", error);
      const retry = this.options.retryDelayMs;
      if (!this.disposed && retry !== undefined) this.schedule(retry);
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
