// Deriving a document for another audience: a separate document made from the saved state
// of the open one, with its origin recorded so the list can show where it came from.
import type { LineageEntry } from "../../lineage";
import type { Document, DocumentInput } from "../api";
import { clipUtf8 } from "../editor/content";
import { TITLE_MAX_BYTES } from "./title";
import { UnsavedChanges } from "./versions";

export const AUDIENCE_MAX_CHARS = 200;

/** The audience as it will be stored, or null when the back end would refuse it. */
export function audienceOf(typed: string): string | null {
  const audience = typed.trim();
  return audience === "" || [...audience].length > AUDIENCE_MAX_CHARS ? null : audience;
}

/** "Origin — audience", cut to the title limit without splitting a character. */
export function derivedTitle(originTitle: string, audience: string): string {
  return clipUtf8(`${originTitle} — ${audience}`, TITLE_MAX_BYTES).trim();
}

export interface DeriveDeps {
  flush(): Promise<boolean>;
  getDocument(id: string): Promise<Document | null>;
  createDocument(input: DocumentInput): Promise<Document>;
  recordLineage(args: { kind: "scriva"; documentId: string; originId: string; audience: string }): Promise<unknown>;
}

export interface Derived {
  readonly document: Document;
  /** The lineage call's failure: the document exists, but the list will not show its origin. */
  readonly lineageFailure: unknown;
}

/**
 * Creates the derived document from the origin as saved. Rejects with `UnsavedChanges` when
 * the flush fails (the copy would miss edits), and with the back end's error when the origin
 * is gone or the creation fails; nothing is created then.
 */
export async function deriveDocument(deps: DeriveDeps, originId: string, audience: string): Promise<Derived> {
  if (!(await deps.flush())) throw new UnsavedChanges();
  const origin = await deps.getDocument(originId);
  if (origin === null) throw new Error(originId);
  const document = await deps.createDocument({
    title: derivedTitle(origin.title, audience),
    content_json: origin.content_json,
    content_text: origin.content_text,
  });
  try {
    await deps.recordLineage({ kind: "scriva", documentId: document.id, originId, audience });
    return { document, lineageFailure: null };
  } catch (error) {
    return { document, lineageFailure: error };
  }
}

export interface FamilyNote {
  readonly originTitle: string;
  readonly audience: string;
}

/** For each listed document derived from another listed one: its origin's title and audience. */
export function familyNotes(entries: readonly LineageEntry[], documents: readonly Document[]): Map<string, FamilyNote> {
  const titles = new Map(documents.map((document) => [document.id, document.title]));
  const notes = new Map<string, FamilyNote>();
  for (const entry of entries) {
    const originTitle = titles.get(entry.origin_id);
    if (originTitle !== undefined && titles.has(entry.document_id)) notes.set(entry.document_id, { originTitle, audience: entry.audience });
  }
  return notes;
}
