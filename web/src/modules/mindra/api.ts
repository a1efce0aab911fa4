// The assistant's commands: one exchange of a conversation, the writing tasks, the local
// models, the assistant level and provider settings, provider keys in the keychain and the
// audit log. Every failure is a `MindraError`.
import { errorFamily, type KindOf } from "../../ipc/errors";
import { invoke } from "../../ipc/invoke";

/** `SessionRequired` carries no message; every other kind a text. */
export const MINDRA_ERRORS = errorFamily([
  "SessionRequired",
  "DatabaseError",
  "InvalidInput",
  "NotFound",
  "LevelNotAvailable",
  "ProviderUnavailable",
  "ApiKeyMissing",
  "Keyring",
  "CloudProvider",
  "Internal",
]);
export type MindraErrorKind = KindOf<typeof MINDRA_ERRORS>;

/** N0 no assistant, N1 a local model runtime, N2 a cloud provider. */
export type MindraLevel = "N0" | "N1" | "N2";

export type CloudProvider = "anthropic" | "openrouter" | "openai_compatible";

/** A content block, read by its `type` ("text", "tool_use", "tool_result"); others pass unchanged. */
export type ContentBlock = { readonly type: string } & Record<string, unknown>;

export interface ChatMessage {
  readonly role: string;
  readonly content: readonly ContentBlock[];
}

export interface ToolDef {
  readonly name: string;
  readonly description: string;
  readonly input_schema: object;
}

/** The whole conversation so far; `task_type` only labels the audit row. */
export interface MindraChatInput {
  readonly system?: string | null;
  readonly messages: readonly ChatMessage[];
  readonly tools?: readonly ToolDef[];
  readonly task_type: string;
  readonly max_tokens?: number | null;
}

export type StopReason = "end_turn" | "tool_use" | "max_tokens" | "refusal" | "other";

export interface MindraChatResult {
  readonly content: ContentBlock[];
  readonly stop_reason: StopReason;
  readonly provider: "ollama" | CloudProvider;
  readonly model: string;
  readonly tokens_in: number | null;
  readonly tokens_out: number | null;
  readonly duration_ms: number;
}

export type MindraTaskKind = "summarize" | "rewrite" | "translate" | "free";

export interface MindraTaskInput {
  readonly task: MindraTaskKind;
  readonly input: string;
  /** Used by "rewrite". */
  readonly tone?: string | null;
  /** Used by "translate". */
  readonly target_lang?: string | null;
  readonly model_override?: string | null;
}

export interface MindraTaskResult {
  readonly output: string;
  readonly model: string;
  readonly duration_ms: number;
}

/** The tenant's settings; {N0, null, 0} before the first save. `providers_json` is the page's own text. */
export interface MindraSettings {
  readonly level: MindraLevel;
  readonly providers_json: string | null;
  readonly updated_at: number;
}

export interface MindraSettingsInput {
  readonly level: MindraLevel;
  readonly providers_json?: string | null;
}

/** One assistant call as audited; absent values are null. */
export interface AuditLogRow {
  readonly id: string;
  readonly created_at: number;
  readonly provider: string;
  readonly model: string;
  readonly task_type: string;
  readonly outcome: "ok" | "error";
  readonly request_bytes: number;
  readonly response_bytes: number | null;
  readonly tokens_in: number | null;
  readonly tokens_out: number | null;
  readonly duration_ms: number;
  readonly error_kind: string | null;
}

export const chat = (input: MindraChatInput) => invoke<MindraChatResult>("cmd_mindra_chat", { input });

export const runTask = (input: MindraTaskInput) => invoke<MindraTaskResult>("cmd_mindra_run_task", { input });

/** The models of the local runtime at `baseUrl`, or at the stored address when none is given. */
export const listLocalModels = (baseUrl: string | null = null) => invoke<string[]>("cmd_mindra_list_local_models", { baseUrl });

export const getSettings = () => invoke<MindraSettings>("cmd_mindra_get_settings");

export const setSettings = (input: MindraSettingsInput) => invoke<MindraSettings>("cmd_mindra_set_settings", { input });

export const hasApiKey = (provider: CloudProvider) => invoke<boolean>("cmd_mindra_has_api_key", { provider });

export const setApiKey = (provider: CloudProvider, apiKey: string) => invoke<null>("cmd_mindra_set_api_key", { provider, apiKey });

export const deleteApiKey = (provider: CloudProvider) => invoke<null>("cmd_mindra_delete_api_key", { provider });

/** The newest rows first, at most `limit` when given. */
export const listAuditLog = (limit: number | null = null) => invoke<AuditLogRow[]>("cmd_mindra_list_audit_log", { limit });

/** Answers how many rows were deleted. */
export const clearAuditLog = () => invoke<number>("cmd_mindra_clear_audit_log");
