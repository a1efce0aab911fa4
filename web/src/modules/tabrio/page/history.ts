// The page's undo history: at most 200 entries, each an undo and a redo action; a new entry
// clears the redo list. Steps run one after the other, never two at once.
export const HISTORY_LIMIT = 200;

export interface HistoryEntry {
  undo(): Promise<void>;
  redo(): Promise<void>;
}

export class History {
  private done: HistoryEntry[] = [];
  private undone: HistoryEntry[] = [];
  private chain: Promise<void> = Promise.resolve();

  record(entry: HistoryEntry): void {
    this.done.push(entry);
    if (this.done.length > HISTORY_LIMIT) this.done.shift();
    this.undone = [];
  }

  get canUndo(): boolean {
    return this.done.length > 0;
  }

  get canRedo(): boolean {
    return this.undone.length > 0;
  }

  clear(): void {
    this.done = [];
    this.undone = [];
  }

  /** Undoes the newest entry after the running step; a failed step stays where it was. */
  undo(): Promise<void> {
    return this.step(this.done, this.undone, (e) => e.undo());
  }

  redo(): Promise<void> {
    return this.step(this.undone, this.done, (e) => e.redo());
  }

  private step(from: HistoryEntry[], to: HistoryEntry[], run: (e: HistoryEntry) => Promise<void>): Promise<void> {
    const next = this.chain.then(async () => {
      const entry = from.pop();
      if (!entry) return;
      try {
        await run(entry);
        to.push(entry);
      } catch (error) {
        from.push(entry);
        throw error;
      }
    });
    this.chain = next.catch(() => undefined);
    return next;
  }
}
