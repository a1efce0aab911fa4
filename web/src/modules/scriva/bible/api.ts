// The story bible of the documents module: entities, narrative times, facts about entities,
// the contradictions between facts, and the mentions of entities in a document's text.
// Failures are `CommandError`. Records and the inputs inside `input`/`patch` use snake_case.
import { invoke } from "../../../ipc/invoke";

export type EntityType = "character" | "location" | "object" | "source" | "concept" | "audience";

/** An entity; `document_id` null makes it global to the tenant. Times in ms. */
export interface Entity {
  readonly id: string;
  readonly document_id: string | null;
  readonly type: EntityType;
  readonly name: string;
  readonly description: string | null;
  readonly properties_json: string | null;
  readonly color_id: number | null;
  readonly color_hex: string | null;
  readonly created_at: number;
  readonly updated_at: number;
  readonly deleted_at: number | null;
}

export interface EntityInput {
  readonly type: EntityType;
  readonly name: string;
  readonly description?: string;
  readonly properties_json?: string;
  readonly color_id?: number;
  readonly color_hex?: string;
  readonly document_id?: string;
}

/** Absent keeps a field; null keeps `name` and clears the others (a null `document_id` makes the entity global). */
export interface EntityPatch {
  readonly name?: string | null;
  readonly description?: string | null;
  readonly properties_json?: string | null;
  readonly color_id?: number | null;
  readonly color_hex?: string | null;
  readonly document_id?: string | null;
}

/** A moment of the story: `story_order` in the story's chronology, `narrative_order` in the telling. */
export interface NarrativeTime {
  readonly id: string;
  readonly document_id: string;
  readonly label: string;
  readonly story_order: number;
  readonly narrative_order: number | null;
  readonly description: string | null;
  readonly created_at: number;
  readonly updated_at: number;
  readonly deleted_at: number | null;
}

export interface NarrativeTimeInput {
  readonly document_id: string;
  readonly label: string;
  readonly story_order: number;
  readonly narrative_order?: number | null;
  readonly description?: string | null;
}

/** Absent keeps a field; null keeps `label` and `story_order` and clears the others. */
export interface NarrativeTimePatch {
  readonly label?: string | null;
  readonly story_order?: number | null;
  readonly narrative_order?: number | null;
  readonly description?: string | null;
}

export type FactKind = "attribute" | "presence" | "possession" | "order";
export type FactOrigin = "manual" | "text" | "mindra";

export interface EntityFact {
  readonly id: string;
  readonly entity_id: string;
  readonly fact_kind: FactKind;
  readonly attribute_key: string | null;
  readonly value_text: string | null;
  readonly value_ref_id: string | null;
  readonly narrative_time_id: string | null;
  readonly is_transition: boolean;
  readonly source_mention_id: string | null;
  readonly origin: FactOrigin;
  readonly created_at: number;
  readonly updated_at: number;
  readonly deleted_at: number | null;
}

export interface EntityFactInput {
  readonly entity_id: string;
  readonly fact_kind: FactKind;
  /** Required, not blank, for kind "attribute". */
  readonly attribute_key?: string | null;
  readonly value_text?: string | null;
  readonly value_ref_id?: string | null;
  readonly narrative_time_id?: string | null;
  readonly is_transition?: boolean;
  readonly source_mention_id?: string | null;
  readonly origin?: FactOrigin;
}

/** Absent keeps a field; null keeps `is_transition` and clears the others. */
export interface EntityFactPatch {
  readonly attribute_key?: string | null;
  readonly value_text?: string | null;
  readonly value_ref_id?: string | null;
  readonly narrative_time_id?: string | null;
  readonly is_transition?: boolean | null;
  readonly source_mention_id?: string | null;
}

/** Two facts of one kind that cannot both hold; `message_key` is the interface text of the kind. */
export interface Contradiction {
  readonly kind: FactKind;
  readonly fact_a: EntityFact;
  readonly fact_b: EntityFact;
  readonly narrative_label_a: string | null;
  readonly narrative_label_b: string | null;
  readonly mention_id_a: string | null;
  readonly mention_id_b: string | null;
  readonly message_key: string;
}

/** Where a document's text names an entity: positions in the editor's document. */
export interface Mention {
  readonly id: string;
  readonly document_id: string;
  readonly entity_id: string;
  readonly position_from: number;
  readonly position_to: number;
  readonly text_snippet: string | null;
  readonly created_at: number;
}

export interface MentionInput {
  readonly entity_id: string;
  readonly position_from: number;
  readonly position_to: number;
  /** At most 500 bytes of UTF-8. */
  readonly text_snippet?: string | null;
}

export interface MentionWithDocument extends Mention {
  readonly document_title: string;
}

export interface MentionWithEntity extends Mention {
  readonly entity_name: string;
  readonly entity_type: EntityType;
  readonly entity_color_id: number | null;
}

export interface EntityFilter {
  readonly filterDocId?: string;
  readonly filterType?: EntityType;
  readonly includeDeleted?: boolean;
}

export const createEntity = (input: EntityInput) => invoke<Entity>("cmd_scriva_create_entity", { input });

/** The entity, live or in the trash, or null. */
export const getEntity = (id: string) => invoke<Entity | null>("cmd_scriva_get_entity", { id });

export const listEntities = (filter: EntityFilter = {}) => invoke<Entity[]>("cmd_scriva_list_entities", filter);

export const updateEntity = (id: string, patch: EntityPatch) => invoke<Entity>("cmd_scriva_update_entity", { id, patch });

export const deleteEntity = (id: string) => invoke<null>("cmd_scriva_delete_entity", { id });

export const restoreEntity = (id: string) => invoke<Entity>("cmd_scriva_restore_entity", { id });

export const createNarrativeTime = (input: NarrativeTimeInput) => invoke<NarrativeTime>("cmd_scriva_create_narrative_time", { input });

export const listNarrativeTimes = (documentId: string, includeDeleted = false) =>
  invoke<NarrativeTime[]>("cmd_scriva_list_narrative_times", { documentId, includeDeleted });

export const updateNarrativeTime = (id: string, patch: NarrativeTimePatch) =>
  invoke<NarrativeTime>("cmd_scriva_update_narrative_time", { id, patch });

export const deleteNarrativeTime = (id: string) => invoke<null>("cmd_scriva_delete_narrative_time", { id });

export const createFact = (input: EntityFactInput) => invoke<EntityFact>("cmd_scriva_create_fact", { input });

export const listFactsByDocument = (documentId: string, includeDeleted = false) =>
  invoke<EntityFact[]>("cmd_scriva_list_facts_by_document", { documentId, includeDeleted });

export const listFactsByEntity = (entityId: string, includeDeleted = false) =>
  invoke<EntityFact[]>("cmd_scriva_list_facts_by_entity", { entityId, includeDeleted });

export const updateFact = (id: string, patch: EntityFactPatch) => invoke<EntityFact>("cmd_scriva_update_fact", { id, patch });

export const deleteFact = (id: string) => invoke<null>("cmd_scriva_delete_fact", { id });

export const detectContradictions = (documentId: string) => invoke<Contradiction[]>("cmd_scriva_detect_contradictions", { documentId });

/** Replaces every mention of the document by `mentions`; answers the rows inserted, in input order. */
export const reindexMentions = (documentId: string, mentions: readonly MentionInput[]) =>
  invoke<Mention[]>("cmd_scriva_reindex_mentions", { documentId, mentions });

export const listMentionsByEntity = (entityId: string) => invoke<MentionWithDocument[]>("cmd_scriva_list_mentions_by_entity", { entityId });

export const listMentionsByDocument = (documentId: string) => invoke<MentionWithEntity[]>("cmd_scriva_list_mentions_by_document", { documentId });
