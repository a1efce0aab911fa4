// The local assistant endpoint (MCP) and its bridge: the frame stops the server when no
// session is open and answers each tool call; the assistant page starts it. Failures are
// `AppError`; every command but `stopMcp` needs a session.
import { invoke } from "../../ipc/invoke";

/** The running server: its loopback URL, port, bearer token and number of tools offered. */
export interface McpStatus {
  readonly url: string;
  readonly port: number;
  readonly token: string;
  readonly tools: number;
}

// The shell's bridge owns the calls it answers with and the stop it makes without a session.
export { respondToMcpCall, stopMcp, type McpCall } from "../../app/api";

/** Starts the server with the tool definitions of the open document. */
export const startMcp = (tools: readonly unknown[]) => invoke<McpStatus>("cmd_mcp_start", { tools });

/** The running server, or null when it is stopped. */
export const mcpStatus = () => invoke<McpStatus | null>("cmd_mcp_status");

