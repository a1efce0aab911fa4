// The linked notes page's main path on either target (target.mjs): capture a note with
// Ctrl+Shift+Q from an open document, find it with the global search, link it to a second
// note with [[…]] through the completion, see the backlink and the neighbourhood, tag it,
// alias it, pin it, bridge it to the document and follow the bridge, trash and restore it, and
// open notes from the collection's graph and the quick switcher. Screens are kept in the
// target's artifacts.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { closeTargets, shotsDir, startApp } from "./target.mjs";

const shots = shotsDir("notella");
after(closeTargets);

const toastText = (page, text) => page.locator("[data-sonner-toast]").filter({ hasText: text });
const shoot = async (page, name) => {
  await mkdir(shots, { recursive: true });
  await page.screenshot({ path: join(shots, `${name}.png`) });
};
const saved = (page) => page.locator('[data-testid="save-status"][data-state="saved"]').waitFor();
const titleIs = (page, title) => page.waitForFunction((t) => document.querySelector('[aria-label="Titre de la note"]')?.value === t, title);

/** Waits until `read` answers something `accept` takes; resolves with it. */
async function until(read, accept, what) {
  for (let i = 0; i < 100; i++) {
    const value = await read();
    if (accept(value)) return value;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`never reached: ${what}`);
}

describe("linked notes page", () => {
  it("captures, finds, links, tags, aliases, pins, bridges, trashes and restores a note", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-notella-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", { email: "notes@example.com", displayName: "Notes", password: "correct horse battery" })).ok);
      const document = await app.invoke("cmd_scriva_create_document", { input: { title: "Rapport annuel", content_json: "", content_text: null } });
      assert.ok(document.ok, JSON.stringify(document));
      const budget = await app.invoke("cmd_notella_create_note", { input: { title: "Budget 2027", content_md: "Les chiffres.", content_text: "Les chiffres." } });
      assert.ok(budget.ok, JSON.stringify(budget));
      await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "scriva"));
      await page.reload();
      await page.getByTestId("app-frame").waitFor();

      // Capture from the open document.
      await page.getByRole("button", { name: "Rapport annuel", exact: true }).click();
      await page.getByTestId("scriva-editor").waitFor();
      // The shortcut is not taken while the caret is in the text (Shift+letter types there).
      await page.evaluate(() => document.activeElement?.blur());
      await page.keyboard.press("Control+Shift+Q");
      const capture = page.getByTestId("note-capture-dialog");
      await capture.waitFor();
      await capture.getByLabel("Titre").fill("Idée du matin");
      await capture.getByLabel("Texte").fill("Relire le rapport trimestriel");
      await capture.getByRole("button", { name: "Enregistrer" }).click();
      await toastText(page, "Note « Idée du matin » enregistrée").waitFor();
      await capture.waitFor({ state: "detached" });
      const [idea] = (await app.invoke("cmd_notella_search_notes", { query: "trimestriel" })).ok;
      assert.equal(idea.title, "Idée du matin");

      // Open it from the global search.
      await page.keyboard.press("Control+Shift+F");
      const search = page.getByTestId("global-search");
      await search.waitFor();
      await search.getByLabel("Rechercher partout").fill("trimestriel");
      await search.getByRole("button", { name: "Idée du matin" }).click();
      await page.getByTestId("notella-editor").waitFor();
      await titleIs(page, "Idée du matin");

      // The list's search shows the hit with the matched word highlighted.
      await page.getByLabel("Rechercher dans les notes").fill("trimestriel");
      await page.locator("[data-testid=note-snippet] mark").filter({ hasText: "trimestriel" }).waitFor();
      await page.getByLabel("Rechercher dans les notes").fill("");
      await page.getByRole("button", { name: "Budget 2027", exact: true }).waitFor();

      // Link it to the second note through the [[ completion.
      const content = page.getByLabel("Contenu de la note");
      await page.evaluate(() => {
        const area = document.querySelector('[aria-label="Contenu de la note"]');
        area.focus();
        area.setSelectionRange(area.value.length, area.value.length);
      });
      await content.pressSequentially(" avec [[Bud");
      await page.getByTestId("wikilink-completion").getByRole("option", { name: "Budget 2027" }).waitFor();
      await page.keyboard.press("Enter");
      await page.getByTestId("wikilink-completion").waitFor({ state: "detached" });
      await saved(page);
      assert.equal(await content.inputValue(), "Relire le rapport trimestriel avec [[Budget 2027]]");
      const backlinks = await until(
        async () => (await app.invoke("cmd_notella_list_backlinks", { noteId: budget.ok.id })).ok,
        (list) => list.length === 1,
        "the backlink is stored",
      );
      assert.equal(backlinks[0].source_title, "Idée du matin");

      // Follow the link: the second note shows the backlink with its passage and the neighbourhood.
      await page.getByRole("button", { name: "Ouvrir « Budget 2027 »" }).click();
      await titleIs(page, "Budget 2027");
      await page.getByTestId("backlink").filter({ hasText: "Idée du matin" }).waitFor();
      await page.locator("[data-testid=backlink] mark").filter({ hasText: "[[Budget 2027]]" }).waitFor();
      const neighbourhood = page.getByTestId("neighbourhood-graph");
      await neighbourhood.getByRole("button", { name: "Idée du matin" }).waitFor();
      await shoot(page, "backlinks");
      await neighbourhood.getByRole("button", { name: "Idée du matin" }).click();
      await titleIs(page, "Idée du matin");
      await page.getByTestId("neighbourhood-graph").getByRole("button", { name: "Budget 2027" }).waitFor();

      // A tag and an alias.
      await page.getByLabel("Ajouter un tag").fill("projet");
      await page.keyboard.press("Enter");
      await page.getByTestId("note-tag").filter({ hasText: "projet" }).waitFor();
      await page.getByLabel("Ajouter un alias").fill("  IDM  ");
      await page.keyboard.press("Enter");
      await page.getByTestId("note-alias").filter({ hasText: "IDM" }).waitFor();
      assert.deepEqual((await app.invoke("cmd_notella_list_aliases_for_note", { noteId: idea.id })).ok.map((a) => a.alias), ["IDM"]);
      await page.getByRole("button", { name: "#projet" }).waitFor();

      // Pin it: it comes first in the list.
      await page.getByTestId("notella-editor").getByRole("button", { name: "Épingler « Idée du matin »", exact: true }).click();
      await page.getByTestId("notella-editor").getByRole("button", { name: "Désépingler « Idée du matin »", exact: true }).waitFor();
      await page.waitForFunction(() => document.querySelector("[data-testid=note-entry]")?.textContent.includes("Idée du matin"));
      await shoot(page, "note");

      // Bridge it to the document and follow the bridge.
      await page.getByRole("button", { name: "Lier à…" }).click();
      const bridging = page.getByTestId("bridge-dialog");
      await bridging.waitFor();
      await bridging.getByRole("option", { name: "Rapport annuel" }).click();
      await bridging.waitFor({ state: "detached" });
      await page.getByTestId("note-bridge").filter({ hasText: "Rapport annuel" }).waitFor();
      const bridges = (await app.invoke("cmd_notella_list_bridges_for_note", { noteId: idea.id })).ok;
      assert.deepEqual(
        bridges.map((b) => [b.artefact_kind, b.artefact_ref, b.label]),
        [["scriva_document", document.ok.id, "Rapport annuel"]],
      );
      await page.getByRole("button", { name: "Ouvrir « Rapport annuel » (Document)" }).click();
      await page.getByTestId("module-scriva").waitFor();

      // Back on the notes page: trash it and restore it.
      await page.getByTestId("nav-notella").click();
      await page.getByTestId("notella-list").waitFor();
      await page.getByRole("button", { name: "Mettre « Idée du matin » à la corbeille" }).click();
      await toastText(page, "« Idée du matin » est dans la corbeille").waitFor();
      await page.getByRole("button", { name: "Idée du matin", exact: true }).waitFor({ state: "detached" });
      await page.getByRole("tab", { name: "Corbeille" }).click();
      await page.getByRole("button", { name: "Restaurer « Idée du matin »" }).click();
      await toastText(page, "« Idée du matin » est restaurée").waitFor();
      await page.getByText("La corbeille est vide.").waitFor();
      await page.getByRole("tab", { name: "Notes", exact: true }).click();
      await page.getByRole("button", { name: "Idée du matin", exact: true }).click();
      await titleIs(page, "Idée du matin");
      await page.getByTestId("note-bridge").filter({ hasText: "Rapport annuel" }).waitFor();
      // The collection's graph, then the quick switcher, each opening a note.
      await page.getByRole("button", { name: "Graphe des notes" }).click();
      await page.getByTestId("collection-graph").getByRole("button", { name: "Budget 2027" }).click();
      await titleIs(page, "Budget 2027");
      await page.getByRole("button", { name: "Rechercher une note" }).click();
      const switcher = page.getByTestId("quick-switcher");
      await switcher.getByLabel("Aller à une note").fill("idée");
      await switcher.getByRole("option", { name: "Idée du matin" }).waitFor();
      await page.keyboard.press("Enter");
      await switcher.waitFor({ state: "detached" });
      await titleIs(page, "Idée du matin");
      const restored = (await app.invoke("cmd_notella_get_note", { id: idea.id })).ok;
      assert.equal(restored.deleted_at, null);
      assert.equal(restored.pinned, true);
      await shoot(page, "restored");
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
    }
  });
});
