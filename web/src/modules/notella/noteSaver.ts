// Autosave of the open note: edits gather into one update sent 800 ms after the last of them
// and retried 5 s after a failure (the shared delayed save). A colour travels with the edits,
// never beside them: the back end writes every column on each update.
import { DelayedSave, saveStatusOf, type SaveStatus } from "../../ui/delayedSave";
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

export type { SaveStatus };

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

export class NoteSaver extends DelayedSave<NoteChange, NotePatch, Note> {
  constructor(
    readonly noteId: string,
    deps: SaverDeps,
  ) {
    super({
      patchOf,
      write: (patch) => deps.update(noteId, patch),
      onState: (state, error) => deps.onStatus(saveStatusOf(state, error)),
      onSaved: (note, patch) => deps.onSaved?.(note, patch),
      delayMs: deps.delayMs ?? SAVE_DELAY_MS,
      retryDelayMs: deps.retryDelayMs ?? RETRY_DELAY_MS,
    });
  }
}
