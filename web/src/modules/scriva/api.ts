// The documents module's commands: documents, their trash and search, their versions and
// writing profiles. Failures are `CommandError`.
import { invoke, invokeCreate } from "../../ipc/invoke";
import { transportKind } from "../../ipc/transport";
import { emitCadenzoEvent } from "../../ui/ruleEvents";
import type { SnapshotKind, SnapshotSummary } from "../versions";

/** A stored document; `content_json` is the editor's document as JSON text, kept opaque. Times in ms. */
export interface Document {
  readonly id: string;
  readonly title: string;
  readonly content_json: string;
  readonly content_text: string | null;
  readonly color_id: number | null;
  readonly color_hex: string | null;
  readonly created_at: number;
  readonly updated_at: number;
  readonly deleted_at: number | null;
  readonly page_properties: string | null;
}

export interface DocumentInput {
  readonly title: string;
  readonly content_json: string;
  readonly content_text?: string | null;
}

/**
 * A change: an absent key leaves its field alone; null leaves `title` and `content_json`
 * alone but clears the four others.
 */
export interface DocumentPatch {
  readonly title?: string | null;
  readonly content_json?: string | null;
  readonly content_text?: string | null;
  readonly color_id?: number | null;
  readonly color_hex?: string | null;
  readonly page_properties?: string | null;
}

/** One version of a document. */
export interface DocumentSnapshot {
  readonly id: string;
  readonly document_id: string;
  readonly title: string;
  readonly content_json: string;
  readonly content_text: string | null;
  readonly label: string | null;
  readonly snapshot_at: number;
  readonly kind: SnapshotKind;
}

export interface DocumentSnapshotInput {
  readonly document_id: string;
  /** Absent or null: "manual". */
  readonly kind?: SnapshotKind | null;
  readonly label?: string | null;
}

export type DocumentSnapshotSummary = SnapshotSummary<"document_id">;

export type WritingProfile = "romancier" | "influenceur" | "academique";

/** Creates a document, then tells the automation rules. */
export const createDocument = (input: DocumentInput) =>
  invokeCreate<Document>("cmd_scriva_create_document", { input }).then((created) => {
    emitCadenzoEvent("onScrivaDocumentCreated", { "document.id": created.id, "document.title": created.title });
    return created;
  });

/** The document, or null when the tenant has none with that id. */
export const getDocument = (id: string) => invoke<Document | null>("cmd_scriva_get_document", { id });

export const updateDocument = (id: string, patch: DocumentPatch) => invoke<Document>("cmd_scriva_update_document", { id, patch });

/** Moves a document to the trash. */
export const deleteDocument = (id: string) => invoke<null>("cmd_scriva_delete_document", { id });

/** Takes a document out of the trash. */
export const restoreDocument = (id: string) => invoke<Document>("cmd_scriva_restore_document", { id });

/** At most 20 documents, best match first. */
export const searchDocuments = (query: string) => invoke<Document[]>("cmd_scriva_search_documents", { query });

/** The live documents, or with `filterDeleted` those in the trash. */
export const listDocuments = (filterDeleted = false) => invoke<Document[]>("cmd_scriva_list_documents", { filterDeleted });

/** As `listDocuments`, with every `content_json` left empty. */
export const listDocumentHeads = (filterDeleted = false) => invoke<Document[]>("cmd_scriva_list_document_heads", { filterDeleted });

export const createSnapshot = (input: DocumentSnapshotInput) => invoke<DocumentSnapshot>("cmd_scriva_create_snapshot", { input });

/** A document's versions, newest first. */
export const listSnapshots = (documentId: string) => invoke<DocumentSnapshot[]>("cmd_scriva_list_snapshots", { documentId });

/** One version with its blob references put back into its content. */
export const getSnapshot = (snapshotId: string) => invoke<DocumentSnapshot>("cmd_scriva_get_snapshot", { snapshotId });

/** Puts a version's content back into its document; answers the document. */
export const restoreSnapshot = (snapshotId: string) => invoke<Document>("cmd_scriva_restore_snapshot", { snapshotId });

export const deleteSnapshot = (id: string) => invoke<null>("cmd_scriva_delete_snapshot", { id });

/** Names a version; null removes its name. */
export const renameSnapshot = (id: string, label: string | null) => invoke<null>("cmd_scriva_rename_snapshot", { id, label });

export const snapshotSummaries = () => invoke<DocumentSnapshotSummary[]>("cmd_scriva_snapshot_summaries");

/** Replaces the document's set of profiles; answers the active ones, oldest first. */
export const setActiveProfiles = (documentId: string, profiles: readonly WritingProfile[]) =>
  invoke<WritingProfile[]>("cmd_scriva_set_active_profiles", { documentId, profiles });

export const listActiveProfiles = (documentId: string) => invoke<WritingProfile[]>("cmd_scriva_list_active_profiles", { documentId });

/** Whether the page runs in the program's own window, whose print the back end drives. */
export const inProgramWindow = () => transportKind() === "app";

/** Prints the program window: through its print dialog, or straight into the PDF at `pdfPath`. */
export const printWindow = (pdfPath?: string) => invoke<null>("cmd_app_print", pdfPath === undefined ? {} : { pdfPath });
