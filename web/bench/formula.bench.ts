// Speed of the formula engine on the page's three heavy paths: recalculation after one edit,
// a full evaluation of a large sheet, and a long chain that needs the bottom-up walk.
// Run: npx vitest bench --run
import { bench, describe } from "vitest";
import { Workbook } from "../src/formula";

function workbookOf(cells: Iterable<readonly [string, string]>): Workbook {
  const wb = new Workbook();
  wb.setSheets([{ id: "s1", name: "Feuille 1" }]);
  wb.loadCells("s1", cells);
  return wb;
}

function* tenThousandFormulas(): Generator<readonly [string, string]> {
  for (let r = 1; r <= 10_000; r++) {
    yield [`A${r}`, String(r)];
    yield [`B${r}`, `=A${r}*2+1`];
  }
  yield ["C1", "=SUM(B1:B10000)"];
}

function* hundredThousandCells(): Generator<readonly [string, string]> {
  for (let r = 1; r <= 25_000; r++) {
    yield [`A${r}`, String(r % 97)];
    yield [`B${r}`, `=A${r}*3`];
    yield [`C${r}`, `=IF(B${r}>100;B${r}-A${r};ROUND(B${r}/7;2))`];
    yield [`D${r}`, r === 1 ? "=C1" : `=D${r - 1}+C${r}`];
  }
}

function* chain(): Generator<readonly [string, string]> {
  yield ["A1", "1"];
  for (let r = 2; r <= 5_000; r++) yield [`A${r}`, `=A${r - 1}+1`];
}

describe("formula engine", () => {
  const edited = workbookOf(tenThousandFormulas());
  edited.evaluateSheet("s1");
  let tick = 0;
  bench("recalculate 10,000 formulas after one edit", () => {
    edited.editCells("s1", [["A5000", String(++tick)]]);
    edited.evaluateSheet("s1");
  });

  const large = workbookOf(hundredThousandCells());
  bench(
    "evaluate 100,000 cells from an empty memo",
    () => {
      large.memo.clear();
      large.evaluateSheet("s1");
    },
    { iterations: 3 },
  );

  const long = workbookOf(chain());
  bench("evaluate a chain of 5,000 cells from its end", () => {
    long.memo.clear();
    long.value("s1", "A5000");
  });
});
