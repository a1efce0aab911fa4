// The documents page, on either target (target.mjs): write a formatted text with an image,
// find it again after a reload, search, trash and restore, go back to a milestone, see a
// failed save shown and then written, and derive it for an audience. Photographs in light
// and dark into the target's artifacts.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { closeTargets, shotsDir, startApp } from "./target.mjs";

const shots = shotsDir("scriva");
const ACCOUNT = { email: "claire@example.com", displayName: "Claire", password: "correct horse battery" };
after(closeTargets);

const theme = (page) => page.evaluate(() => document.documentElement.getAttribute("data-theme"));

/** Photographs the page in the light and the dark theme, and leaves it light. */
async function photograph(page, name) {
  await mkdir(shots, { recursive: true });
  for (let i = 0; i < 3 && (await theme(page)) !== "light"; i++) await page.getByTestId("theme-cycle").first().click();
  await page.screenshot({ path: join(shots, `${name}-light.png`), fullPage: true });
  await page.getByTestId("theme-cycle").first().click();
  assert.equal(await theme(page), "dark");
  await page.screenshot({ path: join(shots, `${name}-dark.png`), fullPage: true });
  for (let i = 0; i < 2; i++) await page.getByTestId("theme-cycle").first().click();
  assert.equal(await theme(page), "light");
}

const saved = (page) => page.locator('[data-testid="save-status"][data-state="saved"]').waitFor();
// What the editor shows, less the empty style attribute a past selection leaves on an image.
const editorHtml = (page) => page.evaluate(() => document.querySelector('[data-testid="document-editor"]').innerHTML.replaceAll(' style=""', ""));

/** Waits until the stored document satisfies `accept`; resolves with it. */
async function storedWhen(app, id, accept) {
  for (let i = 0; i < 100; i++) {
    const { ok } = await app.invoke("cmd_scriva_get_document", { id });
    if (ok && accept(ok)) return ok;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error("the stored document never reached the expected state");
}

/** Draws a picture and inserts it through the page's own image input, as a file the user chose. */
const insertImage = (page) =>
  page.evaluate(async () => {
    const canvas = document.createElement("canvas");
    canvas.width = 240;
    canvas.height = 120;
    const context = canvas.getContext("2d");
    const gradient = context.createLinearGradient(0, 0, 240, 120);
    gradient.addColorStop(0, "#2f5bd3");
    gradient.addColorStop(1, "#d9a45b");
    context.fillStyle = gradient;
    context.fillRect(0, 0, 240, 120);
    const blob = await new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
    const files = new DataTransfer();
    files.items.add(new File([blob], "carre.png", { type: "image/png" }));
    const input = document.querySelector('[data-testid="image-file"]');
    input.files = files.files;
    input.dispatchEvent(new Event("change", { bubbles: true }));
  });

describe("documents page", () => {
  it("writes, reloads byte for byte, searches, trashes and restores, restores a milestone, survives a failed save, derives", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "scriva"));
      await page.reload();
      await page.getByTestId("scriva-list").waitFor();
      await page.getByText("Aucun document pour l'instant").waitFor();

      // Write: a title, plain and bold text, an image.
      await page.getByRole("button", { name: "Nouveau document" }).click();
      await page.getByTestId("scriva-editor").waitFor();
      await page.getByLabel("Titre du document").fill("Rapport annuel");
      const editor = page.getByTestId("document-editor");
      await editor.pressSequentially("Bilan ");
      await page.getByRole("button", { name: "Gras", exact: true }).click();
      await editor.pressSequentially("essentiel");
      await page.getByRole("button", { name: "Gras", exact: true }).click();
      await editor.pressSequentially(" du trimestre.");
      await insertImage(page);
      await page.locator('[data-testid="document-editor"] img[alt="carre.png"]').waitFor();
      await saved(page);
      const { ok: heads } = await app.invoke("cmd_scriva_list_document_heads", {});
      assert.equal(heads.length, 1);
      const id = heads[0].id;
      const stored = await storedWhen(app, id, (doc) => doc.content_json.includes("data:image/png"));
      assert.equal(stored.title, "Rapport annuel");
      assert.equal(stored.content_text, "Bilan essentiel du trimestre.");
      assert.match(stored.content_json, /"marks":\[\{"type":"strong"\}\],"text":"essentiel"|"text":"essentiel","marks":\[\{"type":"strong"\}\]/);
      await photograph(page, "editor");

      // Reload: the page opens the same document as it was written.
      const before = await editorHtml(page);
      await page.reload();
      await page.getByTestId("scriva-list").waitFor();
      await page.getByRole("button", { name: "Rapport annuel", exact: true }).click();
      await page.getByTestId("scriva-editor").waitFor();
      assert.equal(await editorHtml(page), before);
      assert.equal((await app.invoke("cmd_scriva_get_document", { id })).ok.content_json, stored.content_json);
      await page.getByRole("button", { name: "Retour aux documents" }).click();

      // Search.
      await page.getByRole("button", { name: "Nouveau document" }).click();
      await page.getByLabel("Titre du document").fill("Notes diverses");
      // Typed back in the text after the title: a block laid out with folded spaces still
      // takes plain spaces where the caret is.
      await editor.pressSequentially("Idées en vrac");
      await saved(page);
      const notes = (await app.invoke("cmd_scriva_list_document_heads", {})).ok.find((head) => head.title === "Notes diverses");
      assert.equal((await storedWhen(app, notes.id, (doc) => doc.content_text.endsWith("vrac"))).content_text, "Idées en vrac");
      await page.getByRole("button", { name: "Retour aux documents" }).click();
      const search = page.getByLabel("Rechercher dans les documents");
      await search.fill("ESSENTIEL");
      await page.getByText("Notes diverses").waitFor({ state: "detached" });
      assert.equal(await page.getByTestId("document-entry").count(), 1);
      await search.fill("introuvable");
      await page.getByText("Aucun document ne contient « introuvable »").waitFor();
      await search.fill("");
      await page.getByText("Notes diverses").waitFor();
      await photograph(page, "list");

      // Trash and restore.
      await page.getByRole("button", { name: "Mettre « Rapport annuel » à la corbeille" }).click();
      await page.getByRole("button", { name: "Rapport annuel", exact: true }).waitFor({ state: "detached" });
      await page.getByRole("tab", { name: "Corbeille" }).click();
      await page.getByRole("button", { name: "Restaurer « Rapport annuel »" }).click();
      await page.getByText("La corbeille est vide.").waitFor();
      await page.getByRole("tab", { name: "Documents" }).click();
      await page.getByRole("button", { name: "Rapport annuel", exact: true }).click();

      // A milestone, a change, and back to the milestone.
      await page.getByTestId("scriva-editor").waitFor();
      await page.getByRole("button", { name: "Versions (historique, jalons)" }).click();
      await page.getByLabel("Nom du jalon").fill("Première version");
      await page.getByRole("button", { name: "Créer un jalon" }).click();
      const milestone = page.getByTestId("version-row").filter({ hasText: "Première version" });
      await milestone.waitFor();
      await photograph(page, "versions");
      await editor.pressSequentially(" Ajout à retirer.");
      await saved(page);
      await storedWhen(app, id, (doc) => doc.content_text.includes("Ajout à retirer."));
      await milestone.getByRole("button", { name: "Restaurer", exact: true }).click();
      await page.getByText("Version restaurée.").waitFor();
      await page.getByText("Ajout à retirer.").waitFor({ state: "detached" });
      assert.equal((await app.invoke("cmd_scriva_get_document", { id })).ok.content_text, "Bilan essentiel du trimestre.");
      // The state before the restore was kept as an automatic version.
      await page.getByTestId("version-row").filter({ hasText: "Version automatique" }).waitFor();

      // A save that fails is shown, kept, and written once it can be.
      assert.ok((await app.invoke("cmd_auth_logout")).ok !== undefined);
      await editor.pressSequentially(" Suite écrite hors session.");
      await page.locator('[data-testid="save-status"][data-state="error"]').waitFor();
      await page.getByText("Non enregistré").waitFor();
      assert.ok((await app.invoke("cmd_auth_login", { email: ACCOUNT.email, password: ACCOUNT.password })).ok);
      await page.getByRole("button", { name: "Réessayer" }).click();
      await saved(page);
      const after = await storedWhen(app, id, (doc) => doc.content_text.includes("Suite écrite hors session."));
      assert.ok(after.content_text.includes("Bilan essentiel du trimestre."), after.content_text);

      // A separate document for another audience, listed with where it came from.
      await page.getByLabel("Public visé").fill("Comité");
      await page.getByRole("button", { name: "Créer la déclinaison" }).click();
      await page.getByText("Déclinaison créée").waitFor();
      assert.equal(await page.getByLabel("Titre du document").inputValue(), "Rapport annuel — Comité");
      await page.getByRole("button", { name: "Retour aux documents" }).click();
      await page.getByText("Déclinaison de « Rapport annuel » pour Comité").waitFor();
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
    }
  });

  it("writes struck text, a footnote, a page break and a table with a header row", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "scriva"));
      await page.reload();
      await page.getByRole("button", { name: "Nouveau document" }).click();
      await page.getByTestId("scriva-editor").waitFor();
      const editor = page.getByTestId("document-editor");
      await editor.pressSequentially("Un point ");
      await page.getByRole("button", { name: "Barré", exact: true }).click();
      await editor.pressSequentially("abandonné");
      await page.getByRole("button", { name: "Barré", exact: true }).click();
      // The note's text is asked for, then the note is called at the cursor, which stays in the text.
      await page.getByRole("button", { name: "Insérer une note de bas de page" }).click();
      await page.getByTestId("text-prompt").getByLabel("Insérer une note de bas de page").fill("Voir l'annexe.");
      await page.getByTestId("text-prompt").getByRole("button", { name: "Valider" }).click();
      await page.locator('[data-testid="document-editor"] sup.footnote').waitFor();
      await editor.pressSequentially(" suite");
      await page.getByRole("button", { name: "Insérer un saut de page" }).click();
      await page.getByRole("button", { name: "Insérer un tableau" }).click();
      await editor.pressSequentially("Mois");
      await page.keyboard.press("Tab");
      await editor.pressSequentially("Ventes");
      await page.getByRole("button", { name: "Ajouter une ligne" }).waitFor();
      await page.locator('[data-testid="document-editor"] th').filter({ hasText: "Ventes" }).waitFor();
      await saved(page);
      const { ok: heads } = await app.invoke("cmd_scriva_list_document_heads", {});
      const stored = await storedWhen(app, heads[0].id, (doc) => doc.content_json.includes("Ventes"));
      const doc = JSON.parse(stored.content_json);
      const first = doc.content[0].content;
      assert.deepEqual(
        first.map((n) => [n.type, n.text ?? n.content?.map((c) => c.text).join(""), n.marks?.map((m) => m.type)]),
        [
          ["text", "Un point ", undefined],
          ["text", "abandonné", ["strike"]],
          ["footnote", "Voir l'annexe.", undefined],
          ["text", " suite", undefined],
        ],
      );
      assert.deepEqual(doc.content.map((b) => b.type).slice(1, 3), ["page_break", "table"]);
      const table = doc.content[2];
      assert.equal(table.content.length, 3);
      assert.deepEqual(table.content[0].content.map((c) => [c.type, c.content[0].content?.[0]?.text ?? ""]), [
        ["table_header", "Mois"],
        ["table_header", "Ventes"],
        ["table_header", ""],
      ]);
      await photograph(page, "table-note-break");
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
    }
  });
});
