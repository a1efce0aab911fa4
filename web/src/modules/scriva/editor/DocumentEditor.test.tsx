// @vitest-environment jsdom
import { act } from "react";
import type { Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { makeDocument } from "../../../test/factory";
import { renderScreen } from "../../../test/renderScreen";
import { openCreated, openDocument, resetScriva, showRestored, useScriva } from "../store";
import { DocumentEditor } from "./DocumentEditor";

const transport = vi.hoisted(() => ({ invoke: vi.fn(async (_name: string, _args?: unknown): Promise<unknown> => []), listen: vi.fn(() => () => {}) }));
vi.mock("../../../ipc/transport", () => transport);

const contentOf = (text: string) => JSON.stringify({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text }] }] });

/** As the page shows it: the open document, or the listed one prepared while its text is read. */
function Shown() {
  const opened = useScriva((s) => s.opened);
  const preparing = useScriva((s) => s.preparing);
  const document = opened?.document ?? preparing;
  return document && <DocumentEditor document={document} opened={opened} />;
}

const body = () => document.querySelector('[data-testid="document-editor"]')!;
const page = () => document.querySelector<HTMLElement>('[data-testid="scriva-editor"]')!;
const titleField = () => document.querySelector<HTMLInputElement>('input[aria-label="Titre du document"]')!;
const called = (name: string) => transport.invoke.mock.calls.filter(([called]) => called === name);
/** Past the frames after which the page asks for what it shows beside the text. */
const framesLater = () => act(() => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 0)))));
const bold = () => document.querySelector<HTMLButtonElement>('[role="toolbar"] [aria-label="Gras"]')!;
const pressBold = () => act(async () => bold().dispatchEvent(new MouseEvent("click", { bubbles: true })));

const roots: Root[] = [];
const show = async () => {
  const shown = await renderScreen(<Shown />);
  roots.push(shown.root);
  await act(async () => void (await shown.i18n.loadNamespaces(["scriva", "exchange", "mindra"])));
};

afterEach(() => {
  for (const root of roots.splice(0)) act(() => root.unmount());
  resetScriva();
  transport.invoke.mockClear();
});

describe("the open document", () => {
  it("shows its text with a working toolbar at once, and again after a version replaces it", async () => {
    openCreated(makeDocument({ id: "d1", content_json: contentOf("Premier état") }));
    await show();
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

  it("is prepared hidden around the listed document while its text is read, then shows it in the same page", async () => {
    let answer: (document: unknown) => void = () => {};
    transport.invoke.mockImplementation(async (name: string) => (name === "cmd_scriva_get_document" ? new Promise((resolve) => (answer = resolve)) : []));
    useScriva.setState({ documents: [makeDocument({ id: "d1", title: "Chapitre un" })] });
    await show();

    let opening: Promise<void> = Promise.resolve();
    await act(async () => void (opening = openDocument("d1", () => {})));
    expect(page().hidden).toBe(true);
    expect(titleField().value).toBe("Chapitre un");
    expect(body()).toBeNull();
    // Nothing is read beside the text before it shows.
    await framesLater();
    expect(called("cmd_scriva_list_active_profiles")).toEqual([]);

    const header = titleField();
    await act(async () => {
      answer(makeDocument({ id: "d1", title: "Chapitre un", content_json: contentOf("Il était une fois") }));
      await opening;
    });
    expect(page().hidden).toBe(false);
    expect(body().textContent).toBe("Il était une fois");
    // The header drawn meanwhile is the one shown, and the toolbar drives the text.
    expect(titleField()).toBe(header);
    await pressBold();
    expect(bold().getAttribute("aria-pressed")).toBe("true");
    await framesLater();
    expect(called("cmd_scriva_list_active_profiles")).toHaveLength(1);
  });
});
