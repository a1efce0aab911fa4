// Autosave of the open document. Edits gather into one pending change that is sent 800 ms
// after the last of them, as one update carrying the whole content. Invariants:
//  (1) a change leaves the pending slot only when the back end has answered its update;
//      a failed update goes back under any newer edit and is tried again, so no edit is
//      dropped without the user seeing "not saved";
//  (2) at most one update is in flight: the back end keeps whichever update arrives last,
//      so two overlapping sends could store the older content;
//  (3) the state is "saved" only when nothing is pending and nothing is in flight.
import type { Node as ProseNode } from "prosemirror-model";
import type { Document, DocumentPatch } from "../api";
import type { StoredContent } from "../editor/content";
import { titleForSave } from "./title";

export const SAVE_DELAY_MS = 800;
export const RETRY_DELAY_MS = 5_000;

export interface DocumentChange {
  /** The title as typed; sent only when it is a title the back end takes. */
  readonly title?: string;
  readonly doc?: ProseNode;
  /** A colour change of the open document travels with its edits, never beside them: the
   *  back end writes every column on each update, so a separate call could undo an edit. */
  readonly colors?: Pick<DocumentPatch, "color_id" | "color_hex">;
}

export type SaveStatus = { readonly state: "saved" } | { readonly state: "saving" } | { readonly state: "error"; readonly error: unknown };

export interface AutosaveDeps {
  update(id: string, patch: DocumentPatch): Promise<Document>;
  serialize(doc: ProseNode): StoredContent;
  onStatus(status: SaveStatus): void;
  onSaved?(document: Document): void;
  readonly delayMs?: number;
  readonly retryDelayMs?: number;
}

/** The update a change asks for; null when it asks for nothing the back end would take. */
export function patchOf(change: DocumentChange, serialize: (doc: ProseNode) => StoredContent): DocumentPatch | null {
  const title = change.title === undefined ? null : titleForSave(change.title);
  const content = change.doc ? serialize(change.doc) : null;
  if (title === null && content === null && change.colors === undefined) return null;
  return { ...(title !== null && { title }), ...(content !== null && content), ...change.colors };
}

export class DocumentAutosave {
  private pending: DocumentChange | null = null;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private chain: Promise<void> = Promise.resolve();
  private inFlight = false;
  private disposed = false;

  constructor(
    readonly documentId: string,
    private readonly deps: AutosaveDeps,
  ) {}

  /** Records an edit; newer members replace older ones. */
  record(change: DocumentChange): void {
    if (this.disposed) return;
    this.pending = { ...this.pending, ...change };
    this.deps.onStatus({ state: "saving" });
    this.schedule(this.deps.delayMs ?? SAVE_DELAY_MS);
  }

  get hasUnsaved(): boolean {
    return this.pending !== null || this.inFlight;
  }

  /**
   * Sends what is pending now, after any update still in flight. Resolves true when nothing
   * is left unsaved; false when the update failed (the change stays pending and a retry is
   * scheduled). Never rejects.
   */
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
    const patch = patchOf(change, this.deps.serialize);
    if (patch === null) {
      if (!this.hasUnsaved) this.deps.onStatus({ state: "saved" });
      return;
    }
    this.inFlight = true;
    try {
      const saved = await this.deps.update(this.documentId, patch);
      this.inFlight = false;
      this.deps.onSaved?.(saved);
      if (!this.hasUnsaved) this.deps.onStatus({ state: "saved" });
    } catch (error) {
      this.inFlight = false;
      // Edits recorded while the update was in flight are newer than the failed change.
      const newer = this.pending as DocumentChange | null;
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
