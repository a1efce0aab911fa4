// Autosave of the open document: edits gather into one update carrying the whole content,
// sent 800 ms after the last of them and retried 5 s after a failure (the shared delayed save).
import type { Node as ProseNode } from "prosemirror-model";
import { DelayedSave, saveStatusOf, type SaveStatus } from "../../../ui/delayedSave";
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

export type { SaveStatus };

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

export class DocumentAutosave extends DelayedSave<DocumentChange, DocumentPatch, Document> {
  constructor(
    readonly documentId: string,
    deps: AutosaveDeps,
  ) {
    super({
      patchOf: (change) => patchOf(change, deps.serialize),
      write: (patch) => deps.update(documentId, patch),
      onState: (state, error) => deps.onStatus(saveStatusOf(state, error)),
      onSaved: (document) => deps.onSaved?.(document),
      delayMs: deps.delayMs ?? SAVE_DELAY_MS,
      retryDelayMs: deps.retryDelayMs ?? RETRY_DELAY_MS,
    });
  }
}
