// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { makeDocument } from "../../../test/factory";
import { renderScreen } from "../../../test/renderScreen";
import { openCreated, resetScriva, showRestored, useScriva } from "../store";
import { DocumentEditor } from "./DocumentEditor";

const transport = vi.hoisted(() => ({ invoke: vi.fn(async (_name: string, _args?: unknown): Promise<unknown> => []), listen: vi.fn(() => () => {}) }));
vi.mock("../../../ipc/transport", () => transport);

const contentOf = (text: string) => JSON.stringify({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text }] }] });

function Shown() {
  const opened = useScriva((s) => s.opened);
  return opened && <DocumentEditor opened={opened} />;
}

const body = () => document.querySelector('[data-testid="document-editor"]')!;
const bold = () => document.querySelector<HTMLButtonElement>('[role="toolbar"] [aria-label="Gras"]')!;
const pressBold = () => act(async () => bold().dispatchEvent(new MouseEvent("click", { bubbles: true })));

afterEach(() => {
  resetScriva();
  transport.invoke.mockClear();
});

describe("the open document", () => {
  it("shows its text with a working toolbar at once, and again after a version replaces it", async () => {
    openCreated(makeDocument({ id: "d1", content_json: contentOf("Premier état") }));
    const { i18n } = await renderScreen(<Shown />);
    await act(async () => void (await i18n.loadNamespaces(["scriva", "exchange", "mindra"])));
    expect(body().textContent).toBe("Premier état");
    // The toolbar acts on the mounted view and follows its state.
    expect(bold().getAttribute("aria-pressed")).toBe("false");
    await pressBold();
    expect(bold().getAttribute("aria-pressed")).toBe("true");

    await act(async () => showRestored(makeDocument({ id: "d1", content_json: contentOf("État restauré") })));
    expect(body().textContent).toBe("État restauré");
    // A fresh editor: no stored mark carried over, and the buttons drive the new view.
    expect(bold().getAttribute("aria-pressed")).toBe("false");
    await pressBold();
    expect(bold().getAttribute("aria-pressed")).toBe("true");
  });
});
