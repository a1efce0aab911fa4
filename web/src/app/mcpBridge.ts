// The assistant bridge: outside assistant clients call tools of the open document through
// the back end; the page runs the named tool and always answers, so no call is left waiting.
import { listen } from "../ipc/events";
import { errorMessage } from "../ipc/errors";
import { respondToMcpCall, type McpCall } from "./api";

export type McpTool = (args: unknown) => Promise<string> | string;

const tools = new Map<string, McpTool>();

/** Offers a tool for as long as the page that owns it is shown; returns its removal. */
export function registerMcpTool(name: string, tool: McpTool): () => void {
  tools.set(name, tool);
  return () => {
    if (tools.get(name) === tool) tools.delete(name);
  };
}

export async function runMcpCall(call: McpCall): Promise<{ text: string; isError: boolean }> {
  const tool = tools.get(call.tool);
  if (!tool) return { text: `outil inconnu : ${call.tool}`, isError: true };
  try {
    return { text: await tool(call.arguments), isError: false };
  } catch (error) {
    return { text: errorMessage(error), isError: true };
  }
}

export function installMcpBridge(): () => void {
  return listen<McpCall>("mcp://call", (call) => {
    void runMcpCall(call).then(({ text, isError }) =>
      respondToMcpCall(call.id, text, isError).catch((error: unknown) =>
        console.error("cmd_mcp_respond a échoué", error),
      ),
    );
  });
}
