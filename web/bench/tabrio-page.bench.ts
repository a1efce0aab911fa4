// @vitest-environment jsdom
// Speed of the spreadsheet page against the formula engine's bare evaluation of the same
// workbook in the same run: opening a 100,000-cell workbook to a painted grid, and a
// structural edit (formulas rewritten, cells moved, the workbook read again) on a workbook of
// 100,000 formulas. Each group's summary prints both medians and the ratio.
import { act, createElement } from "react";
import { createRoot } from "react-dom/client";
import { I18nextProvider } from "react-i18next";
import { bench, describe } from "vitest";
import { Workbook, addressOf } from "../src/formula";
import { createI18n } from "../src/i18n/setup";
import { Grid } from "../src/modules/tabrio/page/Grid";
import { single } from "../src/modules/tabrio/page/selection";
import { WorkbookSession } from "../src/modules/tabrio/page/session";
import { runStructuralEdit } from "../src/modules/tabrio/page/structuralEdit";
import { makeSheet, workbookBackEnd } from "../src/test/tabrioBackEnd";
import { prepareReactDom } from "../src/test/reactDom";
import { type Cells, hundredThousandCells } from "./workbooks";

prepareReactDom();

const spreadsheet = { id: "wb", name: "Banc", description: null, created_at: 1, updated_at: 1, last_opened_at: null, active_sheet_id: "s1" };
const sheet = makeSheet("s1", "Feuille 1", { row_count: 200_000, col_count: 60 });
const i18n = await createI18n();
await i18n.loadNamespaces("tabrio");

/** The engine alone: load every cell and compute the whole sheet. */
function bareEvaluation(cells: Cells): void {
  const book = new Workbook();
  book.setSheets([{ id: "s1", name: "Feuille 1" }]);
  book.loadCells("s1", cells);
  book.evaluateSheet("s1");
}

describe("open a 100,000-cell workbook to a painted grid", () => {
  const cells = hundredThousandCells();
  bench(
    "page",
    async () => {
      const session = new WorkbookSession(spreadsheet, { onBackgroundFailure: () => {} });
      session.applyLoaded([sheet], [], [cells]);
      const host = document.body.appendChild(document.createElement("div"));
      const root = createRoot(host);
      const grid = createElement(Grid, {
        session,
        revision: session.revision,
        selection: single({ row: 0, col: 0 }),
        editing: null,
        onSelect: () => {},
        onEdit: () => {},
        onCommit: () => {},
        onClear: () => {},
      });
      await act(async () => root.render(createElement(I18nextProvider, { i18n }, grid)));
      if (host.querySelectorAll("[data-cell]").length === 0) throw new Error("nothing painted");
      await act(async () => root.unmount());
      host.remove();
    },
    { iterations: 5, time: 0 },
  );
  bench("bare engine", () => bareEvaluation(cells), { iterations: 5, time: 0 });
});

describe("insert or delete a row in a workbook of 100,000 formulas", () => {
  const byKey: Record<string, string> = {};
  const cells: [string, string][] = [];
  for (let r = 0; r < 100_000; r++) {
    byKey[`${r},0`] = String(r);
    byKey[`${r},1`] = `=A${r + 1}*2+SUM($A$1:A${(r % 100) + 1})`;
    cells.push([`A${r + 1}`, String(r)], [`B${r + 1}`, byKey[`${r},1`]!]);
  }
  const back = workbookBackEnd({ s1: byKey }, []);
  const session = new WorkbookSession(spreadsheet, { onBackgroundFailure: () => {} });
  let inserted = false;
  bench(
    "page",
    async () => {
      const mode = inserted ? "delete" : "insert";
      inserted = !inserted;
      await runStructuralEdit(back.deps, "wb", [sheet], sheet, { axis: "row", mode, index: 10, count: 1 });
      const listed = await back.deps.api.listCells("s1");
      session.applyLoaded([sheet], [], [listed.map((c) => [addressOf(c.row, c.col), c.value!] as const)]);
    },
    { iterations: 4, time: 0 },
  );
  bench("bare engine", () => bareEvaluation(cells), { iterations: 4, time: 0 });
});
