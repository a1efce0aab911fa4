// Which document was derived from which (a deck from a document, a variant for an audience),
// kept per kind for the modules that derive documents. Failures are `AppError`.
import { invoke } from "../../ipc/invoke";

/** One derived document and its origin; times in milliseconds. */
export interface LineageEntry {
  readonly document_id: string;
  readonly origin_id: string;
  readonly audience: string;
  readonly created_at: number;
}

/** Records (or replaces) the origin of a derived document of this kind. */
export const recordLineage = (args: { kind: string; documentId: string; originId: string; audience: string }) =>
  invoke<null>("cmd_lineage_record", args);

/** Every row of the kind, oldest first, then by document id. */
export const listLineage = (kind: string) => invoke<LineageEntry[]>("cmd_lineage_list", { kind });
