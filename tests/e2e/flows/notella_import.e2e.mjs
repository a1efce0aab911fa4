// A folder of Markdown files imported as notes, on either target (target.mjs): 50 files with
// front-matter aliases and wikilinks to one another (by title and by alias, forwards and
// backwards in the folder's order), half of them in a subfolder, become 50 notes with every
// alias added and every link resolved; the one file that is no Markdown is named in the
// notice of what was skipped.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { ok } from "./calls.mjs";
import { answerDialog, toast } from "./screens.mjs";
import { closeTargets, shotsDir, startApp } from "./target.mjs";

const shots = shotsDir("notella_import");
const COUNT = 50;
after(closeTargets);

const name = (i) => `Chapitre ${String(i).padStart(2, "0")}`;

/** File i: aliases "C<i>" and "Ch. <i>"; links to the next chapter by title and the previous one by alias. */
function chapter(i) {
  const next = i < COUNT ? `Suite : [[${name(i + 1)}]].` : "Fin.";
  const back = i > 1 ? ` Avant : [[C${i - 1}]].` : "";
  return `---\ntitle: ${name(i)}\naliases:\n  - C${i}\n  - "Ch. ${i}"\n---\n# ${name(i)}\n\n${next}${back}\n`;
}

describe("markdown folder import", () => {
  it("imports 50 files with every alias added and every wikilink resolved", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-md-import-"));
    const folder = await mkdtemp(join(tmpdir(), "varelix-e2e-md-folder-"));
    await mkdir(join(folder, "tome-2"));
    for (let i = 1; i <= COUNT; i++) await writeFile(join(folder, i > COUNT / 2 ? "tome-2" : "", `chapitre-${i}.md`), chapter(i));
    await writeFile(join(folder, "couverture.png"), "not an image");
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      await ok(app, "cmd_auth_create_user", { email: "import@example.com", displayName: "Import", password: "correct horse battery" });
      await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "notella"));
      await page.reload();
      await page.getByTestId("notella-list").waitFor();

      // The folder chosen in the system's dialog.
      await answerDialog(app, "open", folder);
      await page.getByRole("button", { name: "Importer un dossier Markdown…" }).click();
      await toast(page, "50 notes importées, 100 alias ajouté(s).").first().waitFor();
      await toast(page, "1 fichier ignoré").first().getByText("couverture.png : ce n'est pas un fichier Markdown (.md)").waitFor();
      await mkdir(shots, { recursive: true });
      await page.screenshot({ path: join(shots, "imported.png") });

      const notes = await ok(app, "cmd_notella_list_notes", { filterDeleted: false });
      assert.equal(notes.length, COUNT);
      const byTitle = new Map(notes.map((note) => [note.title, note]));
      for (let i = 1; i <= COUNT; i++) {
        const note = byTitle.get(name(i));
        assert.ok(note, `${name(i)} is a note`);
        const aliases = await ok(app, "cmd_notella_list_aliases_for_note", { noteId: note.id });
        assert.deepEqual(aliases.map((a) => a.alias).sort(), [`C${i}`, `Ch. ${i}`].sort(), `the aliases of ${name(i)}`);
        // Every link of the note leads to the note it names, whether by title or alias.
        const neighbours = await ok(app, "cmd_notella_list_neighbors", { noteId: note.id, maxDepth: 1 });
        const expected = [i < COUNT ? name(i + 1) : null, i > 1 ? name(i - 1) : null].filter(Boolean).sort();
        assert.deepEqual(neighbours.filter((n) => n.direction !== "incoming").map((n) => n.title).sort(), expected, `the links of ${name(i)}`);
      }
      // 49 links forwards by title and 49 backwards by alias, each resolved to its note.
      const links = await ok(app, "cmd_notella_list_all_links");
      const titleOf = new Map(notes.map((note) => [note.id, note.title]));
      const pairs = new Set(links.map((link) => `${titleOf.get(link.source_note_id)} > ${titleOf.get(link.target_note_id)}`));
      assert.equal(links.length, 2 * (COUNT - 1));
      for (let i = 1; i < COUNT; i++) assert.ok(pairs.has(`${name(i)} > ${name(i + 1)}`) && pairs.has(`${name(i + 1)} > ${name(i)}`), `${name(i)} and ${name(i + 1)}`);
      // And the page shows them: the backlinks of a chapter name both of its neighbours.
      await page.getByRole("button", { name: name(10), exact: true }).click();
      await page.getByTestId("backlink").filter({ hasText: name(9) }).waitFor();
      await page.getByTestId("backlink").filter({ hasText: name(11) }).waitFor();
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
      await rm(folder, { recursive: true, force: true });
    }
  });
});
