// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { RefusedByUser, closeMcpDocument, offerMcpDocument, runMcpCall } from "../../../app/mcpBridge";
import { useRoutes } from "../../../app/routes";
import { renderScreen } from "../../../test/renderScreen";
import type { AuditLogRow } from "../api";
import MindraPage from "./MindraPage";

const transport = vi.hoisted(() => ({ invoke: vi.fn(), listen: vi.fn(() => () => undefined) }));
vi.mock("../../../ipc/transport", () => transport);
vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn(), info: vi.fn() } }));
const mounted: { unmount(): void }[] = [];
afterEach(() => {
  act(() => mounted.splice(0).forEach((root) => root.unmount()));
  closeMcpDocument("deck");
  vi.clearAllMocks();
});

const REFUSAL = "URL refusée : « example.com » n'est pas un hôte local, https est obligatoire (http n'est accepté que pour un serveur local ou sur votre réseau privé).";
const row = (over: Partial<AuditLogRow>): AuditLogRow => ({
  id: "r",
  created_at: 1_700_000_000_000,
  provider: "anthropic",
  model: "claude",
  task_type: "summarize",
  outcome: "ok",
  request_bytes: 1200,
  response_bytes: 300,
  tokens_in: 10,
  tokens_out: 20,
  duration_ms: 900,
  error_kind: null,
  ...over,
});

/** The back end as the page meets it: a fresh tenant, a log of `log` (two rows unless given), the server stopped. */
function backEnd(log?: AuditLogRow[]) {
  transport.invoke.mockImplementation(async (name: string, args: { input?: { level: string; providers_json: string } }) => {
    switch (name) {
      case "cmd_mindra_get_settings":
        return { level: "N0", providers_json: null, updated_at: 0 };
      case "cmd_mindra_set_settings": {
        const providers = JSON.parse(args.input!.providers_json);
        if (providers.openai_compatible?.base_url?.startsWith("http://example.com")) throw { kind: "InvalidInput", message: REFUSAL };
        return { ...args.input, updated_at: 5 };
      }
      case "cmd_mindra_has_api_key":
        return false;
      case "cmd_mindra_list_audit_log":
        return log ?? [row({ id: "b", provider: "mcp", model: "ia-externe", task_type: "deck_read_slide", outcome: "error", error_kind: "refused" }), row({ id: "a", outcome: "error", error_kind: "auth", tokens_in: null, tokens_out: null })];
      case "cmd_mcp_status":
        return null;
      case "cmd_mcp_start":
        return { url: "http://127.0.0.1:4000/mcp", port: 4000, token: "ab".repeat(32), tools: (args as unknown as { tools: unknown[] }).tools.length };
      default:
        throw { kind: "Internal", message: `unexpected ${name}` };
    }
  });
}

const text = () => document.body.textContent ?? "";
const button = (label: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === label)!;
const click = (label: string) => act(async () => button(label).click());
const field = (label: string) => [...document.querySelectorAll("label")].find((l) => l.textContent?.startsWith(label))!.control as HTMLInputElement | HTMLSelectElement;
async function set(label: string, value: string) {
  const control = field(label);
  const prototype = control instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  await act(async () => {
    Object.getOwnPropertyDescriptor(prototype, "value")!.set!.call(control, value);
    control.dispatchEvent(new Event(control instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
  });
}
async function until(check: () => boolean) {
  for (let i = 0; i < 50 && !check(); i++) await act(async () => void (await new Promise((r) => setTimeout(r, 10))));
  expect(check()).toBe(true);
}
const called = (name: string) => transport.invoke.mock.calls.filter(([command]) => command === name).map(([, args]) => args);

async function mount(log?: AuditLogRow[]) {
  backEnd(log);
  const { i18n, root } = await renderScreen(<MindraPage />);
  mounted.push(root);
  await act(async () => void (await i18n.loadNamespaces("mindra")));
  await until(() => text().includes("Niveau de l'assistant"));
}

describe("the assistant's page", () => {
  it("says the back end's refusal of an address in its words, and stores no key bound to it", async () => {
    await mount();
    await act(async () => (document.querySelector('input[value="N2"]') as HTMLInputElement).click());
    await set("Fournisseur", "openai_compatible");
    await set("Modèle", "mistral-large");
    await set("Adresse du serveur", "http://example.com/v1");
    await click("Enregistrer");
    await until(() => text().includes(REFUSAL));
    expect(called("cmd_mindra_set_settings")).toEqual([{ input: { level: "N2", providers_json: expect.stringContaining('"openai_compatible":{"model":"mistral-large","base_url":"http://example.com/v1"}') } }]);

    await set("Clé API", "sk-secret");
    await click("Enregistrer la clé");
    await until(() => text().includes("Clé non enregistrée : corrigez d'abord les réglages."));
    expect(called("cmd_mindra_set_api_key")).toEqual([]);
    expect(called("cmd_mindra_set_settings")).toHaveLength(2);
  });

  it("lists the log as the back end orders it, with its error classes in words", async () => {
    await mount();
    await until(() => document.querySelectorAll('[data-testid="audit-row"]').length === 2);
    const rows = [...document.querySelectorAll('[data-testid="audit-row"]')].map((tr) => [...tr.querySelectorAll("td")].slice(1).map((td) => td.textContent));
    expect(rows.map((cells) => cells.slice(0, 4))).toEqual([
      ["Client IA extérieur (MCP)", "ia-externe", "deck_read_slide", "Échec"],
      ["Anthropic", "claude", "Résumé", "Échec : clé refusée"],
    ]);
    expect(rows[1][6]).toBe("—");
    expect(text()).toContain("Le serveur est arrêté.");
    expect(text()).toContain("Aucun document ouvert : ouvrez une présentation ou un PDF, et ses outils seront proposés.");
    await click("Ouvrir les outils PDF");
    expect(useRoutes.getState().route).toBe("pdf");
  });

  it("says refused by you only for a consent the user declined, and a failure in its own words", async () => {
    const release = offerMcpDocument(
      { owner: "deck", key: "d1", title: "Plan 2026", definitions: [] },
      new Map([
        ["deck_read_slide", () => Promise.reject(new RefusedByUser("L'utilisateur a refusé cet appel."))],
        ["deck_set_notes", () => Promise.reject(new Error('{"error":"Diapositive invalide (la présentation en compte 1)."}'))],
      ]),
    );
    await runMcpCall({ id: 1, tool: "deck_read_slide", arguments: {} });
    await runMcpCall({ id: 2, tool: "deck_set_notes", arguments: {} });
    release();
    const at = Date.now();
    const outside = (id: string, task_type: string, request_bytes: number) => row({ id, created_at: at, provider: "mcp", model: "ia-externe", task_type, outcome: "error", error_kind: "refused", request_bytes });
    await mount([outside("c", "deck_set_notes", 64), outside("b", "deck_read_slide", 34), outside("a", "deck_read_slide", 34)]);
    await until(() => document.querySelectorAll('[data-testid="audit-row"]').length === 3);
    const outcomes = [...document.querySelectorAll('[data-testid="audit-row"]')].map((tr) => tr.querySelectorAll("td")[4].textContent);
    // Two rows look alike: one answer stands behind one of them only.
    expect(outcomes.toSorted()).toEqual(["Refusé par vous", "Échec", 'Échec : {"error":"Diapositive invalide (la présentation en compte 1)."}'].toSorted());
    expect(outcomes[0]).toBe('Échec : {"error":"Diapositive invalide (la présentation en compte 1)."}');
  });

  it("starts the server with the open document's tools only, though its page was left", async () => {
    const definitions = [{ name: "deck_describe_presentation", description: "Décrit la présentation.", inputSchema: { type: "object" } }];
    offerMcpDocument({ owner: "deck", key: "d1", title: "Plan 2026", definitions }, new Map())();
    await mount();
    await until(() => text().includes("1 outil de « Plan 2026 » sera proposé : deck_describe_presentation."));
    await click("Démarrer le serveur");
    await until(() => text().includes("Le serveur est démarré avec 1 outil."));
    expect(called("cmd_mcp_start")).toEqual([{ tools: definitions }]);
  });
});
