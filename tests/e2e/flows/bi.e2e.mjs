// The dashboards page's main path on either target (target.mjs): make the sample data set and
// find its ready dashboard drawn; build a dashboard with a number tile, a bar chart and a table
// over the sample sales, export a result as CSV, reload and find it drawn again; add a CSV chosen
// from disk; and see the sandbox's refusal of a file that was never granted. Screens are kept in
// the target's artifacts.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, readFile, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { answerDialog } from "./screens.mjs";
import { closeTargets, shotsDir, startApp } from "./target.mjs";

const shots = shotsDir("bi");

after(closeTargets);

const shoot = async (page, name) => {
  await mkdir(shots, { recursive: true });
  await page.screenshot({ path: join(shots, `${name}.png`) });
};

/** Waits until `count` tiles are on the grid and none is still computing or failed. */
const tilesDrawn = (page, count) =>
  page.waitForFunction((n) => {
    const tiles = [...document.querySelectorAll('[data-testid="bi-tile"]')];
    return tiles.length === n && tiles.every((tile) => !tile.textContent.includes("Calcul en cours") && !tile.querySelector('[data-testid="bi-failure"]'));
  }, count);

const digits = (text) => text.replace(/\D/g, "");

/** What the grid shows of each tile: its view, and its number, its bars or its table rows. */
const drawnTiles = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('[data-testid="bi-tile"]')].map((tile) => ({
      view: tile.dataset.view,
      number: tile.querySelector('[data-testid="bi-number"] span')?.textContent ?? null,
      bars: tile.querySelectorAll('[data-testid="bi-chart"] svg rect').length,
      paths: tile.querySelectorAll('[data-testid="bi-chart"] svg path').length,
      rows: tile.querySelectorAll('[data-testid="bi-tile-table"] [role="row"]').length,
    })),
  );

/** Writes a query in the editor, runs it with Ctrl+Enter and saves it as a tile of `view`. */
async function addTile(page, { sql, view, title }) {
  await page.getByTestId("bi-new-query").click();
  await page.getByTestId("bi-sql").fill(sql);
  await page.getByTestId("bi-sql").click();
  await page.keyboard.press("Control+Enter");
  await page.getByTestId("bi-row-note").waitFor();
  await page.getByRole("radio", { name: view, exact: true }).click();
  await page.getByLabel("Titre", { exact: true }).fill(title);
  await page.getByTestId("bi-save-tile").click();
  await page.waitForFunction(() => !document.querySelector('[data-testid="bi-query-panel"]'));
}

describe("dashboards page", () => {
  it("draws the sample dashboard, builds and keeps a dashboard, exports, adds a file and shows the sandbox's refusal", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-bi-"));
    const files = await mkdtemp(join(tmpdir(), "varelix-e2e-bi-files-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      const created = await app.invoke("cmd_auth_create_user", { email: "bi@example.com", displayName: "Analyse", password: "correct horse battery" });
      assert.ok(created.ok, JSON.stringify(created));
      await page.reload();
      await page.getByTestId("app-frame").waitFor();
      await page.getByTestId("nav-bi").click();
      await page.getByTestId("bi-list-empty").waitFor();

      // The sample data set, one click away, opens its ready dashboard drawn.
      await page.getByTestId("bi-sample").click();
      await page.getByTestId("bi-dashboard").waitFor();
      await tilesDrawn(page, 6);
      const sample = await drawnTiles(page);
      assert.deepEqual(
        sample.map((tile) => tile.view),
        ["number", "number", "bar", "line", "pie", "table"],
      );
      assert.equal(digits(sample[1].number), "200000", "one receipt in three lines");
      assert.equal(sample[2].bars, 8, "one bar per category");
      assert.ok(sample[4].paths >= 3, "one slice per channel");
      assert.ok(sample[5].rows > 10, "the best products are listed");
      await shoot(page, "sample-dashboard");
      const [sampleDashboard] = (await app.invoke("cmd_bi_list_dashboards")).ok;
      const salesCsv = JSON.parse(sampleDashboard.definition_json).sources.find((s) => s.name === "ventes").path;

      // A dashboard of one's own over the sample sales, chosen in the open dialog.
      await page.getByRole("button", { name: "Retour à la liste" }).click();
      await page.getByTestId("bi-new").click();
      await page.getByTestId("bi-no-tiles").waitFor();
      await answerDialog(app, "open", salesCsv);
      await page.getByTestId("bi-add-file").click();
      await page.waitForFunction(() => /600\s000 lignes, 9 colonnes/.test(document.querySelector('[data-source="ventes"] [data-testid="bi-source-rows"]')?.textContent ?? ""));
      await addTile(page, { sql: "SELECT count(*) AS lignes FROM ventes", view: "Nombre", title: "Lignes de vente" });
      // The bar chart's query, its source's name completed with Tab.
      await page.getByTestId("bi-new-query").click();
      const sql = page.getByTestId("bi-sql");
      await sql.fill("SELECT magasin, round(sum(montant)) AS total FROM ven");
      await page.getByTestId("bi-completions").getByText("ventes").waitFor();
      await shoot(page, "completion");
      await page.keyboard.press("Tab");
      await sql.pressSequentially(" GROUP BY magasin ORDER BY magasin");
      assert.equal(await sql.inputValue(), "SELECT magasin, round(sum(montant)) AS total FROM ventes GROUP BY magasin ORDER BY magasin");
      await page.keyboard.press("Control+Enter");
      await page.getByTestId("bi-row-note").filter({ hasText: "12 lignes" }).waitFor();
      await page.getByRole("radio", { name: "Barres", exact: true }).click();
      await page.getByTestId("bi-preview").locator("svg").waitFor();
      await page.getByLabel("Titre", { exact: true }).fill("Par magasin");
      await shoot(page, "editor");
      await page.getByTestId("bi-save-tile").click();

      // The table tile's query, exported as CSV through the save dialog first.
      await page.getByTestId("bi-new-query").click();
      await page.getByTestId("bi-sql").fill("SELECT ticket, sku, montant FROM ventes ORDER BY ticket, sku LIMIT 50");
      await page.getByTestId("bi-run").click();
      await page.getByTestId("bi-row-note").filter({ hasText: "50 lignes" }).waitFor();
      // The shell's save dialog grants the file it names; answered here, the flow grants it.
      const exported = join(files, "export.csv");
      await writeFile(exported, "");
      assert.ok("ok" in (await app.invoke("cmd_fs_grant", { path: exported })), "the file is granted to the page");
      await answerDialog(app, "save", exported);
      await page.getByTestId("bi-export").click();
      await page.locator("[data-sonner-toast]").filter({ hasText: "50 lignes exportées" }).first().waitFor();
      const csv = (await readFile(exported, "utf8")).trimEnd().split("\r\n");
      assert.equal(csv.length, 51);
      assert.equal(csv[0], "ticket,sku,montant");
      assert.match(csv[1], /^T0000001,P\d{4},\d/);
      await page.getByLabel("Titre", { exact: true }).fill("Premières lignes");
      await page.getByTestId("bi-save-tile").click();
      await tilesDrawn(page, 3);
      await page.getByTestId("bi-save-state").filter({ hasText: "Enregistré" }).waitFor();
      await shoot(page, "own-dashboard");

      // Reloaded, the dashboard is listed and opens drawn, each tile run again.
      await page.reload();
      await page.getByTestId("app-frame").waitFor();
      await page.getByTestId("bi-list").waitFor();
      await page.getByRole("button", { name: "Tableau de bord", exact: true }).click();
      await tilesDrawn(page, 3);
      const own = await drawnTiles(page);
      assert.deepEqual(
        own.map((tile) => tile.view),
        ["number", "bar", "table"],
      );
      assert.equal(digits(own[0].number), "600000");
      assert.equal(own[1].bars, 12, "one bar per store");
      assert.ok(own[2].rows > 10);
      await shoot(page, "reloaded");

      // A CSV of one's own disk, chosen in the dialog: granted and described.
      const towns = join(files, "Villes 2025.csv");
      await writeFile(towns, "ville,habitants\nLyon,522000\nNice,342000\n");
      await answerDialog(app, "open", towns);
      await page.getByTestId("bi-add-file").click();
      await page.waitForFunction(() => (document.querySelector('[data-source="villes_2025"] [data-testid="bi-source-rows"]')?.textContent ?? "") === "2 lignes, 2 colonnes");

      // A file never granted: the sandbox refuses it, and the page says so in its words.
      const secret = join(files, "secret.csv");
      await writeFile(secret, "a\n1\n");
      const refused = await app.invoke("cmd_bi_create_dashboard", {
        input: { name: "Non autorisé", definition_json: JSON.stringify({ version: 1, sources: [{ kind: "csv", name: "secret", path: secret }], tiles: [{ id: "t", title: "Secret", sql: "SELECT * FROM secret", view: "table", x: 0, y: 0, w: 12, h: 2 }] }) },
      });
      assert.ok(refused.ok, JSON.stringify(refused));
      await page.getByRole("button", { name: "Retour à la liste" }).click();
      await page.getByRole("button", { name: "Non autorisé", exact: true }).click();
      await page.getByTestId("bi-tile").getByText("fichier non autorisé : choisissez-le avec le sélecteur de fichiers").waitFor();
      await page.getByTestId("bi-sources").getByText("Fichier refusé par le moteur d'analyse").waitFor();
      await shoot(page, "refused");
    } finally {
      const exited = await app.stop();
      assert.equal(exited.code, 0, `exit ${JSON.stringify(exited)}`);
    }
  });
});
