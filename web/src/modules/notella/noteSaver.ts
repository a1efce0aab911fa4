// Autosave of the open note. Edits gather into one pending change sent 800 ms after the last
// of them, as one update. Invariants:
//  (1) a change leaves the pending slot only once the back end has answered its update; a
//      failed update goes back under any newer edit and is tried again, so nothing typed is
//      dropped while the user sees "not saved";
//  (2) at most one update is in flight: the back end writes every column on each update, so
//      two overlapping sends (or a colour sent beside an edit) could store older content;
//  (3) the state is "saved" only when nothing is pending and nothing is in flight.
import type { Note, NotePatch } from "./api";
import { markdownToText, trimWhiteSpace } from "./markdown";

export const SAVE_DELAY_MS = 800;
export const RETRY_DELAY_MS = 5_000;
export const TITLE_MAX_BYTES = 500;

export interface NoteChange {
  /** The title as typed; sent only when the back end takes it. */
  readonly title?: string;
  readonly content?: string;
  readonly colors?: Pick<NotePatch, "color_id" | "color_hex">;
}

export type SaveStatus = { readonly state: "saved" } | { readonly state: "saving" } | { readonly state: "error"; readonly error: unknown };

export type TitleProblem = "empty" | "tooLong" | null;

export function titleProblem(title: string): TitleProblem {
  const trimmed = trimWhiteSpace(title);
  if (trimmed === "") return "empty";
  return new TextEncoder().encode(trimmed).length > TITLE_MAX_BYTES ? "tooLong" : null;
}

/** The update a change asks for; null when it asks for nothing the back end would take. */
export function patchOf(change: NoteChange): NotePatch | null {
  const title = change.title !== undefined && titleProblem(change.title) === null ? trimWhiteSpace(change.title) : undefined;
  if (title === undefined && change.content === undefined && change.colors === undefined) return null;
  return {
    ...(title !== undefined && { title }),
    ...(change.content !== undefined && { content_md: change.content, content_text: markdownToText(change.content) }),
    ...change.colors,
  };
}

export interface SaverDeps {
  update(id: string, patch: NotePatch): Promise<Note>;
  onStatus(status: SaveStatus): void;
  onSaved?(note: Note, patch: NotePatch): void;
  readonly delayMs?: number;
  readonly retryDelayMs?: number;
}

export class NoteSaver {
  private pending: NoteChange | null = null;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private chain: Promise<void> = Promise.resolve();
  private inFlight = false;
  private disposed = false;

  constructor(
    readonly noteId: string,
    private readonly deps: SaverDeps,
  ) {}

  /** Records an edit; newer members replace older ones. */
  record(change: NoteChange): void {
    if (this.disposed) return;
    this.pending = { ...this.pending, ...change };
    this.deps.onStatus({ state: "saving" });
    this.schedule(this.deps.delayMs ?? SAVE_DELAY_MS);
  }

  get hasUnsaved(): boolean {
    return this.pending !== null || this.inFlight;
  }

  /** Sends what is pending after any update in flight; true when nothing is left unsaved. Never rejects. */
  flush(): Promise<boolean> {
    this.cancelTimer();
    this.chain = this.chain.then(() => this.sendPending());
    return this.chain.then(() => !this.hasUnsaved);
  }

  /** Stops the timers; what is still pending is dropped, so flush first. */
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
      if (!this.hasUnsaved) this.deps.onStatus({ state: "saved" });
      return;
    }
    this.inFlight = true;
    try {
      const saved = await this.deps.update(this.noteId, patch);
      this.inFlight = false;
      this.deps.onSaved?.(saved, patch);
      if (!this.hasUnsaved) this.deps.onStatus({ state: "saved" });
    } catch (error) {
      this.inFlight = false;
      // Edits recorded while the update was in flight are newer than the failed change.
      const newer = this.pending as NoteChange | null;
      this.pending = { ...change, ...newer };
      this.deps.onStatus({ state: "error", error });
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
