// Page tools offered to outside assistant clients. An outside client reads and proposes
// only with the user's consent, asked at the start of each of its calls: what a tool reads
// leaves the program, and its proposals wait in the panel like the assistant's own.
import { registerMcpTool } from "../../app/mcpBridge";
import type { ToolDef } from "./api";
import type { ToolResult, ToolTrace } from "./toolLoop";

export const REFUSED_BY_USER = "L'utilisateur a refusé cet appel.";

export interface ExternalTools<P, D> {
  /** Outside names are this prefix, an underscore and the tool's name. */
  readonly prefix: string;
  readonly tools: readonly ToolDef[];
  /** Notes the open document as the call starts; proposals are checked against it when accepted. */
  begin(): D;
  execute(name: string, input: unknown, proposals: readonly P[]): ToolResult<P> | Promise<ToolResult<P>>;
}

export interface ExternalHooks<P, D> {
  /** Asks the user whether the outside call of `tool` may run. */
  consent(tool: string): Promise<boolean>;
  /** The outside proposals still waiting for the user. */
  pending(): readonly P[];
  record(trace: ToolTrace<P>, base: D): void;
}

export const externalName = (prefix: string, tool: string) => `${prefix}_${tool}`;

/** A tool as the local MCP server hands it to outside clients. */
export interface McpToolDefinition {
  readonly name: string;
  readonly description: string;
  readonly inputSchema: object;
}

/** The outside definitions of a page's tools. */
export const mcpDefinitions = (prefix: string, tools: readonly ToolDef[]): McpToolDefinition[] =>
  tools.map((tool) => ({ name: externalName(prefix, tool.name), description: tool.description, inputSchema: tool.input_schema }));

// The tool sets the pages offered since the program started, by prefix: the assistant's page
// starts the server with them, and a call reaches a tool only while its page is shown.
const offeredSets = new Map<string, readonly McpToolDefinition[]>();
const offeredListeners = new Set<() => void>();

/** Every tool set offered so far, in the order the pages offered them. */
export function offeredMcpTools(): McpToolDefinition[] {
  return [...offeredSets.values()].flat();
}

/** Calls `listener` whenever a page offers a tool set; returns the unsubscription. */
export function onOfferedMcpTools(listener: () => void): () => void {
  offeredListeners.add(listener);
  return () => offeredListeners.delete(listener);
}

/** Registers every tool under its outside name; returns their removal. */
export function offerExternalTools<P, D>(external: ExternalTools<P, D>, hooks: ExternalHooks<P, D>): () => void {
  offeredSets.set(external.prefix, mcpDefinitions(external.prefix, external.tools));
  offeredListeners.forEach((listener) => listener());
  const removals = external.tools.map((tool) =>
    registerMcpTool(externalName(external.prefix, tool.name), async (args) => {
      if (!(await hooks.consent(externalName(external.prefix, tool.name)))) throw new Error(REFUSED_BY_USER);
      const base = external.begin();
      const result = await external.execute(tool.name, args, hooks.pending());
      hooks.record({ name: tool.name, isError: result.isError, sent: result.sent, proposed: result.proposed }, base);
      if (result.isError) throw new Error(result.result);
      return result.result;
    }),
  );
  return () => removals.forEach((remove) => remove());
}
