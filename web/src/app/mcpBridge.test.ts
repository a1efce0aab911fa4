import { afterEach, describe, expect, it, vi } from "vitest";
import { NO_DOCUMENT_OPEN, RefusedByUser, answeredMcpFailures, closeMcpDocument, currentMcpDocument, offerMcpDocument, openDocumentFirst, notThisDocumentsTool, runMcpCall, type McpTool } from "./mcpBridge";

vi.mock("../ipc/transport", () => ({ invoke: vi.fn(), listen: vi.fn() }));

const doc = (owner: string, key: string, title: string) => ({ owner, key, title, definitions: [] });
const call = (tool: string, args: unknown = {}) => runMcpCall({ id: 1, tool, arguments: args });
afterEach(() => ["deck", "pdf"].forEach(closeMcpDocument));

describe("assistant bridge", () => {
  it("answers the open document's tools: the tool's text, its failure, or the user's refusal, and keeps why each failed", async () => {
    const tools = new Map<string, McpTool>([
      ["deck_count", (args) => String((args as { text: string }).text.split(" ").length)],
      ["deck_broken", () => Promise.reject(new Error("diapositive introuvable"))],
      ["deck_asked", () => Promise.reject(new RefusedByUser("L'utilisateur a refusé cet appel."))],
    ]);
    offerMcpDocument(doc("deck", "d1", "Plan 2026"), tools);
    expect(await call("deck_count", { text: "un deux trois" })).toEqual({ text: "3", isError: false });
    expect(await call("deck_broken")).toEqual({ text: "diapositive introuvable", isError: true });
    expect(await call("deck_asked")).toEqual({ text: "L'utilisateur a refusé cet appel.", isError: true });
    expect(await call("pdf_describe_document")).toEqual({ text: notThisDocumentsTool("pdf_describe_document", "Plan 2026"), isError: true });
    expect(answeredMcpFailures().slice(-3).map(({ tool, refusedByUser }) => [tool, refusedByUser])).toEqual([
      ["deck_broken", false],
      ["deck_asked", true],
      ["pdf_describe_document", false],
    ]);
  });

  it("tells the client to open the document once its page is left, and that none is open once it is closed", async () => {
    expect(await call("deck_count")).toEqual({ text: NO_DOCUMENT_OPEN, isError: true });
    const release = offerMcpDocument(doc("deck", "d1", "Plan 2026"), new Map([["deck_count", () => "1"]]));
    release();
    expect(await call("deck_count")).toEqual({ text: openDocumentFirst("Plan 2026"), isError: true });
    expect(openDocumentFirst("Plan 2026")).toBe("Ouvrez le document « Plan 2026 » dans VARELIX pour que ses outils répondent.");
    closeMcpDocument("pdf");
    expect(currentMcpDocument()?.title).toBe("Plan 2026");
    closeMcpDocument("deck");
    expect(await call("deck_count")).toEqual({ text: NO_DOCUMENT_OPEN, isError: true });
  });

  it("serves the last document opened: another one replaces it, and the first one's late release changes nothing", async () => {
    const releaseDeck = offerMcpDocument(doc("deck", "d1", "Plan 2026"), new Map([["deck_count", () => "1"]]));
    offerMcpDocument(doc("pdf", "/tmp/a.pdf", "a.pdf"), new Map([["pdf_count", () => "2"]]));
    releaseDeck();
    expect(currentMcpDocument()?.title).toBe("a.pdf");
    expect(await call("pdf_count")).toEqual({ text: "2", isError: false });
    expect((await call("deck_count")).text).toBe(notThisDocumentsTool("deck_count", "a.pdf"));
  });
});
