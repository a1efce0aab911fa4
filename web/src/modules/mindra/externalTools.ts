// Page tools offered to outside assistant clients. An outside client reads and proposes
// only with the user's consent, asked at the start of each of its calls: what a tool reads
// leaves the program, and its proposals wait in the panel like the assistant's own. The tools
// are those of the open document, offered while its page is mounted.
import { RefusedByUser, offerMcpDocument, type McpTool, type McpToolDefinition } from "../../app/mcpBridge";
import type { ToolDef } from "./api";
import type { ToolResult, ToolTrace } from "./toolLoop";

export type { McpToolDefinition } from "../../app/mcpBridge";

export const REFUSED_BY_USER = "L'utilisateur a refusé cet appel.";
export const UNANSWERED = "L'appel est resté sans réponse : la page du document a été quittée avant que l'utilisateur ne décide.";

export interface ExternalTools<P, D> {
  /** Outside names are this prefix, an underscore and the tool's name; the prefix names the page too. */
  readonly prefix: string;
  readonly tools: readonly ToolDef[];
  /** The open document: a new key is another document; the title is how the user names it. */
  readonly document: { readonly key: string; readonly title: string };
  /** Notes the open document as the call starts; proposals are checked against it when accepted. */
  begin(): D;
  execute(name: string, input: unknown, proposals: readonly P[]): ToolResult<P> | Promise<ToolResult<P>>;
}

export interface ExternalHooks<P, D> {
  /** Asks the user whether the outside call of `tool` may run; null when the question went unanswered. */
  consent(tool: string): Promise<boolean | null>;
  /** The outside proposals still waiting for the user. */
  pending(): readonly P[];
  record(trace: ToolTrace<P>, base: D): void;
}

export const externalName = (prefix: string, tool: string) => `${prefix}_${tool}`;

/** The outside definitions of a page's tools. */
export const mcpDefinitions = (prefix: string, tools: readonly ToolDef[]): McpToolDefinition[] =>
  tools.map((tool) => ({ name: externalName(prefix, tool.name), description: tool.description, inputSchema: tool.input_schema }));

/** Makes the page's document the open one with its tools under their outside names; returns the page's release. */
export function offerExternalTools<P, D>(external: ExternalTools<P, D>, hooks: ExternalHooks<P, D>): () => void {
  const runners = new Map<string, McpTool>(
    external.tools.map((tool) => [
      externalName(external.prefix, tool.name),
      async (args) => {
        const allowed = await hooks.consent(externalName(external.prefix, tool.name));
        if (allowed === null) throw new Error(UNANSWERED);
        if (!allowed) throw new RefusedByUser(REFUSED_BY_USER);
        const base = external.begin();
        const result = await external.execute(tool.name, args, hooks.pending());
        hooks.record({ name: tool.name, isError: result.isError, sent: result.sent, proposed: result.proposed }, base);
        if (result.isError) throw new Error(result.result);
        return result.result;
      },
    ]),
  );
  const document = { owner: external.prefix, key: external.document.key, title: external.document.title, definitions: mcpDefinitions(external.prefix, external.tools) };
  return offerMcpDocument(document, runners);
}
