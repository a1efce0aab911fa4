// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../../test/renderScreen";
import type { AuditLogRow } from "../api";
import MindraPage from "./MindraPage";

const transport = vi.hoisted(() => ({ invoke: vi.fn(), listen: vi.fn(() => () => undefined) }));
vi.mock("../../../ipc/transport", () => transport);
vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn(), info: vi.fn() } }));
const mounted: { unmount(): void }[] = [];
afterEach(() => {
  act(() => mounted.splice(0).forEach((root) => root.unmount()));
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

/** The back end as the page meets it: a fresh tenant, a log of two rows, the server stopped. */
function backEnd() {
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
        return [row({ id: "b", provider: "mcp", model: "ia-externe", task_type: "deck_read_slide", outcome: "error", error_kind: "refused" }), row({ id: "a", outcome: "error", error_kind: "auth", tokens_in: null, tokens_out: null })];
      case "cmd_mcp_status":
        return null;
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

async function mount() {
  backEnd();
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
      ["Client IA extérieur (MCP)", "ia-externe", "deck_read_slide", "Refusé par vous"],
      ["Anthropic", "claude", "Résumé", "Échec : clé refusée"],
    ]);
    expect(rows[1][6]).toBe("—");
    expect(text()).toContain("Le serveur est arrêté.");
    expect(text()).toContain("Aucun outil à proposer");
  });
});
