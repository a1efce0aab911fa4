// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../../../test/renderScreen";
import { BUILT_IN_THEMES } from "../../model/themes";
import type { ChartElement } from "../../model/types";
import { CellsEditor } from "./CellsEditor";

const chart: ChartElement = { id: "c", layerId: "contenu", kind: "chart", x: 0, y: 0, w: 600, h: 300, chart: "bar", cells: [["", "Série 1"], ["A", "12"], ["B", "19"]], legend: true, sizePt: 18 };
const cell = (row: number, col: number) => document.querySelector<HTMLTextAreaElement>(`textarea[aria-label="Ligne ${row}, colonne ${col}"]`)!;
const key = (area: HTMLTextAreaElement, init: KeyboardEventInit) => act(async () => void area.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init })));
const type = (area: HTMLTextAreaElement, text: string) =>
  act(async () => {
    area.value = text;
    area.dispatchEvent(new Event("input", { bubbles: true }));
  });
const selected = (area: HTMLTextAreaElement) => document.activeElement === area && area.selectionStart === 0 && area.selectionEnd === area.value.length;

async function open(onDone: (cells: string[][] | null) => void) {
  const { i18n } = await renderScreen(
    <>
      <button type="button">dehors</button>
      <CellsEditor element={chart} theme={BUILT_IN_THEMES[0]} scale={1} onDone={onDone} />
    </>,
  );
  await act(async () => void (await i18n.loadNamespaces("deckaro")));
  // The first cell takes the focus on the next turn.
  await act(async () => void (await new Promise((r) => setTimeout(r, 0))));
}

describe("the cell grid", () => {
  it("shows a chart's cells as a table of at most 14 pt, moves between cells without closing, and reports only a change", async () => {
    const onDone = vi.fn();
    await open(onDone);
    expect(document.querySelector("table")!.style.fontSize).toBe("14pt");
    expect(document.activeElement).toBe(cell(1, 1));
    await key(cell(1, 1), { key: "Tab" });
    expect(selected(cell(1, 2))).toBe(true);
    await key(cell(1, 2), { key: "Enter" });
    expect(selected(cell(2, 2))).toBe(true);
    await key(cell(2, 2), { key: "Tab", shiftKey: true });
    expect(selected(cell(2, 1))).toBe(true);
    // A line break inside a cell is Shift+Enter: it is left to the text area.
    const lineBreak = new KeyboardEvent("keydown", { key: "Enter", shiftKey: true, bubbles: true, cancelable: true });
    cell(2, 1).dispatchEvent(lineBreak);
    expect(lineBreak.defaultPrevented).toBe(false);
    expect(onDone).not.toHaveBeenCalled();
    await key(cell(2, 1), { key: "Escape" });
    expect(onDone).toHaveBeenCalledExactlyOnceWith(null);
  });

  it("hands back the edited cells once when the focus leaves the grid", async () => {
    const onDone = vi.fn();
    await open(onDone);
    await type(cell(3, 2), "25\n");
    await act(async () => document.querySelector("button")!.focus());
    await act(async () => document.body.focus());
    expect(onDone).toHaveBeenCalledExactlyOnceWith([["", "Série 1"], ["A", "12"], ["B", "25"]]);
  });
});
