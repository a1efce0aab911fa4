// @vitest-environment jsdom
// The name box shows the selection's name, takes an address typed over it, and gives up what
// was typed when it cannot be read, on Escape, and when the selection moves meanwhile.
import { act, createElement } from "react";
import { createRoot } from "react-dom/client";
import { I18nextProvider } from "react-i18next";
import { describe, expect, it, vi } from "vitest";
import { createI18n } from "../../../i18n/setup";
import { prepareReactDom } from "../../../test/reactDom";
import { NameBox } from "./NameBox";
import { type Selection, single } from "./selection";

prepareReactDom();

describe("name box", () => {
  it.each([
    ["an address selects it", "C3", "Enter", { row: 2, col: 2 }, "A1"],
    ["a text that names no cell is given up", "zz", "Enter", null, "A1"],
    ["Escape gives up what was typed", "C3", "Escape", null, "A1"],
  ] as const)("%s", async (_, typed, key, selected, shownAfter) => {
    const i18n = await createI18n();
    await i18n.loadNamespaces("tabrio");
    const host = document.body.appendChild(document.createElement("div"));
    const root = createRoot(host);
    const onSelect = vi.fn();
    const draw = (selection: Selection) => act(async () => root.render(createElement(I18nextProvider, { i18n }, createElement(NameBox, { selection, bounds: { rows: 100, cols: 26 }, onSelect }))));
    await draw(single({ row: 0, col: 0 }));
    const input = host.querySelector<HTMLInputElement>("[data-testid=active-address]")!;
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    await act(async () => {
      setValue.call(input, typed);
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect(input.value).toBe(typed);
    await act(async () => void input.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true })));
    if (selected) expect(onSelect).toHaveBeenCalledWith({ active: selected, corner: selected });
    else expect(onSelect).not.toHaveBeenCalled();
    expect(input.value).toBe(shownAfter);
    // Typed over one selection, the text goes when another is drawn.
    await act(async () => {
      setValue.call(input, "B2");
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await draw(single({ row: 4, col: 3 }));
    expect(input.value).toBe("D5");
    await act(async () => root.unmount());
    host.remove();
  });
});
