// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { answeredMcpFailures, runMcpCall } from "../../app/mcpBridge";
import { renderScreen } from "../../test/renderScreen";
import type { MindraChatInput } from "./api";
import { AssistantPanel, type AssistantPanelProps, type AssistantRequest } from "./AssistantPanel";
import { UNANSWERED } from "./externalTools";
import { runToolLoop, type ToolResult } from "./toolLoop";

const transport = vi.hoisted(() => ({ invoke: vi.fn(), listen: vi.fn(() => () => undefined) }));
vi.mock("../../ipc/transport", () => transport);
vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn(), info: vi.fn() } }));
// Unmounting withdraws the tools a panel offered to outside clients.
const mounted: { unmount(): void }[] = [];
afterEach(() => {
  act(() => mounted.splice(0).forEach((root) => root.unmount()));
  vi.clearAllMocks();
});

type Doc = { version: number };
const TOOLS: Record<string, (input: unknown) => ToolResult<string>> = {
  read: () => ({ result: '{"text":"Écrire à alice@example.com"}', isError: false, sent: "page 1" }),
  propose: () => ({ result: '{"status":"en attente"}', isError: false, proposed: "tourner la page 2" }),
};

/** A model that reads, proposes, then answers; it keeps what it was sent. */
function model() {
  const seen: MindraChatInput[] = [];
  const replies = [
    { content: [{ type: "tool_use", id: "a", name: "read", input: {} }], stop_reason: "tool_use" as const },
    { content: [{ type: "tool_use", id: "b", name: "propose", input: {} }], stop_reason: "tool_use" as const },
    { content: [{ type: "text", text: "Fini." }], stop_reason: "end_turn" as const },
  ];
  const callModel = async (input: MindraChatInput) => (seen.push(structuredClone(input)), { ...replies[seen.length - 1], provider: "ollama" as const, model: "qwen" });
  return { seen, callModel };
}

async function until(check: () => boolean) {
  for (let i = 0; i < 50 && !check(); i++) await act(async () => void (await new Promise((r) => setTimeout(r, 10))));
  expect(check()).toBe(true);
}
const text = () => document.body.textContent ?? "";
const button = (label: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === label)!;
const click = (label: string) => act(async () => button(label).click());

async function mount(over: Partial<AssistantPanelProps<string, Doc>> = {}) {
  const doc = { version: 1 };
  const { seen, callModel } = model();
  const onAccept = vi.fn((): string | null => null);
  const props: AssistantPanelProps<string, Doc> = {
    intro: ["Bonjour"],
    placeholder: "Votre question",
    run: async ({ history, userText, signal, guard, onProgress }: AssistantRequest<string>) => ({
      outcome: await runToolLoop({ history, userText, system: "s", tools: [], taskType: "t", callModel, execute: (name) => TOOLS[name]({}), signal, guard, onProgress }),
      base: doc,
    }),
    traceLabel: (trace) => (typeof trace.sent === "string" ? `A lu ${trace.sent}` : null),
    renderProposal: (proposals) => <ul>{proposals.map((p) => <li key={p}>{p}</li>)}</ul>,
    onAccept,
    ...over,
  };
  const { i18n, root } = await renderScreen(<AssistantPanel {...props} />);
  mounted.push(root);
  await act(async () => void (await i18n.loadNamespaces("mindra")));
  return { seen, onAccept, doc };
}

async function ask(question: string) {
  const field = document.querySelector("textarea")!;
  const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!;
  await act(async () => {
    setter.call(field, question);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
  await click("Envoyer");
}

describe("the assistant panel", () => {
  it("asks once about sensitive data, masks it when told, and shows reads, answer and proposals", async () => {
    const { seen, onAccept, doc } = await mount();
    await ask("Que dit la page 1 ?");
    await until(() => text().includes("contient des données sensibles (adresses e-mail)"));
    await click("Masquer puis envoyer");
    await until(() => text().includes("Fini."));
    expect(seen[1].messages.at(-1)!.content[0]).toMatchObject({ content: '{"text":"Écrire à [masqué]"}' });
    expect(text()).toContain("A lu page 1");
    expect(text()).toContain("tourner la page 2");
    await click("Accepter");
    expect(onAccept).toHaveBeenCalledWith(["tourner la page 2"], doc);
    expect(text()).toContain("Changements appliqués.");
    expect(button("Accepter")).toBeUndefined();
  });

  it("shows why nothing was applied", async () => {
    await mount({ onAccept: () => "Le document a été modifié depuis cette proposition : rien n'a été appliqué. Refaites la demande." });
    await ask("Tourne la page 2");
    await until(() => text().includes("contient des données sensibles"));
    await click("Envoyer tel quel");
    await until(() => button("Accepter") !== undefined);
    await click("Accepter");
    expect(text()).toContain("Le document a été modifié depuis cette proposition");
  });

  it("says a stopped request stopped, and leaves it out of the conversation sent next", async () => {
    const { seen } = await mount();
    await ask("Que dit la page 1 ?");
    await until(() => button("Arrêter la demande") !== undefined);
    await click("Arrêter la demande");
    await until(() => text().includes("Demande arrêtée : les résultats n'ont pas été envoyés à l'IA."));
    expect(seen).toHaveLength(1);
    await ask("Encore");
    await until(() => seen.length >= 2);
    expect(seen[1].messages).toEqual([{ role: "user", content: [{ type: "text", text: "Encore" }] }]);
  });

  it("runs an outside client's call only once the user allows it, and keeps its proposals for review", async () => {
    const begin = vi.fn(() => ({ version: 2 }));
    const execute = vi.fn((name: string) => TOOLS[name]({}));
    const { onAccept } = await mount({ external: { prefix: "doc", tools: [{ name: "read", description: "", input_schema: {} }, { name: "propose", description: "", input_schema: {} }], document: { key: "d1", title: "Rapport" }, begin, execute } });

    const refused = runMcpCall({ id: 1, tool: "doc_read", arguments: {} });
    await until(() => text().includes("demande à utiliser « doc_read »"));
    await click("Refuser");
    expect(await refused).toEqual({ text: "L'utilisateur a refusé cet appel.", isError: true });
    expect(execute).not.toHaveBeenCalled();

    const allowed = runMcpCall({ id: 2, tool: "doc_propose", arguments: {} });
    await until(() => button("Autoriser") !== undefined);
    await click("Autoriser");
    expect(await allowed).toEqual({ text: '{"status":"en attente"}', isError: false });
    await until(() => text().includes("Propositions d'un client extérieur (MCP)"));
    await click("Accepter");
    expect(onAccept).toHaveBeenCalledWith(["tourner la page 2"], { version: 2 });
  });

  it("asks over the page while hidden behind another tab, and tells the user its proposals wait", async () => {
    const { toast } = await import("sonner");
    await mount({ shown: false, external: { prefix: "doc", tools: [{ name: "propose", description: "", input_schema: {} }], document: { key: "d1", title: "Rapport" }, begin: () => ({ version: 1 }), execute: () => TOOLS.propose({}) } });
    const called = runMcpCall({ id: 3, tool: "doc_propose", arguments: {} });
    await until(() => text().includes("demande à utiliser « doc_propose »"));
    expect(document.querySelector('[data-testid="assistant-panel"] [data-testid="assistant-question"]')).toBeNull();
    await click("Autoriser");
    expect(await called).toEqual({ text: '{"status":"en attente"}', isError: false });
    expect(toast.info).toHaveBeenCalledWith("Un client extérieur (MCP) propose des changements : ouvrez le panneau Assistant pour les examiner.");

    // The page left while the question waits: the call ends, and not as the user's refusal.
    const left = runMcpCall({ id: 4, tool: "doc_propose", arguments: {} });
    await until(() => button("Autoriser") !== undefined);
    act(() => mounted.splice(0).forEach((root) => root.unmount()));
    expect(await left).toEqual({ text: UNANSWERED, isError: true });
    expect(answeredMcpFailures().at(-1)).toMatchObject({ tool: "doc_propose", refusedByUser: false });
  });
});
