// The action plans' commands: actions in a tree of three levels, their paged listing,
// statistics, tags, sources (the artefacts of other modules an action is anchored to) and
// project metadata. Every failure is a `PlanActionError`. Records and the inputs inside
// `input`, `patch`, `request`, `source` and `metadata` use snake_case.
import { errorFamily, type KindOf } from "../../ipc/errors";
import { invoke, invokeCreate } from "../../ipc/invoke";
import { emitCadenzoEvent } from "../../ui/ruleEvents";

/** `SessionRequired` and `MaxDepthExceeded` carry no message; every other kind a text. */
export const PLAN_ACTION_ERRORS = errorFamily([
  "SessionRequired",
  "DatabaseError",
  "InvalidInput",
  "NotFound",
  "InvalidCursor",
  "MaxDepthExceeded",
  "Internal",
]);
export type PlanActionErrorKind = KindOf<typeof PLAN_ACTION_ERRORS>;

export type ActionStatus = "todo" | "in_progress" | "waiting" | "done" | "cancelled";
export type ActionPriority = "critical" | "high" | "medium" | "low";

/** A live action; `depth` 0 for a root, up to 2. Times in ms. */
export interface Action {
  readonly id: string;
  readonly tenant_id: string;
  readonly parent_id: string | null;
  readonly title: string;
  readonly description: string | null;
  readonly status: ActionStatus;
  readonly priority: ActionPriority;
  readonly due_date: number | null;
  readonly depth: number;
  readonly created_at: number;
  readonly updated_at: number;
  readonly completed_at: number | null;
}

export interface ActionInput {
  readonly title: string;
  readonly description?: string;
  readonly parent_id?: string;
  readonly status?: ActionStatus;
  readonly priority?: ActionPriority;
  readonly due_date?: number;
}

/** Absent keeps a field; null keeps `title`, `status` and `priority` and clears the others. */
export interface ActionPatch {
  readonly title?: string | null;
  readonly description?: string | null;
  readonly status?: ActionStatus | null;
  readonly priority?: ActionPriority | null;
  readonly due_date?: number | null;
  /** null makes the action a root. */
  readonly parent_id?: string | null;
  readonly completed_at?: number | null;
}

/** Conditions that hold together; `parent_id` null asks for roots, absent for any parent. */
export interface ListActionsFilter {
  readonly status?: readonly ActionStatus[];
  readonly priority?: readonly ActionPriority[];
  readonly due_date_before?: number;
  readonly due_date_after?: number;
  readonly parent_id?: string | null;
  readonly tags?: readonly string[];
  readonly source_type?: string;
  readonly source_id?: string;
  readonly orphan_only?: boolean;
}

export type ListActionsSort = "priority_desc" | "due_date_asc" | "created_at_desc" | "updated_at_desc";

export interface ListActionsRequest {
  readonly filter?: ListActionsFilter;
  /** The `next_cursor` of the previous page. */
  readonly after?: string;
  /** Default 50. */
  readonly limit?: number;
  /** Default "priority_desc". */
  readonly sort?: ListActionsSort;
}

export interface ActionPage {
  readonly actions: Action[];
  readonly next_cursor: string | null;
  readonly has_more: boolean;
}

export interface ActionStats {
  readonly by_status: Readonly<Record<ActionStatus, number>>;
  readonly by_priority: Readonly<Record<ActionPriority, number>>;
  readonly overdue: number;
  readonly due_this_week: number;
  readonly orphan_count: number;
  readonly total: number;
}

/** An artefact of another module the action is anchored to; `source_deep_link` opens it. */
export interface ActionSource {
  readonly action_id: string;
  readonly source_type: string;
  readonly source_id: string;
  readonly source_label: string;
  readonly source_deep_link: string;
  readonly source_removed_at?: number | null;
  readonly is_primary: boolean;
  readonly created_at: number;
}

/** Stored and answered unchanged; null for an absent value. */
export interface ProjectMetadata {
  readonly action_id: string;
  readonly owner_user_id: string | null;
  readonly project_start_date: number | null;
  readonly project_end_date: number | null;
  readonly archived_at: number | null;
}

/** Creates an action, then tells the automation rules. */
export const createAction = (input: ActionInput) =>
  invokeCreate<Action>("cmd_plan_action_create_action", { input }).then((created) => {
    emitCadenzoEvent("onActionCreated", { "action.id": created.id, "action.title": created.title });
    return created;
  });

export const readAction = (id: string) => invoke<Action>("cmd_plan_action_read_action", { id });

export const listActions = (request: ListActionsRequest = {}) => invoke<ActionPage>("cmd_plan_action_list_actions", { request });

export const updateAction = (id: string, patch: ActionPatch) => invoke<Action>("cmd_plan_action_update_action", { id, patch });

export const deleteAction = (id: string) => invoke<null>("cmd_plan_action_delete_action", { id });

export const getStats = () => invoke<ActionStats>("cmd_plan_action_get_stats");

export const listTagsForAction = (actionId: string) => invoke<string[]>("cmd_plan_action_list_tags_for_action", { actionId });

export const addTag = (actionId: string, tag: string) => invoke<null>("cmd_plan_action_add_tag", { actionId, tag });

export const removeTag = (actionId: string, tag: string) => invoke<null>("cmd_plan_action_remove_tag", { actionId, tag });

export const listAllTags = () => invoke<string[]>("cmd_plan_action_list_all_tags");

export const listSourcesForAction = (actionId: string) => invoke<ActionSource[]>("cmd_plan_action_list_sources_for_action", { actionId });

export const addSource = (source: ActionSource) => invoke<null>("cmd_plan_action_add_source", { source });

export const removeSource = (actionId: string, sourceType: string, sourceId: string) =>
  invoke<null>("cmd_plan_action_remove_source", { actionId, sourceType, sourceId });

/** Flags the artefact as gone while keeping the source. */
export const markSourceRemoved = (actionId: string, sourceType: string, sourceId: string) =>
  invoke<null>("cmd_plan_action_mark_source_removed", { actionId, sourceType, sourceId });

/** One member per requested action id. */
export const listSourcesForActions = (actionIds: readonly string[]) =>
  invoke<Record<string, ActionSource[]>>("cmd_plan_action_list_sources_for_actions", { actionIds });

/** Actions anchored to each path. */
export const countBySourcePaths = (sourceType: string, canonicalPaths: readonly string[]) =>
  invoke<Record<string, number>>("cmd_plan_action_count_by_source_paths", { sourceType, canonicalPaths });

/** Actions anchored to each source id. */
export const countBySources = (sourceType: string, sourceIds: readonly string[]) =>
  invoke<Record<string, number>>("cmd_plan_action_count_by_sources", { sourceType, sourceIds });

export const listActionsBySource = (sourceType: string, sourceId: string) =>
  invoke<Action[]>("cmd_plan_action_list_actions_by_source", { sourceType, sourceId });

/** The action's metadata, or null when it has none. */
export const readProjectMetadata = (actionId: string) => invoke<ProjectMetadata | null>("cmd_plan_action_read_project_metadata", { actionId });

export const upsertProjectMetadata = (metadata: ProjectMetadata) => invoke<null>("cmd_plan_action_upsert_project_metadata", { metadata });
