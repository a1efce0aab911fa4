// Whatever opens an item lands on that item, on either target (target.mjs): recent items of
// the home page and hits of the global search open their document, workbook, deck or action;
// "Nouveau classeur" in the palette and the home page's "Blank" tile create and open a
// workbook; a quick capture made on an open document is anchored to it; the palette opens on
// the profile screen; an annotated PDF left for the profile is asked about first and is still
// there on the way back.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { ok, until } from "./calls.mjs";
import { closeTargets, shotsDir, startApp } from "./target.mjs";

const shots = shotsDir("module_targets");
after(closeTargets);

const shoot = async (page, name) => {
  await mkdir(shots, { recursive: true });
  await page.screenshot({ path: join(shots, `${name}.png`) });
};

const home = async (page) => {
  await page.getByTestId("nav-home").click();
  await page.getByTestId("module-home").waitFor();
};

/** Chooses the recent item titled `title` of `module` on the home page. */
async function openRecent(page, module, title) {
  await home(page);
  await page.getByTestId(`recent-${module}`).filter({ hasText: title }).click();
}

/** Searches `query` everywhere and chooses the hit titled `title` in the group of `module`. */
async function openHit(page, query, module, title) {
  await page.keyboard.press("Control+Shift+F");
  await page.getByLabel("Rechercher partout…").fill(query);
  await page.getByTestId(`search-group-${module}`).getByText(title, { exact: true }).click();
  await page.getByTestId("global-search").waitFor({ state: "detached" });
}

const documentTitle = (page) => page.getByLabel("Titre du document").inputValue();
const workbookTitle = (page) => page.evaluate(() => document.querySelector('[data-testid="tabrio-workbook"] h1')?.textContent ?? null);

describe("module targets", () => {
  it("opens the item that a recent line, a search hit, a create command or a tile names", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-targets-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      await ok(app, "cmd_auth_create_user", { email: "cible@example.com", displayName: "Cible", password: "correct horse battery" });
      const report = await ok(app, "cmd_scriva_create_document", { input: { title: "Rapport annuel", content_json: "", content_text: "Le rapport de l'année" } });
      await ok(app, "cmd_scriva_create_document", { input: { title: "Brouillon", content_json: "", content_text: "rien" } });
      const budget = await ok(app, "cmd_tabrio_create_spreadsheet", { input: { name: "Budget 2027" } });
      await ok(app, "cmd_tabrio_create_spreadsheet", { input: { name: "Inventaire" } });
      await ok(app, "cmd_plan_action_create_action", { input: { title: "Relancer le fournisseur", description: "Commande de papier" } });
      await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "home"));
      await page.reload();
      await page.getByTestId("module-home").waitFor();

      // A deck made from the palette and named, so that it is recent and can be found.
      await page.keyboard.press("Control+K");
      await page.getByLabel("Tapez une commande…").fill("Nouvelle présentation");
      await page.locator('[data-command-id="create.deckaro"]').click();
      await page.getByTestId("deck-editor").waitFor();
      await page.getByLabel("Nom de la présentation").fill("Cap 2027");
      await until(app, "cmd_deckaro_list_decks", {}, (decks) => decks.some((deck) => deck.name === "Cap 2027"));

      // Recent items of every kind open their item, not their module's list.
      await openRecent(page, "scriva", "Rapport annuel");
      await page.getByTestId("scriva-editor").waitFor();
      assert.equal(await documentTitle(page), "Rapport annuel");
      await openRecent(page, "tabrio", "Budget 2027");
      await page.getByTestId("tabrio-workbook").waitFor();
      assert.equal(await workbookTitle(page), "Budget 2027");
      await openRecent(page, "deckaro", "Cap 2027");
      await page.getByTestId("deck-editor").waitFor();
      assert.equal(await page.getByLabel("Nom de la présentation").inputValue(), "Cap 2027");

      // Search hits of every kind too, the workbooks, decks and actions included.
      await home(page);
      await openHit(page, "rapport", "scriva", "Rapport annuel");
      await page.getByTestId("scriva-editor").waitFor();
      assert.equal(await documentTitle(page), "Rapport annuel");
      await openHit(page, "budget", "tabrio", "Budget 2027");
      await page.getByTestId("tabrio-workbook").waitFor();
      assert.equal(await workbookTitle(page), "Budget 2027");
      await openHit(page, "fournisseur", "plan-action", "Relancer le fournisseur");
      await page.getByRole("dialog", { name: "Modifier l'action" }).waitFor();
      assert.equal(await page.getByLabel("Titre", { exact: true }).inputValue(), "Relancer le fournisseur");
      await page.getByRole("dialog", { name: "Modifier l'action" }).getByRole("button", { name: "Annuler", exact: true }).click();
      await page.getByRole("dialog", { name: "Modifier l'action" }).waitFor({ state: "detached" });
      await openHit(page, "cap 20", "deckaro", "Cap 2027");
      await page.getByTestId("deck-editor").waitFor();
      // A query that matches nothing says so.
      await page.keyboard.press("Control+Shift+F");
      await page.getByLabel("Rechercher partout…").fill("zzqx introuvable");
      await page.getByTestId("search-empty").waitFor();
      await page.keyboard.press("Escape");

      // "Nouveau classeur" and the "Blank" tile each create a workbook and open it.
      const workbooks = async () => (await ok(app, "cmd_tabrio_list_spreadsheets")).length;
      assert.equal(await workbooks(), 2);
      await page.keyboard.press("Control+K");
      await page.getByLabel("Tapez une commande…").fill("Nouveau classeur");
      await page.locator('[data-command-id="create.tabrio"]').click();
      await page.getByTestId("tabrio-workbook").waitFor();
      assert.equal(await workbooks(), 3);
      // The open workbook's palette entries: its versions, and the gallery over it.
      await page.keyboard.press("Control+K");
      await page.getByLabel("Tapez une commande…").fill("Versions du classeur");
      await page.locator('[data-command-id="tabrio.snapshots.toggle"]').click();
      await page.getByTestId("versions-panel").waitFor();
      await page.keyboard.press("Control+K");
      await page.getByLabel("Tapez une commande…").fill("depuis template");
      await page.locator('[data-command-id="tabrio.spreadsheet.new-from-template"]').click();
      await page.getByTestId("template-gallery").waitFor();
      await page.keyboard.press("Escape");
      await page.getByTestId("template-gallery").waitFor({ state: "detached" });
      await home(page);
      await page.getByTestId("start-tabrio-blank").click();
      await page.getByTestId("tabrio-workbook").waitFor();
      assert.equal(await workbooks(), 4);
      // The documents have no templates: their tile offers none.
      await home(page);
      assert.equal(await page.getByTestId("start-scriva-template").count(), 0);
      await page.getByTestId("start-tabrio-template").waitFor();

      // A quick capture on the open document is anchored to it.
      await openRecent(page, "scriva", "Rapport annuel");
      await page.getByTestId("scriva-editor").waitFor();
      await page.keyboard.press("Control+Shift+A");
      await page.getByRole("dialog", { name: "Capture rapide" }).waitFor();
      await page.getByRole("dialog", { name: "Capture rapide" }).getByText("Rapport annuel").waitFor();
      await page.getByLabel("Action", { exact: true }).fill("Relire la conclusion");
      await shoot(page, "capture-anchored");
      await page.getByRole("button", { name: "Créer", exact: true }).click();
      await page.getByRole("dialog", { name: "Capture rapide" }).waitFor({ state: "detached" });
      const actions = await until(app, "cmd_plan_action_list_actions", { request: { limit: 50 } }, (reply) => reply.actions.some((a) => a.title === "Relire la conclusion"));
      const captured = actions.actions.find((a) => a.title === "Relire la conclusion");
      const sources = await until(app, "cmd_plan_action_list_sources_for_action", { actionId: captured.id }, (list) => list.length > 0);
      assert.deepEqual(
        sources.map((s) => [s.source_type, s.source_id, s.source_label]),
        [["scriva_doc", report.id, "Rapport annuel"]],
      );
      assert.ok(budget.id);

      // A blank PDF with a comment: leaving for the profile asks first; staying keeps it, going
      // shows the profile in place, where Ctrl+K opens the palette; coming back finds the PDF.
      await page.keyboard.press("Control+K");
      await page.getByLabel("Tapez une commande…").fill("Nouveau PDF");
      await page.locator('[data-command-id="create.pdf"]').click();
      await page.getByTestId("pdf-editor").waitFor();
      await page.getByTestId("pdf-tool-comment").click();
      await page.evaluate(() => {
        const layer = document.querySelector('[data-testid="pdf-page"][data-page-number="1"] [data-testid="pdf-layer"]');
        const box = layer.getBoundingClientRect();
        const at = { clientX: box.left + 80, clientY: box.top + 80, bubbles: true, pointerId: 1, button: 0, isPrimary: true };
        layer.dispatchEvent(new PointerEvent("pointerdown", at));
        layer.dispatchEvent(new PointerEvent("pointerup", at));
      });
      await page.getByTestId("pdf-text-editor").fill("À signer");
      await page.getByTestId("pdf-tool-select").click();
      // The pages draw their additions once they are rendered.
      const oneComment = () => page.waitForFunction(() => document.querySelectorAll('[data-testid="pdf-page"] [data-addition]').length === 1);
      await oneComment();

      await page.getByTestId("profile-button").click();
      await page.getByTestId("leave-dialog").waitFor();
      await shoot(page, "leave-question");
      await page.getByRole("button", { name: "Rester ici" }).click();
      await page.getByTestId("leave-dialog").waitFor({ state: "detached" });
      await oneComment();

      await page.getByTestId("profile-button").click();
      await page.getByRole("button", { name: "Ouvrir le profil" }).click();
      await page.getByTestId("profile-page").waitFor();
      await page.keyboard.press("Control+K");
      await page.getByTestId("command-palette").waitFor();
      await page.keyboard.press("Escape");
      await page.getByTestId("command-palette").waitFor({ state: "detached" });
      await page.getByRole("button", { name: "Retour à l'application" }).click();
      await page.getByTestId("app-frame").waitFor();
      await page.getByTestId("pdf-editor").waitFor();
      await oneComment();
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
    }
  });
});
