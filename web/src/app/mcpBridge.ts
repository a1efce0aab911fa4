// The assistant bridge: outside assistant clients call the tools of the open document through
// the back end. The open document is the last one a page offered: its tools answer while its
// page is mounted, whatever tab or panel it shows; once the user has left that page a call is
// told to open the document again, and with no document at all it is told so. Every call is
// answered at once when nothing can run it, so no client waits for a page that is not there.
import { listen } from "../ipc/events";
import { errorMessage } from "../ipc/errors";
import { respondToMcpCall, type McpCall } from "./api";

export type McpTool = (args: unknown) => Promise<string> | string;

/** A tool as the local MCP server hands it to outside clients. */
export interface McpToolDefinition {
  readonly name: string;
  readonly description: string;
  readonly inputSchema: object;
}

/** The document whose tools outside clients reach. */
export interface McpDocument {
  /** Which page offers it ("deck", "pdf"): a page showing no document closes its own. */
  readonly owner: string;
  /** Tells one document from another: a new key is another document opened. */
  readonly key: string;
  /** How the user names it. */
  readonly title: string;
  readonly definitions: readonly McpToolDefinition[];
}

/** A refusal the user gave in person when asked; any other failure is the tool's. */
export class RefusedByUser extends Error {}

/** One call the page answered with a failure, kept to tell the audit log why it failed. */
export interface AnsweredMcpFailure {
  readonly tool: string;
  readonly text: string;
  readonly refusedByUser: boolean;
  /** When the page answered (ms since the epoch). */
  readonly at: number;
}

export const NO_DOCUMENT_OPEN = "Aucun document n'est ouvert dans VARELIX : ouvrez une présentation ou un PDF pour que ses outils répondent.";
export const openDocumentFirst = (title: string) => `Ouvrez le document « ${title} » dans VARELIX pour que ses outils répondent.`;
export const notThisDocumentsTool = (tool: string, title: string) =>
  `« ${tool} » n'est pas un outil du document ouvert (« ${title} ») : ouvrez le document qui le propose.`;

interface Current {
  readonly document: McpDocument;
  /** The runners while the document's page is mounted; null once the user has left it. */
  readonly tools: ReadonlyMap<string, McpTool> | null;
}

let current: Current | null = null;
const listeners = new Set<() => void>();
const notify = () => listeners.forEach((listener) => listener());

/** The document outside clients reach now, or null when none is open. */
export const currentMcpDocument = (): McpDocument | null => current?.document ?? null;

/** Calls `listener` whenever the open document changes; returns the unsubscription. */
export function onMcpDocument(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/**
 * Makes `document` the open one, its tools answering; the returned release is its page letting
 * go (the document stays the open one, its calls told to open it, until closed or replaced).
 */
export function offerMcpDocument(document: McpDocument, tools: ReadonlyMap<string, McpTool>): () => void {
  const offered: Current = { document, tools };
  current = offered;
  notify();
  return () => {
    if (current !== offered) return;
    current = { document, tools: null };
    notify();
  };
}

/** The page `owner` shows no document: the one it offered is closed. */
export function closeMcpDocument(owner: string): void {
  if (current?.document.owner !== owner) return;
  current = null;
  notify();
}

const FAILURES_KEPT = 200;
const failures: AnsweredMcpFailure[] = [];

/** The failures answered since the program started, oldest first (the last 200). */
export const answeredMcpFailures = (): readonly AnsweredMcpFailure[] => failures;

async function answer(call: McpCall): Promise<{ text: string; isError: boolean; refusedByUser: boolean }> {
  if (!current) return { text: NO_DOCUMENT_OPEN, isError: true, refusedByUser: false };
  const { document, tools } = current;
  if (!tools) return { text: openDocumentFirst(document.title), isError: true, refusedByUser: false };
  const tool = tools.get(call.tool);
  if (!tool) return { text: notThisDocumentsTool(call.tool, document.title), isError: true, refusedByUser: false };
  try {
    return { text: await tool(call.arguments), isError: false, refusedByUser: false };
  } catch (error) {
    return { text: errorMessage(error), isError: true, refusedByUser: error instanceof RefusedByUser };
  }
}

export async function runMcpCall(call: McpCall): Promise<{ text: string; isError: boolean }> {
  const { text, isError, refusedByUser } = await answer(call);
  if (isError) {
    failures.push({ tool: call.tool, text, refusedByUser, at: Date.now() });
    if (failures.length > FAILURES_KEPT) failures.splice(0, failures.length - FAILURES_KEPT);
  }
  return { text, isError };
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
