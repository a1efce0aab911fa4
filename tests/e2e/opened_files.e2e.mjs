// Files given to the program at start: the first one opens in its module, the others are
// announced. The harness queues its file arguments through the real setup step, as the
// program does with its command line.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { launchBrowser, startHarness } from "./harness.mjs";

describe("files opened through the system", () => {
  let folder;
  let harness;
  let browser;

  before(async () => {
    folder = mkdtempSync(path.join(tmpdir(), "varelix-e2e-files-"));
    const first = path.join(folder, "rapport.docx");
    const second = path.join(folder, "budget.xlsx");
    writeFileSync(first, "docx bytes");
    writeFileSync(second, "xlsx bytes");
    harness = await startHarness({ files: [first, second] });
    browser = await launchBrowser({ locale: "fr-FR" });
  });

  after(async () => {
    await browser?.close();
    await harness?.stop();
    rmSync(folder, { recursive: true, force: true });
  });

  it("opens the first file in its module and announces that only it was opened", async () => {
    const created = await harness.invoke("cmd_auth_create_user", {
      email: "files@example.com",
      displayName: "Files",
      password: "correct horse battery",
    });
    assert.ok(created.body.ok, JSON.stringify(created.body));
    const page = await browser.context.newPage();
    await page.goto(`${harness.url}/?token=${harness.token}`);
    await page.getByTestId("app-frame").waitFor();
    await page.getByTestId("module-scriva").waitFor();
    await page
      .locator("[data-sonner-toast]")
      .filter({ hasText: "Plusieurs fichiers reçus : seul « rapport.docx » a été ouvert." })
      .waitFor();
    // The queue was taken once: nothing waits any more.
    const again = await harness.invoke("cmd_app_take_opened_files");
    assert.deepEqual(again.body.ok.paths, []);
  });
});

describe("a workbook file opened through the system", () => {
  let folder;
  let harness;
  let browser;

  before(async () => {
    folder = mkdtempSync(path.join(tmpdir(), "varelix-e2e-files-"));
    const workbook = path.join(folder, "budget.csv");
    writeFileSync(workbook, "poste;montant\nloyer;800\n");
    harness = await startHarness({ files: [workbook] });
    browser = await launchBrowser({ locale: "fr-FR" });
  });

  after(async () => {
    await browser?.close();
    await harness?.stop();
    rmSync(folder, { recursive: true, force: true });
  });

  it("reaches the spreadsheet page, which reads it into a new workbook and opens it", async () => {
    const created = await harness.invoke("cmd_auth_create_user", {
      email: "files@example.com",
      displayName: "Files",
      password: "correct horse battery",
    });
    assert.ok(created.body.ok, JSON.stringify(created.body));
    const page = await browser.context.newPage();
    await page.goto(`${harness.url}/?token=${harness.token}`);
    await page.getByTestId("tabrio-workbook").waitFor();
    const workbooks = (await harness.invoke("cmd_tabrio_list_spreadsheets")).body.ok;
    assert.equal(workbooks.length, 1);
    await page.waitForFunction(() => document.querySelector('[data-cell="B2"]')?.textContent === "800");
  });
});
