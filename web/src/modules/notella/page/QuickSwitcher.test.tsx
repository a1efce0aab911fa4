// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../../test/renderScreen";
import { QuickSwitcher, SWITCHER_DELAY_MS, SWITCHER_HITS } from "./QuickSwitcher";
import { resetNotella, useNotella } from "../store";

const transport = vi.hoisted(() => ({ invoke: vi.fn(), listen: vi.fn(() => () => undefined) }));
vi.mock("../../../ipc/transport", () => transport);

const hit = (id: string, title: string, snippet: string) => ({ id, title, content_md: "", content_text: null, color_id: null, color_hex: null, created_at: 1, updated_at: 1, deleted_at: null, pinned: false, snippet, rank: -1 });

afterEach(() => {
  vi.useRealTimers();
  act(() => resetNotella());
  vi.clearAllMocks();
});

async function typeInto(field: HTMLInputElement, value: string) {
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(field, value);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

const options = () => [...document.querySelectorAll("[data-testid=quick-switcher] [role=option]")].map((o) => o.textContent);

describe("the quick switcher", () => {
  it("asks for 12 hits once the typing pauses, keeps the answer to the latest text only, and highlights the matches", async () => {
    const answers: Record<string, { resolve(value: unknown): void }> = {};
    transport.invoke.mockImplementation((_name: string, args: { query: string }) => new Promise((resolve) => (answers[args.query] = { resolve })));
    act(() => useNotella.setState({ switcherOpen: true }));
    const { i18n } = await renderScreen(<QuickSwitcher />);
    await act(async () => void (await i18n.loadNamespaces("notella")));
    vi.useFakeTimers();
    const field = document.querySelector<HTMLInputElement>('[aria-label="Aller à une note"]')!;

    await typeInto(field, "rap");
    await act(async () => void vi.advanceTimersByTime(SWITCHER_DELAY_MS - 1));
    await typeInto(field, "rapport");
    await act(async () => void vi.advanceTimersByTime(SWITCHER_DELAY_MS));
    expect(transport.invoke.mock.calls).toEqual([["cmd_notella_search_notes", { query: "rapport", limit: SWITCHER_HITS }]]);

    await typeInto(field, "rapports");
    await act(async () => void vi.advanceTimersByTime(SWITCHER_DELAY_MS));
    // The older text's answer comes last and is dropped.
    await act(async () => answers["rapports"].resolve([hit("n2", "Rapports", "les \uE000rapports\uE001")]));
    await act(async () => answers["rapport"].resolve([hit("n1", "Ancien", "x")]));
    expect(options()).toEqual(["Rapportsles rapports"]);
    expect(document.querySelector("[data-testid=quick-switcher] mark")?.textContent).toBe("rapports");
  });

  it("shows no hit when the search fails", async () => {
    transport.invoke.mockRejectedValue({ kind: "DatabaseError", message: "locked" });
    act(() => useNotella.setState({ switcherOpen: true }));
    const { i18n } = await renderScreen(<QuickSwitcher />);
    await act(async () => void (await i18n.loadNamespaces("notella")));
    vi.useFakeTimers();
    await typeInto(document.querySelector<HTMLInputElement>('[aria-label="Aller à une note"]')!, "budget");
    await act(async () => void vi.advanceTimersByTime(SWITCHER_DELAY_MS));
    expect(options()).toEqual([]);
    expect(document.body.textContent).toContain("Aucune note trouvée.");
  });
});
