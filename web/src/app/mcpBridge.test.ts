import { describe, expect, it, vi } from "vitest";
import { registerMcpTool, runMcpCall } from "./mcpBridge";

vi.mock("../ipc/transport", () => ({ invoke: vi.fn(), listen: vi.fn() }));

describe("assistant bridge", () => {
  it("answers every call: the tool's text, its failure, or an unknown tool", async () => {
    const remove = registerMcpTool("word_count", (args) => String((args as { text: string }).text.split(" ").length));
    const removeBroken = registerMcpTool("broken", () => {
      throw new Error("document fermé");
    });
    expect(await runMcpCall({ id: 1, tool: "word_count", arguments: { text: "un deux trois" } })).toEqual({ text: "3", isError: false });
    expect(await runMcpCall({ id: 2, tool: "broken", arguments: {} })).toEqual({ text: "document fermé", isError: true });
    remove();
    removeBroken();
    expect(await runMcpCall({ id: 3, tool: "word_count", arguments: {} })).toEqual({ text: "outil inconnu : word_count", isError: true });
  });
});
