// Workbook files in and out of the spreadsheet page, each side checked by an independent
// office suite (LibreOffice, headless): a workbook LibreOffice writes as XLSX is imported from
// the list with its sheets, formulas, merged title and currency format; the open workbook is
// exported as XLSX and ODS from the header's menu and LibreOffice prints its texts and
// computed values; a file that is not a workbook creates nothing. The native save dialog and
// the shell's write are answered by the flow, so the files part runs against the harness
// only; the program window shows the same entries. A workbook opened with the program lands
// in a new workbook the same way, and a 100,000-row CSV imports while the page stays usable.
// In the program window too, an XLSX opened from the explorer is imported and the workbook
// exported as ODS into the explorer's folder (only the save dialog is answered by the flow).
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, realpath, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { SOFFICE, answerSaveDialog, convert, exportTo, noToasts, openFromExplorer, openWithProgram, printedText, snapshotter, toast } from "./screens.mjs";
import { TARGET, closeTargets, shotsDir, startApp } from "./target.mjs";

const photograph = snapshotter(shotsDir("tabrio_exchange"));
const ACCOUNT = { email: "claire@example.com", displayName: "Claire", password: "correct horse battery" };
after(closeTargets);

// Two sheets as LibreOffice's flat XML: a merged yellow title, a currency column and formulas.
const FLAT_ODS = `<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<number:currency-style style:name="N1"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/><number:text> </number:text><number:currency-symbol number:language="fr" number:country="FR">€</number:currency-symbol></number:currency-style>
<style:style style:name="ce1" style:family="table-cell"><style:table-cell-properties fo:background-color="#ffff00"/><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="ce2" style:family="table-cell" style:data-style-name="N1"/>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="Budget">
<table:table-row><table:table-cell table:style-name="ce1" office:value-type="string" table:number-columns-spanned="2" table:number-rows-spanned="1"><text:p>Budget 2026</text:p></table:table-cell><table:covered-table-cell/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Loyer</text:p></table:table-cell><table:table-cell table:style-name="ce2" office:value-type="currency" office:currency="EUR" office:value="850.5"><text:p>850,50 €</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Total</text:p></table:table-cell><table:table-cell table:style-name="ce2" table:formula="of:=SUM([.B2:.B2])*2" office:value-type="currency" office:currency="EUR" office:value="1701"><text:p>1 701,00 €</text:p></table:table-cell></table:table-row>
</table:table>
<table:table table:name="Notes"><table:table-row><table:table-cell table:formula="of:=[Budget.B3]/2" office:value-type="float" office:value="850.5"><text:p>850,5</text:p></table:table-cell></table:table-row></table:table>
</office:spreadsheet></office:body></office:document>`;

/** A flat ODS of a few hundred bytes whose one row, of one repeated cell, fills the whole sheet. */
async function writeHostileFlat(folder) {
  const file = join(folder, "Sans fin.fods");
  await writeFile(
    file,
    `<?xml version="1.0" encoding="UTF-8"?><office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet"><office:body><office:spreadsheet><table:table table:name="T"><table:table-row table:number-rows-repeated="1048576"><table:table-cell table:number-columns-repeated="16384" office:value-type="float" office:value="1"><text:p>1</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet></office:body></office:document>`,
  );
  return file;
}

/** The imported workbook as the store holds it: sheet names, cells, formatting and settings. */
async function storedWorkbook(invoke, name) {
  for (let i = 0; i < 100; i++) {
    const found = (await invoke("cmd_tabrio_list_spreadsheets", {})).ok.find((w) => w.name === name);
    if (found) {
      const { sheets } = (await invoke("cmd_tabrio_get_spreadsheet", { id: found.id })).ok;
      const cells = (await invoke("cmd_tabrio_list_cells", { sheetId: sheets[0].id, range: null })).ok;
      const metadata = (await invoke("cmd_tabrio_get_cell_metadata", { sheetId: sheets[0].id, range: null })).ok;
      const settings = (await invoke("cmd_tabrio_get_sheet_settings", { sheetId: sheets[0].id })).ok;
      const notes = (await invoke("cmd_tabrio_list_cells", { sheetId: sheets[1].id, range: null })).ok;
      if (settings.some((s) => s.key === "number_styles")) return { id: found.id, sheets, cells, metadata, settings: Object.fromEntries(settings.map((s) => [s.key, JSON.parse(s.value_json)])), notes };
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no workbook named ${name}`);
}

function assertImported(stored) {
  assert.deepEqual(stored.sheets.map((s) => s.name), ["Budget", "Notes"]);
  const text = (r, c) => stored.cells.find((x) => x.row === r && x.col === c)?.value;
  assert.equal(text(0, 0), "Budget 2026");
  assert.equal(text(1, 1), "850.5");
  assert.equal(text(2, 1), "=SUM(B2:B2)*2");
  assert.equal(stored.notes[0].value, "=Budget!B3/2");
  assert.deepEqual(stored.settings.merges, [{ r1: 0, c1: 0, r2: 0, c2: 1 }]);
  assert.deepEqual(stored.settings.number_styles["1,1"], { decimals: 2, currency: "EUR" });
  assert.equal(stored.metadata.find((m) => m.row === 1 && m.col === 1).number_format, "currency");
  assert.equal(stored.metadata.find((m) => m.row === 0 && m.col === 0).font_weight, "bold");
}

/** Signs the account up and goes to the workbook list through the navigation. */
async function showWorkbookList({ page, invoke }) {
  assert.ok((await invoke("cmd_auth_create_user", ACCOUNT)).ok);
  await page.reload();
  await page.getByTestId("app-frame").waitFor();
  await page.getByTestId("nav-tabrio").click();
  await page.getByTestId("tabrio-list").waitFor();
}

describe("workbook files", () => {
  it("imports LibreOffice's XLSX and exports workbooks LibreOffice prints", async (t) => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const work = await mkdtemp(join(tmpdir(), "varelix-e2e-tabrio-exchange-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      await showWorkbookList(app);
      await page.getByRole("button", { name: "Importer…" }).waitFor();
      await photograph(page, "list");
      if (TARGET === "window") return t.skip("file choosers and native dialogs cannot be answered in the program window");
      if (!SOFFICE) return t.skip("LibreOffice (soffice) is not installed: the independent writer is missing");

      const flat = join(work, "Budget.fods");
      await writeFile(flat, FLAT_ODS);
      await convert(work, flat, "xlsx", join(work, "lo"));
      await page.getByTestId("workbook-import-file").setInputFiles(join(work, "lo", "Budget.xlsx"));
      await page.getByTestId("tabrio-workbook").waitFor();
      await toast(page, "Classeur importé : 2 feuilles").waitFor();
      await photograph(page, "imported");
      assertImported(await storedWorkbook(app.invoke, "Budget"));

      // The open workbook, exported in both formats, prints its texts and computed values.
      for (const format of ["xlsx", "ods"]) {
        const target = join(work, `Budget export.${format}`);
        await exportTo(page, target, async () => {
          await page.getByRole("button", { name: "Exporter…" }).click();
          await page.getByRole("menuitem", { name: format === "xlsx" ? "Excel (.xlsx)" : "OpenDocument (.ods)" }).click();
          await toast(page, "Classeur exporté.").waitFor();
        });
        const text = await printedText(work, target);
        for (const words of ["Budget 2026", "Loyer", "850.50 €", "Total", "1,701.00 €", "850.5"]) assert.ok(text.includes(words), `${format}: ${words} missing from ${text}`);
        await noToasts(page);
      }

      // A file that is not a workbook says why and creates nothing.
      const before = (await app.invoke("cmd_tabrio_list_spreadsheets", {})).ok.length;
      const broken = join(work, "cassé.xlsx");
      await writeFile(broken, "pas une archive");
      await page.getByRole("button", { name: "Tous les classeurs" }).click();
      await page.getByTestId("tabrio-list").waitFor();
      await page.getByTestId("workbook-import-file").setInputFiles(broken);
      await toast(page, "Impossible d'importer « cassé.xlsx » : not a XLSX file. Aucun classeur n'a été créé.").waitFor();
      assert.equal((await app.invoke("cmd_tabrio_list_spreadsheets", {})).ok.length, before);
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
      await rm(work, { recursive: true, force: true });
    }
  });

  it("imports a 100,000-row CSV with progress while the page stays usable", { skip: TARGET === "window" && "file choosers cannot be answered in the program window" }, async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const work = await mkdtemp(join(tmpdir(), "varelix-e2e-tabrio-exchange-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      await showWorkbookList(app);
      const lines = ["Date;Poste;Montant"];
      for (let i = 1; i < 100_000; i++) lines.push(`${String((i % 28) + 1).padStart(2, "0")}/03/2026;Poste ${i};${i},50 €`);
      const file = join(work, "Grand livre.csv");
      // Windows-1252, as an older spreadsheet program saves it: the euro sign is the byte 0x80.
      await writeFile(file, Buffer.from(`${lines.join("\r\n")}\r\n`.replaceAll("€", "\x80"), "latin1"));
      await page.getByTestId("workbook-import-file").setInputFiles(file);
      await toast(page, "Import de « Grand livre.csv »").waitFor();
      // The page answers while the cells are written: another page opens and comes back.
      await page.getByTestId("nav-scriva").click();
      await page.getByTestId("scriva-list").waitFor();
      await page.getByTestId("nav-tabrio").click();
      await page.getByTestId("tabrio-list").waitFor();
      await toast(page, "Classeur importé : 1 feuille, 300000 cellule(s).").waitFor({ timeout: 240_000 });
      const workbook = (await app.invoke("cmd_tabrio_list_spreadsheets", {})).ok.find((w) => w.name === "Grand livre");
      const [sheet] = (await app.invoke("cmd_tabrio_get_spreadsheet", { id: workbook.id })).ok.sheets;
      const last = (await app.invoke("cmd_tabrio_list_cells", { sheetId: sheet.id, range: { row_from: 99_999, row_to: 100_000, col_from: 0, col_to: 3 } })).ok;
      // A date is the engine's day number: 2026-03-12 is day 20,524 since 1970-01-01.
      assert.deepEqual(last.map((c) => c.value), ["20524", "Poste 99999", "99999.5"]);
      const formats = (await app.invoke("cmd_tabrio_get_cell_metadata", { sheetId: sheet.id, range: { row_from: 99_999, row_to: 100_000, col_from: 0, col_to: 3 } })).ok;
      assert.deepEqual(formats.map((m) => m.number_format), ["date", "currency"]);
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
      await rm(work, { recursive: true, force: true });
    }
  });

  it("opens a workbook from the file explorer and exports it as ODS", { skip: !SOFFICE && "LibreOffice (soffice) is not installed" }, async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const work = await realpath(await mkdtemp(join(tmpdir(), "varelix-e2e-tabrio-exchange-")));
    await writeFile(join(work, "Budget.fods"), FLAT_ODS);
    await convert(work, join(work, "Budget.fods"), "xlsx", join(work, "dossier"));
    const folder = join(work, "dossier");
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      await openFromExplorer(page, folder, join(folder, "Budget.xlsx"));
      await page.getByTestId("tabrio-workbook").waitFor();
      await toast(page, "Classeur importé : 2 feuilles").waitFor();
      await photograph(page, "from-explorer");
      assertImported(await storedWorkbook(app.invoke, "Budget"));

      // Exported as ODS into the same folder (in the window through the real dialog and back end); LibreOffice prints it.
      const target = join(folder, "Budget export.ods");
      await answerSaveDialog(page, target, async () => {
        await page.getByRole("button", { name: "Exporter…" }).click();
        await page.getByRole("menuitem", { name: "OpenDocument (.ods)" }).click();
        await toast(page, "Classeur exporté.").waitFor();
      });
      const text = await printedText(work, target);
      for (const words of ["Budget 2026", "Loyer", "850.50 €", "Total", "1,701.00 €", "850.5"]) assert.ok(text.includes(words), `${words} missing from ${text}`);

      // A flat ODS of a few hundred bytes whose one row repeats over the whole sheet is refused while the window answers, and creates nothing.
      const before = (await app.invoke("cmd_tabrio_list_spreadsheets", {})).ok.length;
      const hostile = await writeHostileFlat(folder);
      await openFromExplorer(page, folder, hostile, { firstTime: false });
      await toast(page, "Impossible d'importer « Sans fin.fods » : its cells make more than the 2,000,000 cells a workbook may bring. Aucun classeur n'a été créé.").waitFor();
      await page.getByTestId("nav-scriva").click();
      await page.getByTestId("scriva-list").waitFor();
      assert.equal((await app.invoke("cmd_tabrio_list_spreadsheets", {})).ok.length, before);
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
      await rm(work, { recursive: true, force: true });
    }
  });

  it("imports a workbook opened with the program", { skip: (TARGET === "window" && "files are handed to the harness only") || (!SOFFICE && "LibreOffice (soffice) is not installed") }, async () => {
    const work = await mkdtemp(join(tmpdir(), "varelix-e2e-tabrio-exchange-"));
    const flat = join(work, "Budget.fods");
    await writeFile(flat, FLAT_ODS);
    await convert(work, flat, "ods", work);
    const app = await openWithProgram(join(work, "Budget.ods"), ACCOUNT);
    try {
      await app.page.getByTestId("tabrio-workbook").waitFor();
      await app.page.getByText("Classeur importé : 2 feuilles").waitFor();
      assertImported(await storedWorkbook(app.invoke, "Budget"));
    } finally {
      await app.stop();
      await rm(work, { recursive: true, force: true });
    }
  });
});
