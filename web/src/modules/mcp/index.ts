// What other modules use of the local MCP server: its state, starting and stopping it.
export { mcpStatus, startMcp, stopMcp, type McpStatus } from "./api";
