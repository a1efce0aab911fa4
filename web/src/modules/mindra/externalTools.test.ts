import { describe, expect, it, vi } from "vitest";
import { answeredMcpFailures, closeMcpDocument, currentMcpDocument, runMcpCall } from "../../app/mcpBridge";
import { REFUSED_BY_USER, offerExternalTools, type ExternalTools } from "./externalTools";
import type { ToolResult } from "./toolLoop";

function offer(consent: boolean, pending: string[] = []) {
  const document = { version: 1 };
  const execute = vi.fn((name: string, input: unknown, proposals: readonly string[]): ToolResult<string> =>
    name === "read"
      ? { result: '{"text":"secret"}', isError: false, sent: { kind: "text" } }
      : name === "propose"
        ? { result: '{"status":"en attente"}', isError: false, proposed: `p${proposals.length}:${JSON.stringify(input)}` }
        : { result: '{"error":"Outil inconnu"}', isError: true },
  );
  const external: ExternalTools<string, object> = { prefix: "deck", tools: ["read", "propose", "odd"].map((name) => ({ name, description: "", input_schema: {} })), document: { key: "d1", title: "Plan 2026" }, begin: vi.fn(() => document), execute };
  const record = vi.fn();
  const ask = vi.fn(async () => consent);
  const remove = offerExternalTools(external, { consent: ask, pending: () => pending, record });
  return { external, execute, record, ask, remove, document };
}

describe("tools offered to outside clients", () => {
  it("reads nothing and proposes nothing when the user refuses the call", async () => {
    const { execute, record, ask, remove, external } = offer(false);
    expect(await runMcpCall({ id: 1, tool: "deck_read", arguments: {} })).toEqual({ text: REFUSED_BY_USER, isError: true });
    expect(ask).toHaveBeenCalledWith("deck_read");
    expect(external.begin).not.toHaveBeenCalled();
    expect(execute).not.toHaveBeenCalled();
    expect(record).not.toHaveBeenCalled();
    expect(answeredMcpFailures().at(-1)).toMatchObject({ tool: "deck_read", text: REFUSED_BY_USER, refusedByUser: true });
    remove();
  });

  it("runs a consented call on the noted document with the waiting proposals, and records it", async () => {
    const { execute, record, remove, document } = offer(true, ["p0"]);
    expect(await runMcpCall({ id: 2, tool: "deck_read", arguments: {} })).toEqual({ text: '{"text":"secret"}', isError: false });
    expect(await runMcpCall({ id: 3, tool: "deck_propose", arguments: { n: 1 } })).toEqual({ text: '{"status":"en attente"}', isError: false });
    expect(execute).toHaveBeenLastCalledWith("propose", { n: 1 }, ["p0"]);
    expect(record.mock.calls).toEqual([
      [{ name: "read", isError: false, sent: { kind: "text" }, proposed: undefined }, document],
      [{ name: "propose", isError: false, sent: undefined, proposed: 'p1:{"n":1}' }, document],
    ]);
    expect(await runMcpCall({ id: 4, tool: "deck_odd", arguments: {} })).toEqual({ text: '{"error":"Outil inconnu"}', isError: true });
    expect(answeredMcpFailures().at(-1)).toMatchObject({ tool: "deck_odd", refusedByUser: false });
    remove();
    expect((await runMcpCall({ id: 5, tool: "deck_read", arguments: {} })).isError).toBe(true);
  });
});

describe("the document offered to the local MCP server", () => {
  it("is the page's document with its tools under their outside names, kept after the page lets go until closed", () => {
    const { remove } = offer(true);
    const offered = { owner: "deck", key: "d1", title: "Plan 2026", definitions: ["read", "propose", "odd"].map((name) => ({ name: `deck_${name}`, description: "", inputSchema: {} })) };
    expect(currentMcpDocument()).toEqual(offered);
    remove();
    expect(currentMcpDocument()).toEqual(offered);
    closeMcpDocument("deck");
    expect(currentMcpDocument()).toBeNull();
  });
});
