import { describe, expect, it, vi } from "vitest";
import type { ContentBlock, MindraChatInput } from "./api";
import { MAX_MODEL_CALLS, runToolLoop, type Guard, type GuardDecision, type ToolLoopInput, type ToolResult } from "./toolLoop";

type Reply = { content: ContentBlock[]; stop_reason: "end_turn" | "tool_use" };
const say = (text: string): Reply => ({ content: [{ type: "text", text }], stop_reason: "end_turn" });
const use = (...calls: [string, unknown][]): Reply => ({
  content: calls.map(([name, input], i) => ({ type: "tool_use", id: `c${i}`, name, input })),
  stop_reason: "tool_use",
});

/** A model that answers the scripted replies in turn and keeps what it was sent. */
function scriptedModel(replies: Reply[]) {
  const seen: MindraChatInput[] = [];
  const callModel = vi.fn(async (input: MindraChatInput) => {
    seen.push(structuredClone(input));
    // The last reply repeats once the script runs out.
    const next = replies.length > 1 ? replies.shift()! : replies[0];
    return { ...next, provider: "ollama" as const, model: "qwen" };
  });
  return { callModel, seen };
}

const tools: Record<string, (input: unknown) => ToolResult<string>> = {
  read: () => ({ result: '{"text":"Contact : alice@example.com"}', isError: false, sent: { kind: "text" } }),
  propose: (input) => ({ result: '{"status":"en attente"}', isError: false, proposed: `p:${(input as { n: number }).n}` }),
  broken: () => {
    throw new Error("plus de document");
  },
};
const execute = (name: string, input: unknown) => tools[name](input);

function loop(model: ReturnType<typeof scriptedModel>, over: Partial<ToolLoopInput<string>> = {}) {
  return runToolLoop<string>({ history: [], userText: "Bonjour", system: "sys", tools: [], taskType: "deck_assistant", callModel: model.callModel, execute, ...over });
}

const guardAnswering = (decision: GuardDecision) => {
  const ask = vi.fn(async () => decision);
  const guard: Guard = { inspect: (texts) => (texts.some((t) => t.includes("@")) ? ["email"] : []), ask, redact: (t) => t.replace(/\S+@\S+\.com/g, "[masqué]") };
  return { guard, ask };
};

describe("the tool loop", () => {
  it("runs the asked tools, sends their results back and answers the final text with the proposals", async () => {
    const model = scriptedModel([use(["read", {}], ["propose", { n: 1 }]), use(["propose", { n: 2 }], ["broken", {}]), say("Voici mes propositions.")]);
    const progress = vi.fn();
    const outcome = await loop(model, { onProgress: progress, history: [{ role: "user", content: [{ type: "text", text: "avant" }] }] });

    expect(outcome).toMatchObject({ text: "Voici mes propositions.", proposals: ["p:1", "p:2"], stopReason: "end_turn", provider: "ollama", model: "qwen" });
    expect(progress.mock.calls.map(([t]) => [t.name, t.isError])).toEqual([["read", false], ["propose", false], ["propose", false], ["broken", true]]);
    expect(model.seen[0]).toMatchObject({ system: "sys", task_type: "deck_assistant", messages: [{ role: "user" }, { role: "user", content: [{ type: "text", text: "Bonjour" }] }] });
    // The second call carries the first round's results, each answering its call.
    expect(model.seen[1].messages.at(-1)).toEqual({
      role: "user",
      content: [
        { type: "tool_result", tool_use_id: "c0", content: '{"text":"Contact : alice@example.com"}', is_error: false },
        { type: "tool_result", tool_use_id: "c1", content: '{"status":"en attente"}', is_error: false },
      ],
    });
    expect(model.seen[2].messages.at(-1)!.content[1]).toEqual({ type: "tool_result", tool_use_id: "c1", content: '{"error":"plus de document"}', is_error: true });
    expect(outcome.messages).toHaveLength(7);
  });

  it("gives up after the last allowed model call", async () => {
    const model = scriptedModel([use(["read", {}])]);
    const outcome = await loop(model);
    expect(model.callModel).toHaveBeenCalledTimes(MAX_MODEL_CALLS);
    expect(outcome.stopReason).toBe("max_steps");
    expect(outcome.traces).toHaveLength(MAX_MODEL_CALLS);
  });

  it("stops on the signal without running the rest of the round or calling the model again", async () => {
    const controller = new AbortController();
    const model = scriptedModel([use(["propose", { n: 1 }], ["propose", { n: 2 }]), say("fin")]);
    const outcome = await loop(model, {
      signal: controller.signal,
      execute: (name, input) => (controller.abort(), execute(name, input)),
    });
    expect(outcome.stopReason).toBe("aborted");
    expect(outcome.proposals).toEqual(["p:1"]);
    expect(model.callModel).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["stop", "stopped", 1, undefined],
    ["send", "end_turn", 2, '{"text":"Contact : alice@example.com"}'],
    ["redact", "end_turn", 2, '{"text":"Contact : [masqué]"}'],
  ] as const)("asks the guard once and obeys %s", async (decision, stopReason, calls, sentText) => {
    const { guard, ask } = guardAnswering(decision);
    const model = scriptedModel([use(["read", {}]), use(["read", {}]), say("fin")]);
    const outcome = await loop(model, { guard });
    expect(outcome.stopReason).toBe(stopReason);
    expect(ask).toHaveBeenCalledTimes(1);
    expect(ask).toHaveBeenCalledWith(["email"]);
    expect(model.callModel.mock.calls.length).toBeGreaterThanOrEqual(calls);
    if (sentText) {
      // Both rounds' results, the second too, follow the one decision.
      expect(model.seen[1].messages.at(-1)!.content[0].content).toBe(sentText);
      expect(model.seen[2].messages.at(-1)!.content[0].content).toBe(sentText);
    } else {
      expect(model.callModel).toHaveBeenCalledTimes(1);
    }
  });
});
