// @vitest-environment jsdom
// The export menu: print among its entries, Escape closing it wherever the focus is, and
// Ctrl+P printing the deck except while the user types in a field.
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../../test/renderScreen";
import { newDeck } from "../model/layouts";
import { ExportMenu } from "./ExportMenu";

afterEach(() => vi.useRealTimers());

const key = (target: EventTarget, init: KeyboardEventInit) => act(async () => void target.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init })));

describe("export menu", () => {
  it("offers print, closes on Escape from anywhere, and leaves Ctrl+P to a field being typed in", async () => {
    const print = vi.fn();
    vi.stubGlobal("print", print);
    const { host, i18n } = await renderScreen(
      <>
        <input aria-label="Nom" />
        <ExportMenu deck={newDeck()} name="Bilan" />
      </>,
    );
    await act(async () => void (await i18n.loadNamespaces("deckaro")));
    vi.useFakeTimers();
    const toggle = host.querySelector<HTMLButtonElement>('button[aria-label="Exporter"]')!;
    await act(async () => toggle.click());
    expect([...host.querySelectorAll('[role="menuitem"]')].map((b) => b.textContent)).toContain("Imprimer ou PDF (Ctrl+P)");
    await key(document.body, { key: "Escape" });
    expect(host.querySelector('[role="menu"]')).toBeNull();

    await key(host.querySelector("input")!, { key: "p", ctrlKey: true });
    await act(async () => void vi.advanceTimersByTime(500));
    expect(print).not.toHaveBeenCalled();
    await key(document.body, { key: "p", ctrlKey: true });
    await act(async () => void vi.advanceTimersByTime(500));
    expect(print).toHaveBeenCalledTimes(1);
    window.dispatchEvent(new Event("afterprint"));
  });
});
