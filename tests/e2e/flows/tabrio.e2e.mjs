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
import { photographer } from "./screens.mjs";

const shots = shotsDir("tabrio");
const photograph = photographer(shots);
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

      // A French function name and an unclosed bracket: the error says which, beside the formula.
      const saysError = async (address, formula, code, words) => {
        await enter(page, address, formula);
        await shownIn(page, address, code);
        await goTo(page, address);
        await page.getByTestId("cell-error").filter({ hasText: words }).waitFor();
        await enter(page, address, "");
      };
      await saysError("H20", "=SOMME(A1:A4)", "#NAME?", "Fonction inconnue : SOMME (son nom ici : SUM)");
      await saysError("H20", "=MOYENNE(A1:A4", "#VALUE!", "Parenthèse non fermée dans MOYENNE(…)");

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
      // The automatic version taken when the workbook opened, listed without its payload by
      // the routine, is in the panel's rows.
      await panel.getByText("Montrer les versions automatiques (1)").waitFor();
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

/** Picks an option of the select labelled `label` (inside a dialog when one is open), as a change event. */
async function choose(page, label, value) {
  await page.evaluate(
    ([l, v]) => {
      const scope = document.querySelector('[role="dialog"]') ?? document;
      const el = scope.querySelector(`select[aria-label="${l}"]`);
      el.value = v;
      el.dispatchEvent(new Event("change", { bubbles: true }));
    },
    [label, value],
  );
}

/** Sets a colour field as its picker would. */
async function setColor(page, label, value) {
  await page.evaluate(
    ([l, v]) => {
      const el = document.querySelector(`input[type=color][aria-label="${l}"]`);
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(el, v);
      el.dispatchEvent(new Event("input", { bubbles: true }));
    },
    [label, value],
  );
}

/** Drags the element from its centre (or from `at` inside it) by (dx, dy) with the mouse buttons held. */
async function dragBy(page, selector, dx, dy, at = null) {
  await page.evaluate(
    ([sel, x, y, start]) => {
      const el = document.querySelector(sel);
      const box = el.getBoundingClientRect();
      const from = start ? { x: box.left + start[0], y: box.top + start[1] } : { x: box.left + box.width / 2, y: box.top + box.height / 2 };
      const grid = document.querySelector("[data-testid=tabrio-grid]");
      const mouse = (target, type, p) => target.dispatchEvent(new MouseEvent(type, { bubbles: true, clientX: p.x, clientY: p.y, button: 0, buttons: type === "mouseup" ? 0 : 1 }));
      mouse(el, "mousedown", from);
      for (let i = 1; i <= 5; i++) mouse(grid, "mousemove", { x: from.x + (x * i) / 5, y: from.y + (y * i) / 5 });
      mouse(grid, "mouseup", { x: from.x + x, y: from.y + y });
    },
    [selector, dx, dy, at],
  );
}

const attribute = (page, selector, name) => page.evaluate(([s, n]) => document.querySelector(s)?.getAttribute(n) ?? null, [selector, name]);

/** Selects a range through the name box and runs a format command. */
async function onRange(page, address, run) {
  await goTo(page, address);
  await run(page.getByRole("toolbar", { name: "Mise en forme" }));
}

const settingsOf = async (app, sheetId) => {
  const list = (await app.invoke("cmd_tabrio_get_sheet_settings", { sheetId })).ok;
  return Object.fromEntries(list.map((s) => [s.key, JSON.parse(s.value_json)]));
};

describe("formatting and sheet settings", () => {
  it("formats cells, sets every kind of sheet setting, finds them drawn after a reload, renames, deletes and moves a block", async () => {
    const app = await startApp(await mkdtemp(join(tmpdir(), "varelix-tabrio-")));
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", { email: "f@example.com", displayName: "F", password: "correct horse battery" })).ok);
      const other = await app.invoke("cmd_tabrio_create_spreadsheet", { input: { name: "À jeter" } });
      assert.ok(other.ok);
      await page.reload();
      await page.getByTestId("nav-tabrio").click();
      await page.getByRole("heading", { name: "Mes classeurs" }).waitFor();

      // Delete the other workbook from its card.
      await page.getByRole("button", { name: "Supprimer le classeur À jeter" }).click();
      await page.getByRole("dialog").getByText('"À jeter" et toutes ses feuilles / cellules seront supprimés. Cette action est irréversible.').waitFor();
      await page.getByRole("dialog").getByRole("button", { name: "Supprimer" }).click();
      await page.locator("[data-sonner-toast]").filter({ hasText: "Classeur « À jeter » supprimé." }).waitFor();
      await page.getByText("Aucun classeur").waitFor();

      await page.getByRole("button", { name: "Nouveau classeur" }).click();
      await page.getByTestId("tabrio-workbook").waitFor();
      // A new workbook has the keyboard: the first row is typed straight in, Tab after Tab, and
      // Enter goes back under the cell where the Tabs began.
      for (const [k, word] of ["mois", "ventes", "part"].entries()) {
        for (const ch of word) await page.keyboard.press(ch);
        await page.keyboard.press(k < 2 ? "Tab" : "Enter");
      }
      await page.waitForFunction(() => document.querySelector("[data-testid=active-address]")?.value === "A2");
      await shownIn(page, "C1", "part");
      const rows = [["Jan", "100", "=B2/SUM($B$2:$B$4)"], ["Fév", "250", "=B3/SUM($B$2:$B$4)"], ["Mar", "150", "=B4/SUM($B$2:$B$4)"]];
      for (const [i, line] of rows.entries()) for (const [j, text] of line.entries()) await enter(page, `${"ABC"[j]}${i + 2}`, text);
      await enter(page, "D1", "=SUM(B2:B4)");
      await shownIn(page, "D1", "500");

      // Font, colours, alignment and number formats.
      await onRange(page, "A1:C1", async (bar) => {
        await bar.getByRole("button", { name: "Gras" }).click();
        await bar.getByRole("button", { name: "Centrer" }).click();
        await setColor(page, "Couleur de fond", "#1f4e79");
        await setColor(page, "Couleur du texte", "#ffffff");
      });
      await page.waitForFunction(() => document.querySelector('[data-cell="A1"]')?.dataset.bold === "true");
      await onRange(page, "B2:B4", () => choose(page, "Format de nombre", "currency"));
      await shownIn(page, "B2", "100,00\u00a0€");
      await onRange(page, "C2:C4", () => choose(page, "Format de nombre", "percent"));
      await shownIn(page, "C2", "20,0\u00a0%");

      // Merge, borders, frozen first row, a wider column A.
      await onRange(page, "E1:F1", (bar) => bar.getByRole("button", { name: "Fusionner ou séparer les cellules" }).click());
      await onRange(page, "A1:C4", () => choose(page, "Bordures", "all"));
      await onRange(page, "A1", () => choose(page, "Figer les volets", "row"));
      await page.waitForFunction(() => document.querySelector("[data-testid=tabrio-grid]")?.dataset.frozen === "1,0");
      await dragBy(page, '[aria-label="Largeur de la colonne A"]', 80, 0);

      // A comment, a check box, a filter, a colour scale, a validation list and a chart.
      await onRange(page, "A2", (bar) => bar.getByRole("button", { name: "Commentaire" }).click());
      await page.getByLabel("Texte du commentaire").fill("  Premier mois  ");
      await page.getByRole("dialog").getByRole("button", { name: "Enregistrer" }).click();
      await onRange(page, "E5", (bar) => bar.getByRole("button", { name: "Cases à cocher" }).click());
      await page.getByLabel("Case à cocher E5").click();
      await shownIn(page, "E5", "");
      await onRange(page, "A1:C4", (bar) => bar.getByRole("button", { name: "Filtrer la plage" }).click());
      await page.getByRole("button", { name: "Filtrer la colonne A" }).click();
      await choose(page, "Condition", "notEquals");
      await page.getByRole("dialog").getByLabel("Valeur", { exact: true }).fill("Fév");
      await page.getByRole("dialog").getByRole("button", { name: "Appliquer" }).click();
      await page.waitForFunction(() => document.querySelector('[data-cell="A3"]') === null);
      await onRange(page, "B2:B4", (bar) => bar.getByRole("button", { name: "Mise en forme conditionnelle" }).click());
      await choose(page, "Règle", "color_scale");
      await page.getByRole("dialog").getByRole("button", { name: "Ajouter" }).click();
      await onRange(page, "G2", (bar) => bar.getByRole("button", { name: "Validation des données" }).click());
      await page.getByRole("dialog").getByLabel("Valeurs", { exact: true }).fill("Oui; Non");
      await page.getByRole("dialog").getByRole("button", { name: "Ajouter" }).click();
      await enter(page, "G2", "Peut-être");
      await page.locator("[data-sonner-toast]").filter({ hasText: "Valeur refusée par la validation de la cellule." }).waitFor();
      await page.keyboard.press("Escape");
      await onRange(page, "A1:B4", (bar) => bar.getByRole("button", { name: "Insérer un graphique" }).click());
      await page.getByRole("dialog").getByLabel("Titre").fill("Ventes du trimestre");
      await page.getByRole("dialog").getByRole("button", { name: "Insérer" }).click();
      await page.getByTestId("sheet-chart").waitFor();
      // The chart is made larger by its corner.
      await dragBy(page, '[aria-label="Redimensionner le graphique"]', 40, 20);
      await mkdir(shots, { recursive: true });
      await page.screenshot({ path: join(shots, "formatted.png") });

      // A pivot table of the same range: sales by month.
      await onRange(page, "A1:B4", (bar) => bar.getByRole("button", { name: "Tableau croisé" }).click());
      await page.getByRole("dialog").getByRole("button", { name: "Créer le tableau croisé" }).click();
      await page.waitForFunction(() => document.querySelectorAll('[aria-label="Tableau croisé"] tbody tr').length === 4);
      const pivot = await page.evaluate(() => [...document.querySelectorAll('[aria-label="Tableau croisé"] tbody tr')].map((tr) => tr.textContent));
      assert.deepEqual(pivot.map((line) => line.replace(/[\u00a0\u202f]/g, " ")), ["Fév250,00", "Jan100,00", "Mar150,00", "Total500,00"]);
      await page.screenshot({ path: join(shots, "pivot.png") });
      await page.getByRole("dialog").getByRole("button", { name: "Fermer" }).click();

      // What the back end holds.
      const workbook = (await app.invoke("cmd_tabrio_list_spreadsheets")).ok[0];
      const sheetId = (await app.invoke("cmd_tabrio_get_spreadsheet", { id: workbook.id })).ok.sheets[0].id;
      await backEndUntil(app, "cmd_tabrio_get_sheet_settings", { sheetId }, (list) => list.some((s) => s.key === "pivot"));
      const stored = await settingsOf(app, sheetId);
      assert.deepEqual(Object.keys(stored).sort(), ["borders", "charts", "checkboxes", "comments", "cond_format", "filter", "frozen", "layout", "merges", "pivot", "validation"]);
      assert.deepEqual(stored.pivot.layout.rows, ["mois"]);
      assert.deepEqual(stored.merges, [{ r1: 0, r2: 0, c1: 4, c2: 5 }]);
      assert.deepEqual(stored.frozen, { rows: 1, cols: 0 });
      assert.equal(stored.comments["1,0"], "Premier mois");
      assert.ok(stored.layout.colWidths["0"] > 150, JSON.stringify(stored.layout));
      assert.deepEqual(stored.filter.columns, { 0: { condition: { op: "notEquals", value: "Fév" } } });
      assert.equal(stored.cond_format[0].op, "color_scale");
      assert.deepEqual(stored.validation[0].values, ["Oui", "Non"]);
      assert.equal(stored.charts[0].config.type, "bar");
      assert.equal(stored.charts[0].config.title, "Ventes du trimestre");
      // Beside the data it would hide E5's check box: it goes just below it, still beside the data.
      assert.deepEqual(stored.charts[0].anchor, { row: 5, col: 3, dx: 0, dy: 0 });
      assert.deepEqual([stored.charts[0].width, stored.charts[0].height], [520, 320]);
      const formats = (await app.invoke("cmd_tabrio_get_cell_metadata", { sheetId, range: null })).ok;
      assert.deepEqual(formats.find((m) => m.row === 0 && m.col === 0), {
        sheet_id: sheetId, row: 0, col: 0, color_id: null, bg_color_id: null, color_hex: "#ffffff", bg_color_hex: "#1f4e79", font_weight: "bold", font_style: null, text_align: "center", number_format: null,
      });

      // Everything drawn again after a reload.
      await page.reload();
      await page.getByTestId("nav-tabrio").click();
      await page.getByRole("button", { name: `Ouvrir le classeur ${workbook.name}` }).click();
      await page.getByTestId("tabrio-workbook").waitFor();
      await shownIn(page, "B2", "100,00\u00a0€");
      await shownIn(page, "C4", "30,0\u00a0%");
      await page.getByTestId("sheet-chart").waitFor();
      await page.waitForFunction(() => document.querySelector("[data-testid=tabrio-grid]")?.dataset.frozen === "1,0");
      assert.equal(await page.locator('[data-cell="A3"]').count(), 0);
      assert.equal(await attribute(page, '[data-cell="A2"]', "title"), "Premier mois");
      assert.equal(await page.evaluate(() => document.querySelector('[aria-label="Case à cocher E5"]')?.checked), true);
      await photograph(page, "formatted-after-reload");

      // Rename the workbook from its header.
      await page.getByRole("button", { name: `Renommer le classeur ${workbook.name}` }).click();
      await page.getByLabel("Nom du classeur").fill("  Ventes 2026 ");
      await page.keyboard.press("Enter");
      await page.getByRole("button", { name: "Renommer le classeur Ventes 2026" }).waitFor();
      assert.equal((await app.invoke("cmd_tabrio_get_spreadsheet", { id: workbook.id })).ok.spreadsheet.name, "Ventes 2026");

      // Moving B2:B4 away makes the formula that read it follow.
      if (TARGET === "harness") {
        await goTo(page, "B2:B4");
        await page.keyboard.press("Control+x");
        await goTo(page, "H2");
        await page.keyboard.press("Control+v");
      } else {
        // In the window the block is dragged by its top edge from B2 to H2.
        await goTo(page, "B2:B4");
        const [from, to] = await page.evaluate(() => [document.querySelector('[data-header="B"]').getBoundingClientRect().left, document.querySelector('[data-header="H"]').getBoundingClientRect().left]);
        await dragBy(page, "[data-move-edge]", to - from, 0, [10, 2]);
      }
      await shownIn(page, "D1", "500");
      await shownIn(page, "H2", "100,00\u00a0€");
      assert.equal(await formulaOf(page, "D1"), "=SUM(H2:H4)");
      assert.equal(await formulaOf(page, "C2"), "=H2/SUM($H$2:$H$4)");
    } finally {
      await app.stop();
    }
  });

  it("opens the monthly budget template with its percent and currency formats and its chart", async () => {
    const app = await startApp(await mkdtemp(join(tmpdir(), "varelix-tabrio-")));
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", { email: "b@example.com", displayName: "B", password: "correct horse battery" })).ok);
      const made = await app.invoke("cmd_tabrio_create_from_template", { templateId: "budget-personnel", spreadsheetName: "Budget" });
      assert.ok(made.ok, JSON.stringify(made));
      await page.reload();
      await page.getByTestId("nav-tabrio").click();
      await page.getByRole("button", { name: "Ouvrir le classeur Budget" }).click();
      await page.getByTestId("tabrio-workbook").waitFor();
      // The first budget line: its gauge in percent, its amount in euros.
      await page.waitForFunction(() => /^\d+(,\d)?\s%$/.test((document.querySelector('[data-cell="D11"]')?.textContent ?? "").replace(/\u00a0|\u202f/g, " ")));
      await page.waitForFunction(() => (document.querySelector('[data-cell="B11"]')?.textContent ?? "").endsWith("€"));
      const chart = page.getByTestId("sheet-chart");
      await chart.waitFor();
      assert.equal(await attribute(page, "[data-testid=sheet-chart]", "data-chart-type"), "donut");
      await photograph(page, "budget-template");
    } finally {
      await app.stop();
    }
  });

  it("shows the forecast template's scenarios with their results and applies one", async () => {
    const app = await startApp(await mkdtemp(join(tmpdir(), "varelix-tabrio-")));
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", { email: "s@example.com", displayName: "S", password: "correct horse battery" })).ok);
      assert.ok((await app.invoke("cmd_tabrio_create_from_template", { templateId: "previsionnel-scenarios", spreadsheetName: "Prévisions" })).ok);
      await page.reload();
      await page.getByTestId("nav-tabrio").click();
      await page.getByRole("button", { name: "Ouvrir le classeur Prévisions" }).click();
      await page.getByTestId("tabrio-workbook").waitFor();
      await page.getByRole("toolbar", { name: "Mise en forme" }).getByRole("button", { name: "Scénarios (simulation)" }).click();
      await page.waitForFunction(() => document.querySelectorAll('[aria-label="Scénarios et résultats"] tbody tr').length === 3);
      const rows = await page.evaluate(() => [...document.querySelectorAll('[aria-label="Scénarios et résultats"] tbody tr')].map((tr) => tr.children[0].textContent));
      assert.deepEqual(rows, ["Prudent", "Central", "Ambitieux"]);
      await mkdir(shots, { recursive: true });
      await page.screenshot({ path: join(shots, "scenarios.png") });
      await page.evaluate(() => [...document.querySelectorAll('[aria-label="Scénarios et résultats"] tbody tr')][2].querySelector("button").click());
      await page.keyboard.press("Escape");
      // The average basket is in euros.
      await page.waitForFunction(() => /^16([,.]00)?\s€$/.test((document.querySelector('[data-cell="B3"]')?.textContent ?? "").replace(/\u00a0|\u202f/g, " ")), null, { timeout: 10_000 });
      await shownIn(page, "B4", "75");
    } finally {
      await app.stop();
    }
  });
});
