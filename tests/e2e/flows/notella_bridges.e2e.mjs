// The notes bridged to an artefact, seen from the artefact, on either target (target.mjs): a
// note bridged to a file, a document, a workbook and an event is listed where each of them is
// shown and opens on the notes page from there; a new note is bridged from a document.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { ok, until } from "./calls.mjs";
import { showExplorer, toast } from "./screens.mjs";
import { closeTargets, shotsDir, startApp } from "./target.mjs";

const shots = shotsDir("notella_bridges");
const NOTE = "Journal de bord";
after(closeTargets);

const titleIs = (page, title) => page.waitForFunction((t) => document.querySelector('[aria-label="Titre de la note"]')?.value === t, title);

/** Searches `query` everywhere and chooses the hit titled `title` in the group of `module`. */
async function openHit(page, query, module, title) {
  await page.keyboard.press("Control+Shift+F");
  await page.getByLabel("Rechercher partout…").fill(query);
  await page.getByTestId(`search-group-${module}`).getByText(title, { exact: true }).click();
  await page.getByTestId("global-search").waitFor({ state: "detached" });
}

/** From the linked notes shown inside `within`, opens the note titled `title` on the notes page. */
async function openLinkedNote(page, within, title, shot) {
  const button = page.getByTestId(within).getByTestId("linked-notes");
  await button.waitFor();
  await button.click();
  const list = page.getByTestId("linked-notes-list");
  await list.getByRole("button", { name: title }).waitFor();
  if (shot) {
    await mkdir(shots, { recursive: true });
    await page.screenshot({ path: join(shots, `${shot}.png`) });
  }
  await list.getByRole("button", { name: title }).click();
  await page.getByTestId("notella-editor").waitFor();
  await titleIs(page, title);
}

describe("notes bridged to artefacts", () => {
  it("are listed and opened from the file, the document, the workbook and the event they are bridged to", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-bridges-"));
    const tree = await mkdtemp(join(tmpdir(), "varelix-e2e-bridges-tree-"));
    await writeFile(join(tree, "plan.txt"), "le plan");
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      await ok(app, "cmd_auth_create_user", { email: "ponts@example.com", displayName: "Ponts", password: "correct horse battery" });
      const report = await ok(app, "cmd_scriva_create_document", { input: { title: "Rapport annuel", content_json: "", content_text: "Le rapport" } });
      const budget = await ok(app, "cmd_tabrio_create_spreadsheet", { input: { name: "Budget 2027" } });
      const start = Math.ceil(Date.now() / 3_600_000) * 3_600_000 + 86_400_000;
      const review = await ok(app, "cmd_kalora_create_event", { input: { title: "Revue trimestrielle", starts_at: start, ends_at: start + 3_600_000 } });
      const note = await ok(app, "cmd_notella_create_note", { input: { title: NOTE, content_md: "Ce qui s'est passé." } });
      const bridge = (artefact_kind, artefact_ref, label) => ok(app, "cmd_notella_create_bridge", { input: { note_id: note.id, artefact_kind, artefact_ref, label } });
      await bridge("scriva_document", report.id, report.title);
      await bridge("tabrio_spreadsheet", budget.id, budget.name);
      await bridge("kalora_event", review.id, review.title);

      // The file: indexed when its folder is shown, bridged by its index id, listed once selected.
      await showExplorer(page, [tree]);
      await page.getByRole("button", { name: "Continuer" }).click();
      await page.locator(`button[title="${tree}"]`).click();
      const planPath = join(tree, "plan.txt");
      const row = page.locator(`[data-testid="explorer-row"][data-path="${planPath}"]`);
      await row.waitFor();
      const fileId = await until(app, "cmd_foldane_resolve_file_id", { canonicalPath: planPath }, (id) => id !== null);
      await bridge("foldane_file", fileId, "plan.txt");
      await row.click();
      await openLinkedNote(page, "module-foldane", NOTE, "from-file");

      await openHit(page, "Rapport", "scriva", "Rapport annuel");
      await page.getByTestId("scriva-editor").waitFor();
      await openLinkedNote(page, "scriva-editor", NOTE, "from-document");

      await openHit(page, "Budget", "tabrio", "Budget 2027");
      await page.getByTestId("tabrio-workbook").waitFor();
      await openLinkedNote(page, "tabrio-workbook", NOTE, "from-workbook");

      await openHit(page, "trimestrielle", "kalora", "Revue trimestrielle");
      await page.getByTestId("kalora-event-dialog").waitFor();
      await openLinkedNote(page, "kalora-event-dialog", NOTE, "from-event");

      // A new note bridged from the document: the button counts two.
      await openHit(page, "Rapport", "scriva", "Rapport annuel");
      await page.getByTestId("scriva-editor").waitFor();
      const button = page.getByTestId("scriva-editor").getByTestId("linked-notes");
      await button.click();
      await page.getByTestId("linked-notes-list").getByRole("button", { name: "Lier une note…" }).click();
      const picker = page.getByTestId("link-to-note");
      await picker.getByLabel("Rechercher une note").fill("Compte rendu");
      await picker.getByRole("option", { name: "Créer « Compte rendu » et lier" }).click();
      await toast(page, "Note liée").first().waitFor();
      await page.getByTestId("scriva-editor").getByRole("button", { name: "2 notes liées" }).waitFor();
      const linked = await ok(app, "cmd_notella_list_notes_linking_artefact", { artefactKind: "scriva_document", artefactRef: report.id });
      assert.deepEqual(linked.map((l) => l.note_title), ["Compte rendu", NOTE]);
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
      await rm(tree, { recursive: true, force: true });
    }
  });
});
