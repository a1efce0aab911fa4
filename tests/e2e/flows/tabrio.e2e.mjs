// The spreadsheet page on either target (target.mjs): values and formulas typed into the
// grid, function names proposed while a formula is typed, rows and columns inserted and
// deleted with the workbook's formulas rewritten, undo and redo, and everything found again
// after a reload. Screenshots go to the target's artifacts.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, mkdir } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { closeTargets, shotsDir, startApp } from "./target.mjs";

const shots = shotsDir("tabrio");
after(closeTargets);

const cell = (page, address) => page.locator(`[data-cell="${address}"]`);
const shownIn = async (page, address, text) => {
  await page.waitForFunction(
    ([a, t]) => (document.querySelector(`[data-cell="${a}"]`)?.textContent ?? "") === t,
    [address, text],
    { timeout: 10_000 },
  );
};

/** Clicks a cell of the grid by its position (the grid draws only what is in view). */
async function clickCell(page, row, col) {
  const grid = page.getByTestId("tabrio-grid");
  const box = await grid.boundingBox();
  await page.mouse.click(box.x + 52 + col * 100 + 50, box.y + 24 + row * 24 + 12);
}

/** Types a text into the cell at (row, col) through the formula bar. */
async function enter(page, row, col, text) {
  await clickCell(page, row, col);
  const bar = page.getByTestId("formula-bar");
  await bar.click();
  await bar.fill(text);
  await bar.press("Enter");
}

const formulaOf = async (page, row, col) => {
  await clickCell(page, row, col);
  return page.getByTestId("formula-bar").inputValue();
};

describe("spreadsheet page", () => {
  it("computes typed formulas, rewrites them on structural edits, undoes, and keeps everything after a reload", async () => {
    const app = await startApp(await mkdtemp(join(tmpdir(), "varelix-tabrio-")));
    try {
      const { page } = app;
      const created = await app.invoke("cmd_auth_create_user", { email: "sheets@example.com", displayName: "Sheets", password: "correct horse battery" });
      assert.ok(created.ok, JSON.stringify(created));
      await page.reload();
      await page.getByTestId("app-frame").waitFor();
      await page.getByTestId("nav-tabrio").click();
      await page.getByTestId("tabrio-list").waitFor();
      await page.getByRole("button", { name: "Nouveau classeur" }).click();
      await page.getByTestId("tabrio-workbook").waitFor();

      // Values typed straight into the grid, formulas through the formula bar.
      await clickCell(page, 0, 0);
      for (const v of ["1", "2", "3", "4"]) {
        await page.keyboard.type(v);
        await page.keyboard.press("Enter");
      }
      await enter(page, 0, 1, "=SUM(A1:A4)");
      await enter(page, 0, 2, "=A3*10");
      await shownIn(page, "B1", "10");
      await shownIn(page, "C1", "30");

      // The formula bar proposes functions of the catalogue.
      await clickCell(page, 5, 0);
      await page.getByTestId("formula-bar").click();
      await page.keyboard.type("=SU");
      await page.getByRole("option", { name: "SUM", exact: true }).waitFor();
      await page.keyboard.press("Escape");
      await page.keyboard.press("Escape");

      await mkdir(shots, { recursive: true });
      await page.screenshot({ path: join(shots, "grid.png") });

      // Deleting row 2 moves what is under it up and rewrites the formulas.
      await clickCell(page, 1, 0);
      await page.getByRole("button", { name: "Supprimer les lignes" }).click();
      await shownIn(page, "A2", "3");
      await shownIn(page, "B1", "8");
      assert.equal(await formulaOf(page, 0, 1), "=SUM(A1:A3)");
      assert.equal(await formulaOf(page, 0, 2), "=A2*10");

      // Inserting a column before A moves every formula and its references to the right.
      await clickCell(page, 0, 0);
      await page.getByRole("button", { name: "Insérer des colonnes à gauche" }).click();
      await shownIn(page, "D1", "30");
      assert.equal(await formulaOf(page, 0, 3), "=B2*10");
      assert.equal(await formulaOf(page, 0, 2), "=SUM(B1:B3)");
      await page.screenshot({ path: join(shots, "after-structural-edits.png") });

      // Undo the column, then the row; redo the row.
      await page.getByTestId("tabrio-grid").focus();
      await page.keyboard.press("Control+z");
      await shownIn(page, "C1", "30");
      await page.keyboard.press("Control+z");
      await shownIn(page, "A2", "2");
      await shownIn(page, "B1", "10");
      assert.equal(await formulaOf(page, 0, 2), "=A3*10");
      await page.getByTestId("tabrio-grid").focus();
      await page.keyboard.press("Control+y");
      await shownIn(page, "A2", "3");
      await shownIn(page, "B1", "8");

      // What the back end holds, then the page after a reload.
      const list = await app.invoke("cmd_tabrio_list_spreadsheets");
      const workbook = list.ok[0];
      const opened = await app.invoke("cmd_tabrio_get_spreadsheet", { id: workbook.id });
      await page.waitForTimeout(800);
      const stored = await app.invoke("cmd_tabrio_list_cells", { sheetId: opened.ok.sheets[0].id, range: null });
      assert.deepEqual(
        stored.ok.map((c) => [c.row, c.col, c.value]),
        [
          [0, 0, "1"],
          [0, 1, "=SUM(A1:A3)"],
          [0, 2, "=A2*10"],
          [1, 0, "3"],
          [2, 0, "4"],
        ],
      );
      await page.reload();
      await page.getByTestId("app-frame").waitFor();
      await page.getByTestId("nav-tabrio").click();
      await page.getByRole("button", { name: `Ouvrir le classeur ${workbook.name}` }).click();
      await page.getByTestId("tabrio-workbook").waitFor();
      await shownIn(page, "B1", "8");
      await shownIn(page, "C1", "30");
      await page.screenshot({ path: join(shots, "after-reload.png") });
    } finally {
      await app.stop();
    }
  });
});

describe("workbook versions", () => {
  it("sets a milestone, restores it after an edit, and derives a copy for an audience", async () => {
    const app = await startApp(await mkdtemp(join(tmpdir(), "varelix-tabrio-")));
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", { email: "v@example.com", displayName: "V", password: "correct horse battery" })).ok);
      await page.reload();
      await page.getByTestId("nav-tabrio").click();
      await page.getByRole("button", { name: "Nouveau classeur" }).click();
      await page.getByTestId("tabrio-workbook").waitFor();
      await enter(page, 0, 0, "100");
      await enter(page, 0, 1, "=A1*2");
      await shownIn(page, "B1", "200");

      await page.getByRole("button", { name: "Versions", exact: true }).click();
      const panel = page.getByTestId("versions-panel");
      await panel.waitFor();
      await panel.getByLabel("Nom de la version ou public visé").fill("Avant essai");
      await panel.getByRole("button", { name: "Poser un jalon" }).click();
      await panel.getByText("Avant essai").waitFor();

      await enter(page, 0, 0, "7");
      await shownIn(page, "B1", "14");
      await panel.getByLabel("Nom de la version ou public visé").fill("");
      await panel.getByRole("button", { name: "Poser un jalon" }).click();
      await panel.getByText("1 cellule modifiée").waitFor();
      await mkdir(shots, { recursive: true });
      await page.screenshot({ path: join(shots, "versions-panel.png") });

      const milestone = panel.getByTestId("version-row").filter({ hasText: "Avant essai" });
      await milestone.getByRole("button", { name: "Restaurer" }).click();
      await milestone.getByText("Toutes les feuilles du classeur sont concernées.", { exact: false }).waitFor();
      await milestone.getByRole("button", { name: "Confirmer" }).click();
      await page.locator("[data-sonner-toast]").filter({ hasText: "Version rétablie." }).waitFor();
      await shownIn(page, "B1", "200");
      await panel.waitFor({ state: "detached" });

      await page.getByRole("button", { name: "Versions", exact: true }).click();
      await panel.getByLabel("Nom de la version ou public visé").fill("Clients");
      await panel.getByRole("button", { name: "Décliner pour ce public" }).click();
      await page.locator("[data-sonner-toast]").filter({ hasText: "Déclinaison créée : « Classeur sans titre — Clients »" }).waitFor();
      await page.getByRole("heading", { name: "Classeur sans titre — Clients" }).waitFor();
      await shownIn(page, "B1", "200");
      const lineage = await app.invoke("cmd_lineage_list", { kind: "tabrio" });
      assert.equal(lineage.ok.length, 1);
      assert.equal(lineage.ok[0].audience, "Clients");
    } finally {
      await app.stop();
    }
  });
});

describe("template gallery", () => {
  it("searches the templates, shows their thumbnails and creates a workbook with the template's script", async () => {
    const app = await startApp(await mkdtemp(join(tmpdir(), "varelix-tabrio-")));
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", { email: "g@example.com", displayName: "G", password: "correct horse battery" })).ok);
      await page.reload();
      await page.getByTestId("nav-tabrio").click();
      await page.getByRole("button", { name: "Depuis un modèle" }).click();
      const gallery = page.getByTestId("template-gallery");
      await gallery.getByRole("heading", { name: "À la une" }).waitFor();
      await page.waitForFunction(() => document.querySelectorAll("[data-testid=template-thumbnail]").length >= 18);
      await mkdir(shots, { recursive: true });
      await page.screenshot({ path: join(shots, "gallery.png") });

      await gallery.getByLabel("Rechercher un modèle").fill("budget voyage");
      await gallery.getByRole("button", { name: "Utiliser le modèle Planificateur de voyage" }).waitFor();
      assert.equal(await gallery.getByRole("button", { name: /^Utiliser le modèle/ }).count(), 1);
      assert.equal(await gallery.getByRole("heading", { name: "À la une" }).count(), 0);

      await gallery.getByLabel("Rechercher un modèle").fill("gantt");
      await gallery.getByRole("button", { name: "Utiliser le modèle Suivi de projet (Gantt)" }).click();
      const name = gallery.getByLabel("Nom du classeur");
      const now = new Date();
      const today = `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, "0")}-${String(now.getDate()).padStart(2, "0")}`;
      assert.equal(await name.inputValue(), `Suivi de projet (Gantt) - ${today}`);
      await name.fill("   ");
      assert.equal(await gallery.getByRole("button", { name: "Créer le classeur" }).isDisabled(), true);
      await name.fill("Mon projet");
      await page.screenshot({ path: join(shots, "gallery-naming.png") });
      await gallery.getByRole("button", { name: "Créer le classeur" }).click();
      await page.locator("[data-sonner-toast]").filter({ hasText: "Classeur « Mon projet » créé depuis le modèle." }).waitFor();
      await page.getByRole("heading", { name: "Mon projet" }).waitFor();
      await shownIn(page, "A1", "Suivi de projet");

      const created = (await app.invoke("cmd_tabrio_list_spreadsheets")).ok.find((w) => w.name === "Mon projet");
      let script;
      for (let i = 0; i < 50 && !script; i++) {
        const settings = (await app.invoke("cmd_tabrio_get_spreadsheet_settings", { spreadsheetId: created.id })).ok;
        script = settings.find((s) => s.key === "python_script");
        if (!script) await page.waitForTimeout(100);
      }
      assert.match(JSON.parse(script.value_json), /Monte-Carlo/);
    } finally {
      await app.stop();
    }
  });
});
