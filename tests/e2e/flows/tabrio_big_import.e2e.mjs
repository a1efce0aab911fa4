// A workbook of a million cells (50,000 rows of 20 columns, a third of them formulas) opened as
// an XLSX from the file explorer: the notice shows the import's progress and the workbook its
// busy sign while its cells are written, the program answers a click on another page
// meanwhile, and every cell is stored and computed in the end. A quit before its cells are all
// stored leaves no workbook passing for the whole file: the next start removes it and says
// so. The file is made here, not kept with the tests.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, realpath, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { cells, plainXlsx } from "../../../web/bench/big-book.mjs";
import { openFromExplorer, toast } from "./screens.mjs";
import { closeTargets, startApp } from "./target.mjs";

/** Waits, polling the page, until `test(arg)` holds there: longer than the targets' own waits allow. */
async function until(page, test, arg, what, ms = 300_000) {
  for (const end = Date.now() + ms; !(await page.evaluate(test, arg)); await new Promise((done) => setTimeout(done, 200)))
    if (Date.now() > end) throw new Error(`no ${what} within ${ms / 1000} s`);
}
const noticeSays = (pattern) => [...document.querySelectorAll("[data-sonner-toast]")].some((e) => new RegExp(pattern).test(e.textContent));
const shownTestId = (id) => document.querySelector(`[data-testid="${id}"]`) !== null;

const ACCOUNT = { email: "claire@example.com", displayName: "Claire", password: "correct horse battery" };
const ROWS = 50_000;

let work;
let file;
before(async () => {
  work = await realpath(await mkdtemp(join(tmpdir(), "varelix-e2e-big-import-")));
  file = join(work, "Grand classeur.xlsx");
  await writeFile(file, plainXlsx(cells(ROWS)));
});
after(async () => {
  await closeTargets();
  await rm(work, { recursive: true, force: true });
});

describe("a million-cell workbook", () => {
  it("opens from the explorer with its progress and busy sign while the program answers", { timeout: 600_000 }, async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      await openFromExplorer(page, work, file);
      // The notice counts how far the file is read, then written.
      await until(page, noticeSays, "« Grand classeur\\.xlsx » : \\d+ %", "progress");
      await until(page, shownTestId, "tabrio-opening", "busy sign");
      // A click on another page is answered while the import is still under way.
      await page.getByTestId("nav-scriva").click();
      await page.getByTestId("scriva-list").waitFor();
      assert.equal(await toast(page, "Classeur importé").count(), 0, "the other page came only once the import was over");
      await page.getByTestId("nav-tabrio").click();
      await until(page, noticeSays, "Classeur importé : 1 feuille, 1000000 cellule\\(s\\)\\.", "closing notice");

      // Every cell is stored: the last row as written, its formulas as texts.
      const workbook = (await app.invoke("cmd_tabrio_list_spreadsheets", {})).ok.find((w) => w.name === "Grand classeur");
      const [sheet] = (await app.invoke("cmd_tabrio_get_spreadsheet", { id: workbook.id })).ok.sheets;
      const last = (await app.invoke("cmd_tabrio_list_cells", { sheetId: sheet.id, range: { row_from: ROWS, row_to: ROWS + 1, col_from: 13, col_to: 15 } })).ok;
      assert.deepEqual(last.map((c) => c.value), [`=A${ROWS + 1}*B${ROWS + 1}`, `=SUM(C$2:C${ROWS + 1})`]);

      // Opened again, it is drawn with its values and takes input.
      await page.getByRole("button", { name: "Ouvrir le classeur Grand classeur" }).click();
      await until(page, shownTestId, "tabrio-workbook", "workbook taking input");
      await page.getByTestId("active-address").fill("N2");
      await page.keyboard.press("Enter");
      await page.locator('[data-cell="N2"]').waitFor();
      const a2 = ((2 * 31) % 997) / 7;
      const b2 = ((2 * 31 + 17) % 997) / 7;
      const shown = await page.evaluate(() => document.querySelector('[data-cell="N2"]').textContent);
      assert.ok(Math.abs(Number(shown.replace(/\s/g, "").replace(",", ".")) - a2 * b2) < 0.01, `N2 shows ${shown}`);
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
    }
  });

  it("quit while its cells are stored is removed at the next start, with a notice", { timeout: 600_000 }, async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    let app = await startApp(dataHome);
    try {
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      await openFromExplorer(app.page, work, file);
      await until(app.page, shownTestId, "tabrio-opening", "busy sign");
      const [cut] = (await app.invoke("cmd_tabrio_list_spreadsheets", {})).ok;
      const [sheet] = (await app.invoke("cmd_tabrio_get_spreadsheet", { id: cut.id })).ok.sheets;
      const stored = (await app.invoke("cmd_tabrio_list_cells", { sheetId: sheet.id, range: { row_from: ROWS - 10, row_to: ROWS + 1, col_from: 0, col_to: 20 } })).ok;
      assert.equal(stored.length, 0, "the last rows were stored before the quit: the quit came too late to show anything");
      const settings = (await app.invoke("cmd_tabrio_get_spreadsheet_settings", { spreadsheetId: cut.id })).ok;
      assert.ok(settings.some((s) => s.key === "import_under_way"), JSON.stringify(settings));
      // The program's own quit (its handshake, in the window) while the cells are being stored:
      // it ends cleanly, the slice being committed finished first.
      assert.deepEqual(await app.stop(), { code: 0, signal: null });

      app = await startApp(dataHome);
      assert.ok((await app.invoke("cmd_auth_login", { email: ACCOUNT.email, password: ACCOUNT.password })).ok);
      await app.page.reload();
      await app.page.getByTestId("app-frame").waitFor();
      await until(app.page, noticeSays, "L'import de « Grand classeur » a été interrompu avant sa fin", "notice of the removal", 60_000);
      assert.deepEqual((await app.invoke("cmd_tabrio_list_spreadsheets", {})).ok, []);
      await app.page.getByTestId("nav-tabrio").click();
      await app.page.getByTestId("tabrio-list").waitFor();
      assert.equal(await app.page.getByRole("button", { name: "Ouvrir le classeur Grand classeur" }).count(), 0);
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
    }
  });
});
