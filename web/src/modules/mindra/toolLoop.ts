// The assistant's tool loop: the model is called with the conversation and the page's tools,
// every tool it asks for runs on the page, and the results go back to it until it answers in
// plain text. Tools never change the page: what they would change comes back as proposals.
import type { ChatMessage, ContentBlock, MindraChatInput, MindraChatResult, ToolDef } from "./api";

/** The rounds a request may take before the loop gives up on the model. */
export const MAX_MODEL_CALLS = 12;

/** One tool's answer: the JSON text for the model, and what the user is shown of it. */
export interface ToolResult<P> {
  readonly result: string;
  readonly isError: boolean;
  /** What a reading tool handed to the model, for the trace. */
  readonly sent?: unknown;
  /** What a proposing tool would change, once the user accepts. */
  readonly proposed?: P;
}

export interface ToolTrace<P> {
  readonly name: string;
  readonly isError: boolean;
  readonly sent?: unknown;
  readonly proposed?: P;
}

export type GuardDecision = "stop" | "send" | "redact";

/** Looks at tool results before they leave for the model. */
export interface Guard {
  /** The kinds of sensitive data found in the texts; empty when there is none. */
  inspect(texts: readonly string[]): readonly string[];
  /** Asks the user once per request what to do with them. */
  ask(found: readonly string[]): Promise<GuardDecision>;
  redact(text: string): string;
}

export type StopReason = MindraChatResult["stop_reason"] | "aborted" | "stopped" | "max_steps";

export type ModelCall = (input: MindraChatInput) => Promise<Pick<MindraChatResult, "content" | "stop_reason" | "provider" | "model">>;

export interface ToolLoopInput<P> {
  readonly history: readonly ChatMessage[];
  readonly userText: string;
  readonly system: string;
  readonly tools: readonly ToolDef[];
  readonly taskType: string;
  readonly callModel: ModelCall;
  readonly execute: (name: string, input: unknown) => ToolResult<P> | Promise<ToolResult<P>>;
  readonly onProgress?: (trace: ToolTrace<P>) => void;
  readonly signal?: AbortSignal;
  readonly guard?: Guard;
}

export interface ToolLoopOutcome<P> {
  readonly messages: readonly ChatMessage[];
  readonly text: string;
  readonly proposals: readonly P[];
  readonly traces: readonly ToolTrace<P>[];
  readonly provider: string | null;
  readonly model: string | null;
  readonly stopReason: StopReason;
}

interface ToolUse {
  readonly id: string;
  readonly name: string;
  readonly input: unknown;
}

const textOf = (blocks: readonly ContentBlock[]) =>
  blocks.filter((b) => b.type === "text" && typeof b.text === "string").map((b) => b.text as string).join("\n").trim();

const toolUsesOf = (blocks: readonly ContentBlock[]): ToolUse[] =>
  blocks
    .filter((b) => b.type === "tool_use")
    .map((b, i) => ({ id: typeof b.id === "string" ? b.id : `call_${i}`, name: typeof b.name === "string" ? b.name : "", input: b.input ?? {} }));

/** A tool that throws still answers the model, so the conversation stays well formed. */
async function runTool<P>(execute: ToolLoopInput<P>["execute"], use: ToolUse): Promise<ToolResult<P>> {
  try {
    return await execute(use.name, use.input);
  } catch (error) {
    return { result: JSON.stringify({ error: error instanceof Error ? error.message : String(error) }), isError: true };
  }
}

export async function runToolLoop<P>(input: ToolLoopInput<P>): Promise<ToolLoopOutcome<P>> {
  const { system, tools, taskType, callModel, execute, onProgress, signal, guard } = input;
  const messages: ChatMessage[] = [...input.history, { role: "user", content: [{ type: "text", text: input.userText }] }];
  const proposals: P[] = [];
  const traces: ToolTrace<P>[] = [];
  let provider: string | null = null;
  let model: string | null = null;
  let text = "";
  let decision: GuardDecision | null = null;
  const finish = (stopReason: StopReason): ToolLoopOutcome<P> => ({ messages, text, proposals, traces, provider, model, stopReason });

  for (let call = 0; call < MAX_MODEL_CALLS; call++) {
    if (signal?.aborted) return finish("aborted");
    const reply = await callModel({ system, messages, tools, task_type: taskType });
    if (signal?.aborted) return finish("aborted");
    provider = reply.provider;
    model = reply.model;
    messages.push({ role: "assistant", content: reply.content });
    text = textOf(reply.content);
    const uses = toolUsesOf(reply.content);
    if (uses.length === 0) return finish(reply.stop_reason);

    const results: ToolResult<P>[] = [];
    for (const use of uses) {
      if (signal?.aborted) return finish("aborted");
      const result = await runTool(execute, use);
      results.push(result);
      if (result.proposed !== undefined) proposals.push(result.proposed);
      const trace: ToolTrace<P> = { name: use.name, isError: result.isError, sent: result.sent, proposed: result.proposed };
      traces.push(trace);
      onProgress?.(trace);
    }

    let texts = results.map((r) => r.result);
    if (guard) {
      if (decision === null) {
        const found = guard.inspect(texts);
        if (found.length > 0) decision = await guard.ask(found);
      }
      if (decision === "stop") return finish("stopped");
      if (decision === "redact") texts = texts.map((t) => guard.redact(t));
    }
    messages.push({
      role: "user",
      content: uses.map((use, i) => ({ type: "tool_result", tool_use_id: use.id, content: texts[i], is_error: results[i].isError })),
    });
  }
  return finish("max_steps");
}
