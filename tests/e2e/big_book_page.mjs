// The benchmark's big books (web/bench/big-book.mjs) for the page benchmarks of the real window:
// LibreOffice's figures on the same cells, then the books written through the commands the page
// saves with.
import { execFileSync } from "node:child_process";
import { writeFile } from "node:fs/promises";
import { join } from "node:path";
import { DEPENDANTS, EDITED, cells, column, flatOds, rowOf } from "../../web/bench/big-book.mjs";

const BATCH = 5_000;

/** `books` ({rows}) each with its cells (`all`), and LibreOffice's figures for each (bench/calc_peer.py), in one instance run before the program starts. */
export async function withPeerFigures(dir, books) {
  const made = books.map((b) => ({ ...b, all: cells(b.rows) }));
  const files = [];
  for (const [i, book] of made.entries()) {
    files.push(join(dir, `book${i}.fods`));
    await writeFile(files[i], flatOds(book.all));
  }
  const script = join(import.meta.dirname, "../../bench/calc_peer.py");
  const peers = execFileSync("/usr/bin/python3", [script, EDITED, ...DEPENDANTS, ...files], { encoding: "utf8", maxBuffer: 1 << 24 })
    .trim()
    .split("\n")
    .map((l) => JSON.parse(l));
  return { books: made, peers };
}

/** Writes each book ({name, rows, all}) as a workbook of its own through `call`; its cells are then let go. */
export async function storeBooks(call, books) {
  for (const book of books) {
    const created = await call("cmd_tabrio_create_spreadsheet", { input: { name: book.name } });
    const sheet = (await call("cmd_tabrio_get_spreadsheet", { id: created.id })).sheets[0];
    const rowCount = book.rows + 1;
    if (sheet.row_count < rowCount || sheet.col_count < 21) await call("cmd_tabrio_set_sheet_dimensions", { sheetId: sheet.id, rowCount: Math.max(rowCount, sheet.row_count), colCount: Math.max(21, sheet.col_count) });
    for (let i = 0; i < book.all.length; i += BATCH)
      await call("cmd_tabrio_set_cells_batch", {
        sheetId: sheet.id,
        cells: book.all.slice(i, i + BATCH).map(([address, text]) => ({ row: rowOf(address) - 1, col: column(address), value: text, data_type: "text" })),
      });
    book.all = null;
  }
}

/** A fresh account holding the books, the page reloaded and showing the workbook list. */
export async function showBooksInList(app, call, books) {
  await call("cmd_auth_create_user", { email: "bench@example.com", displayName: "Bench", password: "correct horse battery" });
  await storeBooks(call, books);
  const { page } = app;
  await page.reload();
  await page.getByTestId("app-frame").waitFor();
  await page.getByTestId("nav-tabrio").click();
  await page.getByTestId("tabrio-list").waitFor();
}
