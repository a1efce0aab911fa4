// The versions of the open document: taking a milestone, restoring one, and how a row reads.
// Both writes start with a flush, so a version holds what the user sees; a restore first
// keeps the current state as an automatic version, so going back is itself undoable.
import type { Document, DocumentSnapshot, DocumentSnapshotInput } from "../api";

export interface VersionDeps {
  /** The page's autosave flush: true when nothing is left unsaved. */
  flush(): Promise<boolean>;
  createSnapshot(input: DocumentSnapshotInput): Promise<DocumentSnapshot>;
  restoreSnapshot(snapshotId: string): Promise<Document>;
}

/** Raised when unsaved edits could not be written: going on would lose them. */
export class UnsavedChanges extends Error {
  constructor() {
    super("unsaved changes");
    this.name = "UnsavedChanges";
  }
}

/** Normalises a label as the back end will store it: trimmed, none when blank. */
export function versionLabel(typed: string): string | null {
  const label = typed.trim();
  return label === "" ? null : label;
}

/** Takes a milestone of the document as the user sees it. */
export async function takeMilestone(deps: VersionDeps, documentId: string, typedLabel: string): Promise<DocumentSnapshot> {
  if (!(await deps.flush())) throw new UnsavedChanges();
  return deps.createSnapshot({ document_id: documentId, kind: "manual", label: versionLabel(typedLabel) });
}

/**
 * Restores a version: flush, keep the current state as an automatic version, then restore.
 * Rejects with `UnsavedChanges` before any write when the flush fails, and with the
 * back end's error when either call fails (no restore has happened after a failed guard).
 */
export async function restoreVersion(deps: VersionDeps, documentId: string, snapshotId: string): Promise<Document> {
  if (!(await deps.flush())) throw new UnsavedChanges();
  await deps.createSnapshot({ document_id: documentId, kind: "auto", label: null });
  return deps.restoreSnapshot(snapshotId);
}
