// What reaches a page while it is on screen opens there, on either target (target.mjs): a PDF
// given to a second launch of the program opens on the PDF page already shown, asking first
// when the open one holds unsaved changes; a file hit of the global search chosen in the
// explorer opens its folder with the file selected.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, realpath, rm, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { repoRoot } from "../harness.mjs";
import { showExplorer } from "./screens.mjs";
import { closeTargets, shotsDir, startApp } from "./target.mjs";

const shots = shotsDir("targets_shown");
const { PDFDocument, StandardFonts } = createRequire(join(repoRoot, "web", "package.json"))("pdf-lib");
const ACCOUNT = { email: "cible@example.com", displayName: "Cible", password: "correct horse battery" };
after(closeTargets);

async function writePdf(path, line) {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  doc.addPage([300, 400]).drawText(line, { x: 20, y: 360, size: 12, font });
  await writeFile(path, await doc.save());
}

const shoot = async (page, name) => {
  await mkdir(shots, { recursive: true });
  await page.screenshot({ path: join(shots, `${name}.png`) });
};

async function until(check, what) {
  for (let i = 0; i < 100; i++) {
    if (await check()) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`never happened: ${what}`);
}

const documentName = (page) => page.getByLabel("Nom du document").inputValue();

describe("targets reaching a page that is shown", () => {
  it("opens a PDF of a second launch on the PDF page, asking first over unsaved changes", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-shown-"));
    const files = await realpath(await mkdtemp(join(tmpdir(), "varelix-pdfs-")));
    await writePdf(join(files, "premier.pdf"), "Premier document");
    await writePdf(join(files, "second.pdf"), "Second document");
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      // The sign-up screen may have been drawn before the account existed: read the session again.
      await page.reload();
      await page.getByTestId("nav-pdf").click();
      await page.getByTestId("pdf-start").waitFor();

      await app.secondLaunch(["premier.pdf"], files);
      await page.getByTestId("pdf-editor").waitFor();
      await until(async () => (await documentName(page)) === "premier", "the first PDF open");
      // Nothing unsaved: the next one takes its place without a question.
      await app.secondLaunch([join(files, "second.pdf")]);
      await until(async () => (await documentName(page)) === "second", "the second PDF open");

      // A renamed document holds an unsaved change: the next launch asks first.
      await page.getByLabel("Nom du document").fill("second modifié");
      await app.secondLaunch([join(files, "premier.pdf")]);
      const question = page.getByTestId("replace-dialog");
      await question.getByText("« second modifié » n'est pas enregistré.", { exact: false }).waitFor();
      await shoot(page, "replace-question");
      await question.getByRole("button", { name: "Garder le document" }).click();
      await question.waitFor({ state: "detached" });
      assert.equal(await documentName(page), "second modifié");

      await app.secondLaunch([join(files, "premier.pdf")]);
      await question.getByRole("button", { name: "Ouvrir quand même" }).click();
      await until(async () => (await documentName(page)) === "premier", "the PDF of the agreed launch open");
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
      await rm(files, { recursive: true, force: true });
    }
  });

  it("opens the folder of a file hit chosen in the explorer, the file selected", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-shown-"));
    const tree = await realpath(await mkdtemp(join(tmpdir(), "varelix-tree-")));
    await mkdir(join(tree, "Archives"));
    await writeFile(join(tree, "Archives", "contrat-bail.txt"), "bail");
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      await showExplorer(page, [tree]);
      await page.getByRole("button", { name: "Continuer" }).click();
      await page.locator(`button[title="${tree}"]`).click();
      await page.getByTestId("explorer-row").filter({ hasText: "Archives" }).waitFor();
      const hit = join(tree, "Archives", "contrat-bail.txt");
      // The index learns the file when its folder is listed; the explorer then goes back up.
      await page.evaluate((path) => {
        const element = document.querySelector(`[data-testid="explorer-row"][data-path="${path}"]`);
        const box = element.getBoundingClientRect();
        element.dispatchEvent(new MouseEvent("dblclick", { bubbles: true, cancelable: true, clientX: box.left + 20, clientY: box.top + 10 }));
      }, join(tree, "Archives"));
      await page.locator(`[data-testid="explorer-row"][data-path="${hit}"]`).waitFor();
      await page.locator(`button[title="${tree}"]`).click();
      await page.getByTestId("explorer-row").filter({ hasText: "Archives" }).waitFor();

      await page.keyboard.press("Control+Shift+F");
      await page.getByLabel("Rechercher partout…").fill("contrat");
      await page.getByTestId("search-group-foldane").getByText("contrat-bail.txt", { exact: true }).click();
      await page.getByTestId("global-search").waitFor({ state: "detached" });
      const selected = () => page.evaluate((path) => document.querySelector(`[data-testid="explorer-row"][data-path="${path}"]`)?.getAttribute("aria-selected") ?? null, hit);
      await until(async () => (await selected()) === "true", "the hit selected in its folder");
      await shoot(page, "hit-selected");
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
      await rm(tree, { recursive: true, force: true });
    }
  });
});
