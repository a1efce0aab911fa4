// The spreadsheet page on either target (target.mjs): values and formulas typed into the
// grid, function names proposed while a formula is typed, rows and columns inserted and
// deleted with the workbook's formulas rewritten, undo and redo, and everything found again
// after a reload. Screenshots go to the target's artifacts.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, mkdir } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { TARGET, closeTargets, shotsDir, startApp } from "./target.mjs";

const shots = shotsDir("tabrio");
after(closeTargets);

const shownIn = async (page, address, text) => {
  await page.waitForFunction(
    ([a, t]) => (document.querySelector(`[data-cell="${a}"]`)?.textContent ?? "") === t,
    [address, text],
    { timeout: 10_000 },
  );
};

/** Selects a cell or a range through the name box, as a user types it there. */
async function goTo(page, address) {
  await page.getByLabel("Cellule active").fill(address);
  await page.keyboard.press("Enter");
  await page.waitForFunction((a) => document.querySelector("[data-testid=active-address]")?.value === a, address);
}

/** Types a text into a cell through the formula bar. */
async function enter(page, address, text) {
  await goTo(page, address);
  const bar = page.getByTestId("formula-bar");
  await bar.click();
  await bar.fill(text);
  await page.keyboard.press("Enter");
}

const formulaOf = async (page, address) => {
  await goTo(page, address);
  return page.getByTestId("formula-bar").inputValue();
};

/** Polls the back end until `accept` holds on the answer of `name`. */
async function backEndUntil(app, name, args, accept) {
  for (let i = 0; i < 100; i++) {
    const answer = await app.invoke(name, args);
    if (answer.ok && accept(answer.ok)) return answer.ok;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`${name} never answered as expected`);
}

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

      // Values and formulas through the formula bar; in the browser also typed straight into the grid.
      if (TARGET === "harness") {
        await goTo(page, "A1");
        for (const v of ["1", "2", "3", "4"]) {
          await page.keyboard.type(v);
          await page.keyboard.press("Enter");
        }
      } else for (const [i, v] of ["1", "2", "3", "4"].entries()) await enter(page, `A${i + 1}`, v);
      await enter(page, "B1", "=SUM(A1:A4)");
      await enter(page, "C1", "=A3*10");
      await shownIn(page, "B1", "10");
      await shownIn(page, "C1", "30");

      // The formula bar proposes functions of the catalogue.
      await goTo(page, "A6");
      await page.getByTestId("formula-bar").click();
      await page.getByTestId("formula-bar").fill("=SU");
      await page.getByRole("option", { name: "SUM", exact: true }).waitFor();
      await page.keyboard.press("Escape");
      await page.keyboard.press("Escape");
      assert.equal(await page.getByRole("option", { name: "SUM", exact: true }).count(), 0);

      await mkdir(shots, { recursive: true });
      await page.screenshot({ path: join(shots, "grid.png") });

      // Deleting row 2 moves what is under it up and rewrites the formulas.
      await goTo(page, "A2");
      await page.getByRole("button", { name: "Supprimer les lignes" }).click();
      await shownIn(page, "A2", "3");
      await shownIn(page, "B1", "8");
      assert.equal(await formulaOf(page, "B1"), "=SUM(A1:A3)");
      assert.equal(await formulaOf(page, "C1"), "=A2*10");

      // Inserting a column before A moves every formula and its references to the right.
      await goTo(page, "A1");
      await page.getByRole("button", { name: "Insérer des colonnes à gauche" }).click();
      await shownIn(page, "D1", "30");
      assert.equal(await formulaOf(page, "D1"), "=B2*10");
      assert.equal(await formulaOf(page, "C1"), "=SUM(B1:B3)");
      await page.screenshot({ path: join(shots, "after-structural-edits.png") });

      // Undo the column, then the row; redo the row.
      const undo = page.getByRole("button", { name: "Annuler", exact: true });
      await undo.click();
      await shownIn(page, "C1", "30");
      await undo.click();
      await shownIn(page, "A2", "2");
      await shownIn(page, "B1", "10");
      assert.equal(await formulaOf(page, "C1"), "=A3*10");
      await page.getByRole("button", { name: "Rétablir", exact: true }).click();
      await shownIn(page, "A2", "3");
      await shownIn(page, "B1", "8");

      // A copied formula moves its relative references (browser only: the clipboard).
      if (TARGET === "harness") {
        await goTo(page, "C1");
        await page.keyboard.press("Control+c");
        await goTo(page, "C2");
        await page.keyboard.press("Control+v");
        await shownIn(page, "C2", "40");
        assert.equal(await formulaOf(page, "C2"), "=A3*10");
        await page.getByRole("button", { name: "Annuler", exact: true }).click();
        await page.waitForFunction(() => document.querySelector('[data-cell="C2"]') === null);
      }

      // What the back end holds, then the page after a reload.
      const list = await app.invoke("cmd_tabrio_list_spreadsheets");
      const workbook = list.ok[0];
      const opened = await app.invoke("cmd_tabrio_get_spreadsheet", { id: workbook.id });
      const stored = await backEndUntil(app, "cmd_tabrio_list_cells", { sheetId: opened.ok.sheets[0].id, range: null }, (cells) => cells.length === 5);
      assert.deepEqual(
        stored.map((c) => [c.row, c.col, c.value]),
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
      await enter(page, "A1", "100");
      await enter(page, "B1", "=A1*2");
      await shownIn(page, "B1", "200");

      await page.getByRole("button", { name: "Versions", exact: true }).click();
      const panel = page.getByTestId("versions-panel");
      await panel.waitFor();
      await panel.getByLabel("Nom de la version ou public visé").fill("Avant essai");
      await panel.getByRole("button", { name: "Poser un jalon" }).click();
      await panel.getByText("Avant essai").waitFor();

      await enter(page, "A1", "7");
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

      // The list shows the copy under its origin, and the origin's milestones.
      await page.getByRole("button", { name: "Tous les classeurs" }).click();
      await page.getByText("Déclinaison pour : Clients").waitFor();
      await page.getByTestId("version-summary").filter({ hasText: "2 jalons" }).waitFor();
      await page.screenshot({ path: join(shots, "list-families.png") });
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
      assert.equal(await gallery.locator('[aria-label^="Utiliser le modèle"]').count(), 1);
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
      const settings = await backEndUntil(app, "cmd_tabrio_get_spreadsheet_settings", { spreadsheetId: created.id }, (list) =>
        list.some((s) => s.key === "python_script"),
      );
      assert.match(JSON.parse(settings.find((s) => s.key === "python_script").value_json), /Monte-Carlo/);
    } finally {
      await app.stop();
    }
  });
});
