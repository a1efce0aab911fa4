// @vitest-environment jsdom
// The grid draws a cell again only when something it shows changed: whatever changes, the
// screen never keeps an old value, text or look.
import { act, createElement } from "react";
import { createRoot } from "react-dom/client";
import { I18nextProvider } from "react-i18next";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { createI18n } from "../../../i18n/setup";
import { makeSheet } from "../../../test/tabrioBackEnd";
import { prepareReactDom } from "../../../test/reactDom";
import { Grid } from "./Grid";
import { single } from "./selection";
import { WorkbookSession } from "./session";

vi.mock("../../../ipc/transport", () => ({ invoke: vi.fn(async () => ({})), listen: vi.fn() }));

prepareReactDom();

const spreadsheet = { id: "wb", name: "Grille", description: null, created_at: 1, updated_at: 1, last_opened_at: null, active_sheet_id: "s1" };

/** The grid of a session in a node of the page, drawn again at the session's revision by `draw`. */
function mounted(session: WorkbookSession, i18n: Awaited<ReturnType<typeof createI18n>>, selected: number) {
  const host = document.body.appendChild(document.createElement("div"));
  const root = createRoot(host);
  const draw = () =>
    act(async () =>
      root.render(
        createElement(I18nextProvider, { i18n }, createElement(Grid, { session, revision: session.revision, selection: single({ row: selected, col: selected }), editing: null, onSelect() {}, onEdit() {}, onCommit() {}, onClear() {} } as never)),
      ),
    );
  return { host, root, draw };
}

describe("grid cells kept drawn", () => {
  let i18n: Awaited<ReturnType<typeof createI18n>>;
  beforeAll(async () => {
    i18n = await createI18n();
    await i18n.loadNamespaces("tabrio");
  });
  afterAll(() => vi.restoreAllMocks());

  it.each([
    ["an edit changes a dependant in another row", (s: WorkbookSession): void => s.editCells([{ row: 0, col: 0, text: "3" }]), { B1: "30", B2: "31", C3: "keep" }],
    ["a cell is emptied", (s: WorkbookSession): void => s.editCells([{ row: 2, col: 2, text: "" }]), { B1: "20", B2: "21", C3: null }],
    ["a formula's text changes, not its value", (s: WorkbookSession): void => s.editCells([{ row: 1, col: 1, text: "=21" }]), { B1: "20", B2: "21", C3: "keep" }],
    ["a cell turns bold", (s: WorkbookSession): void => void s.format({ r1: 2, r2: 2, c1: 2, c2: 2 }, { font_weight: "bold" }).catch(() => {}), { B1: "20", B2: "21", C3: "keep", bold: "C3" }],
  ] as const)("shows what changed when %s", async (_, change, expected) => {
    const session = new WorkbookSession(spreadsheet, { onBackgroundFailure: () => {} });
    session.applyLoaded([makeSheet("s1", "Feuille 1")], [], [[["A1", "2"], ["B1", "=A1*10"], ["B2", "=B1+1"], ["C3", "keep"]]]);
    session.partial = null;
    const { host, root, draw } = mounted(session, i18n, 5);
    const shown = (address: string) => host.querySelector(`[data-cell="${address}"]`)?.textContent ?? null;
    await draw();
    expect([shown("B1"), shown("B2"), shown("C3")]).toEqual(["20", "21", "keep"]);
    change(session);
    await draw();
    expect({ B1: shown("B1"), B2: shown("B2"), C3: shown("C3") }).toEqual({ B1: expected.B1, B2: expected.B2, C3: expected.C3 });
    if ("bold" in expected) expect(host.querySelector(`[data-cell="${expected.bold}"]`)?.getAttribute("data-bold")).toBe("true");
    await act(async () => root.unmount());
    host.remove();
  });
});

describe("spilled arrays drawn", () => {
  let i18n: Awaited<ReturnType<typeof createI18n>>;
  beforeAll(async () => {
    i18n = await createI18n();
    await i18n.loadNamespaces("tabrio");
  });

  it("draws the spills in view among plain formulas, those out of view that cells in view read, the blocked one, and edits that make or end a spill", async () => {
    // Plain formulas around every spill: the sheet's plan passes over those by their text alone.
    const texts: [string, string][] = [["A1", "=SEQUENCE(3)"], ["B1", "=SEQUENCE(2)"], ["B2", "x"], ["C1", "=SUM(A900#)"], ["D1", "=A3*10"], ["D2", "=IF(A2>1,ROUND(A3/2,0),0)"]];
    for (let r = 5; r <= 899; r++) texts.push([`E${r}`, `=SUM($A$1:A${r - 1})+C1`], [`F${r}`, `=E${r}*2`]);
    texts.push(["A900", "=SEQUENCE(2,2)"]);
    const session = new WorkbookSession(spreadsheet, { onBackgroundFailure: () => {} });
    session.applyLoaded([makeSheet("s1", "Feuille 1")], [], [texts]);
    session.partial = null;
    const { host, root, draw } = mounted(session, i18n, 0);
    const shown = (...addresses: string[]) => addresses.map((a) => host.querySelector(`[data-cell="${a}"]`)?.textContent ?? null);
    await draw();
    expect(shown("A1", "A2", "A3", "A4")).toEqual(["1", "2", "3", null]);
    expect(shown("B1", "B2", "B3")).toEqual(["#SPILL!", "x", null]);
    expect(shown("C1", "D1", "D2")).toEqual(["10", "30", "2"]);
    expect(session.workbook.listSpills("s1").map((s) => [s.ref, s.rows, s.cols])).toEqual([["A1", 3, 1], ["A900", 2, 2]]);

    // The blocker goes: B1 spills; G1 becomes an array far below, which C1 now reads.
    session.editCells([{ row: 1, col: 1, text: "" }]);
    session.editCells([{ row: 0, col: 2, text: "=SUM(G950#)" }, { row: 949, col: 6, text: "=SEQUENCE(5)" }]);
    await draw();
    expect(shown("B1", "B2", "C1", "D1")).toEqual(["1", "2", "15", "30"]);
    // The first array shrinks: its last cell is let go, and what read it follows.
    session.editCells([{ row: 0, col: 0, text: "=SEQUENCE(2)" }]);
    await draw();
    expect(shown("A1", "A2", "A3", "D1", "D2")).toEqual(["1", "2", null, "0", "0"]);
    expect(session.workbook.listSpills("s1").map((s) => s.ref).sort()).toEqual(["A1", "A900", "B1", "G950"]);
    await act(async () => root.unmount());
    host.remove();
  });
});

describe("grid headers kept drawn", () => {
  it("marks the headers of the selection as it moves, and a header extends from where the selection is now", async () => {
    const i18n = await createI18n();
    await i18n.loadNamespaces("tabrio");
    const session = new WorkbookSession(spreadsheet, { onBackgroundFailure: () => {} });
    session.applyLoaded([makeSheet("s1", "Feuille 1")], [], [[["A1", "1"]]]);
    session.partial = null;
    const host = document.body.appendChild(document.createElement("div"));
    const root = createRoot(host);
    const onSelect = vi.fn();
    const draw = (row: number, col: number) =>
      act(async () =>
        root.render(createElement(I18nextProvider, { i18n }, createElement(Grid, { session, revision: session.revision, selection: single({ row, col }), editing: null, onSelect, onEdit() {}, onCommit() {}, onClear() {} } as never))),
      );
    const marked = () => [...host.querySelectorAll("[data-header]")].filter((h) => h.className.includes("bg-accent/15")).map((h) => h.getAttribute("data-header"));
    await draw(0, 0);
    expect(marked()).toEqual(["A", "1"]);
    await draw(2, 1);
    expect(marked()).toEqual(["B", "3"]);
    // The header's handler reads the selection of the last drawing, not the one it was made with.
    host.querySelector('[data-header="D"]')!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, shiftKey: true }));
    expect(onSelect).toHaveBeenLastCalledWith({ active: { row: 0, col: 1 }, corner: { row: session.activeSheet.row_count - 1, col: 3 } });
    await act(async () => root.unmount());
    host.remove();
  });
});

describe("grid columns laid out", () => {
  it("places each cell of a column under the last one drawn, past empty, taller and hidden rows", async () => {
    const i18n = await createI18n();
    await i18n.loadNamespaces("tabrio");
    const session = new WorkbookSession(spreadsheet, { onBackgroundFailure: () => {} });
    session.applyLoaded([makeSheet("s1", "Feuille 1")], [], [[["A1", "x"], ["A3", "y"], ["A5", "w"], ["B2", "z"], ["B4", "hidden"]]]);
    await session.settings.load(
      "s1",
      Promise.resolve([
        { key: "layout", value_json: JSON.stringify({ colWidths: {}, rowHeights: { 1: 40 } }) },
        { key: "hidden_rows", value_json: JSON.stringify({ 3: true }) },
      ]),
    );
    session.partial = null;
    const { host, root, draw } = mounted(session, i18n, 9);
    await draw();
    const placed = (address: string) => {
      const el = host.querySelector<HTMLElement>(`[data-cell="${address}"]`);
      return el && { text: el.textContent, gap: el.style.marginTop, height: el.style.height, line: el.style.lineHeight };
    };
    expect(placed("A1")).toEqual({ text: "x", gap: "", height: "", line: "" });
    // Row 2 is 40 pixels high: A3 starts 40 pixels under A1's end.
    expect(placed("A3")).toEqual({ text: "y", gap: "40px", height: "", line: "" });
    // Row 4 is hidden: A5 follows A3 at once.
    expect(placed("A5")).toEqual({ text: "w", gap: "", height: "", line: "" });
    expect(placed("B2")).toEqual({ text: "z", gap: "24px", height: "40px", line: "39px" });
    expect(placed("B4")).toBeNull();
    await act(async () => root.unmount());
    host.remove();
  });
});
