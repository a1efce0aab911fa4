// The file explorer on either target (target.mjs), on a temporary tree: the first-launch
// question, browsing with folders first, a new folder, an inline rename, a folder colour and
// its menu's state, a search that leads back to a file, a move to the trash, an action
// badge, and the flat view with its column choice. Screenshots go to the target's artifacts.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, realpath, rm, stat, writeFile } from "node:fs/promises";
import { homedir, tmpdir } from "node:os";
import { join } from "node:path";
import { showExplorer } from "./screens.mjs";
import { TARGET, closeTargets, shotsDir, startApp } from "./target.mjs";

const shots = shotsDir("foldane");
const ACCOUNT = { email: "claire@example.com", displayName: "Claire", password: "correct horse battery" };
after(closeTargets);

// Only calls both targets offer: locators, clicks, keys and scripts run in the page.
const rowNames = (page) => page.evaluate(() => [...document.querySelectorAll('[data-testid="explorer-row"]')].map((row) => row.dataset.path.split("/").pop()));
const row = (page, name) => page.getByTestId("explorer-row").filter({ hasText: name });
const rowAttribute = (page, path, attribute) => page.evaluate(([p, a]) => document.querySelector(`[data-testid="explorer-row"][data-path="${p}"]`)?.getAttribute(a) ?? null, [path, attribute]);
/** A right-click or a double-click on the element the selector names. */
const fire = (page, selector, type) =>
  page.evaluate(([s, t]) => {
    const element = document.querySelector(s);
    const box = element.getBoundingClientRect();
    element.dispatchEvent(new MouseEvent(t, { bubbles: true, cancelable: true, clientX: box.left + 20, clientY: box.top + 10, button: t === "contextmenu" ? 2 : 0 }));
  }, [selector, type]);
const rowSelector = (path) => `[data-testid="explorer-row"][data-path="${path}"]`;
const exists = (path) => stat(path).then(() => true, () => false);

/** A one-page PDF whose page shows `text`, with a correct cross-reference table. */
function pdfWithText(text) {
  const stream = `BT /F1 18 Tf 72 720 Td (${text}) Tj ET`;
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
    `<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`,
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  ];
  let body = "%PDF-1.4\n";
  const offsets = objects.map((object, i) => {
    const at = body.length;
    body += `${i + 1} 0 obj\n${object}\nendobj\n`;
    return at;
  });
  const xref = body.length;
  body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n${offsets.map((o) => `${String(o).padStart(10, "0")} 00000 n \n`).join("")}`;
  return `${body}trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
}

async function waitFor(check, what) {
  for (let i = 0; i < 100; i++) {
    if (await check()) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`never happened: ${what}`);
}

/** Nothing of a folder is scanned or registered before the first-launch answer. */
function assertAnsweredBeforeListing(calls) {
  const answered = calls.indexOf("cmd_foldane_complete_first_launch");
  assert.ok(answered >= 0, "the first-launch answer sent");
  for (const indexing of ["cmd_foldane_scan_folder", "cmd_foldane_resolve_or_index_folder"]) {
    const first = calls.indexOf(indexing);
    assert.ok(first === -1 || first > answered, `${indexing} sent before the answer`);
  }
}

describe("file explorer page", () => {
  it("browses, creates, renames, colours, searches, trashes, shows badges and the flat view", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const tree = await realpath(await mkdtemp(join(tmpdir(), "varelix-tree-")));
    await mkdir(join(tree, "photos"));
    await writeFile(join(tree, "rapport.txt"), "rapport annuel");
    await writeFile(join(tree, "budget.pdf"), pdfWithText("Budget previsionnel 2027"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      await showExplorer(page, [tree]);

      // First launch: the question must be answered before anything else.
      await page.getByRole("dialog").getByText("Bienvenue dans FOLDANE").waitFor();
      await mkdir(shots, { recursive: true });
      await page.screenshot({ path: join(shots, "first-launch.png") });
      await page.getByRole("button", { name: "Continuer" }).click();
      await page.getByText("Indexation automatique activée.").waitFor();

      // A visit without a target starts in the home folder, named among the shortcuts, and
      // lists it only once the question is answered.
      await page.locator('[data-testid="foldane-shortcuts"] button[aria-current="page"]').filter({ hasText: "Dossier personnel" }).waitFor();
      await waitFor(async () => (await app.calls()).includes("cmd_foldane_scan_folder"), "the home folder scanned");
      assertAnsweredBeforeListing(await app.calls());

      // The first-launch choice can be changed in the preferences, and indexing turned back on.
      const preferences = async () => {
        await page.getByRole("button", { name: "Préférences de l'explorateur" }).click();
        const shown = page.getByRole("dialog").filter({ hasText: "Préférences de l'explorateur" });
        await shown.waitFor();
        return shown;
      };
      const indexingChecked = () =>
        page.evaluate(() => {
          const shown = [...document.querySelectorAll('[role="dialog"]')].find((dialog) => dialog.textContent.includes("Préférences de l'explorateur"));
          return shown.querySelector('[role="checkbox"]').getAttribute("aria-checked") === "true";
        });
      let dialog = await preferences();
      await dialog.getByText("Indexer automatiquement les dossiers ouverts ces 30 derniers jours").click();
      await dialog.getByRole("button", { name: "Enregistrer", exact: true }).click();
      await page.getByText("Indexation automatique désactivée.").waitFor();
      dialog = await preferences();
      assert.equal(await indexingChecked(), false);
      await dialog.getByText("Indexer automatiquement les dossiers ouverts ces 30 derniers jours").click();
      await dialog.getByRole("button", { name: "Enregistrer et indexer le dossier affiché" }).click();
      // The dialog closes once the choice is saved.
      await dialog.waitFor({ state: "detached" });
      dialog = await preferences();
      assert.equal(await indexingChecked(), true);
      await dialog.getByRole("button", { name: "Annuler" }).click();

      // Browse: folders first, then files by name.
      await page.locator(`button[title="${tree}"]`).click();
      await row(page, "rapport.txt").waitFor();
      assert.deepEqual(await rowNames(page), ["photos", "budget.pdf", "rapport.txt"]);
      await page.getByTestId("sort-name").click();
      assert.deepEqual(await rowNames(page), ["photos", "rapport.txt", "budget.pdf"]);
      await page.getByTestId("sort-name").click();

      // New folder: the name rule speaks as the user types, the back end creates it.
      await page.getByRole("button", { name: "Créer un nouveau dossier dans le dossier courant (Ctrl+Maj+N)" }).click();
      const field = page.getByLabel("Nom du dossier");
      await field.fill("a:b");
      await page.getByText("Caractère interdit : :").waitFor();
      assert.ok(await page.getByRole("button", { name: "Créer", exact: true }).isDisabled());
      await field.fill("Archives");
      await page.getByRole("button", { name: "Créer", exact: true }).click();
      await page.getByText("Dossier créé : Archives").waitFor();
      await row(page, "Archives").waitFor();
      assert.ok(await exists(join(tree, "Archives")));

      // Inline rename: the name before the extension is preselected.
      await row(page, "rapport.txt").click();
      await page.keyboard.press("F2");
      const editor = page.getByLabel("Nouveau nom");
      await editor.waitFor();
      assert.equal(await page.evaluate(() => ((input) => input.value.slice(input.selectionStart, input.selectionEnd))(document.activeElement)), "rapport");
      await editor.fill("compte-rendu.txt");
      await page.keyboard.press("Enter");
      await row(page, "compte-rendu.txt").waitFor();
      assert.ok(await exists(join(tree, "compte-rendu.txt")));
      assert.ok(!(await exists(join(tree, "rapport.txt"))));

      // Colour: the icon takes the shade, and the menu shows the folder's own state.
      const photos = rowSelector(join(tree, "photos"));
      await fire(page, photos, "contextmenu");
      await page.getByRole("menuitemcheckbox", { name: "Bleu" }).click();
      await page.waitForFunction((s) => document.querySelector(`${s} [data-tint]`)?.getAttribute("data-tint") === "#1d4ed8", photos);
      await fire(page, photos, "contextmenu");
      await page.locator('[role="menuitemcheckbox"][aria-checked="true"]').filter({ hasText: "Bleu" }).waitFor();
      // Opening the folder registered it inheriting; the menu says so and can switch it off.
      await page.locator('[role="menuitemcheckbox"][aria-checked="true"]').filter({ hasText: "Hériter du parent" }).waitFor();
      await page.getByRole("menuitem", { name: "Appliquer aux sous-dossiers" }).waitFor();
      await page.screenshot({ path: join(shots, "folder-menu.png") });
      await page.getByRole("menuitemcheckbox", { name: "Hériter du parent" }).click();
      await waitFor(async () => (await app.invoke("cmd_foldane_folder_color_state", { folderCanonicalPath: join(tree, "photos") })).ok?.inherit === false, "inheritance off");
      assert.equal((await app.invoke("cmd_foldane_folder_color_state", { folderCanonicalPath: join(tree, "photos") })).ok.color_name, "blue");

      // A file linked to a new action from its menu shows the action as a badge on its row.
      await fire(page, rowSelector(join(tree, "budget.pdf")), "contextmenu");
      await page.getByRole("menuitem", { name: "Lier à une action" }).click();
      const actionPicker = page.getByTestId("link-to-action");
      await actionPicker.getByLabel("Rechercher une action").fill("Relire le budget");
      await actionPicker.getByRole("option", { name: "Créer « Relire le budget » et lier" }).click();
      await page.getByText("Action liée").waitFor();
      await row(page, "budget.pdf").locator('[title="1 action liée"]').waitFor();
      const fileId = (await app.invoke("cmd_foldane_resolve_file_id", { canonicalPath: join(tree, "budget.pdf") })).ok;
      const linked = (await app.invoke("cmd_plan_action_list_actions_by_source", { sourceType: "foldane_file", sourceId: fileId })).ok;
      assert.deepEqual(linked.map((a) => a.title), ["Relire le budget"]);

      // A folder linked to an existing note: the bridge names the folder's index id.
      const note = (await app.invoke("cmd_notella_create_note", { input: { title: "Souvenirs de vacances", content_md: "" } })).ok;
      await fire(page, photos, "contextmenu");
      await page.getByRole("menuitem", { name: "Lier à une note Notella" }).click();
      const notePicker = page.getByTestId("link-to-note");
      await notePicker.getByLabel("Rechercher une note").fill("souvenirs");
      await page.screenshot({ path: join(shots, "link-to-note.png") });
      await notePicker.getByRole("option", { name: "Souvenirs de vacances" }).click();
      await page.getByText("Note liée").waitFor();
      const folderId = (await app.invoke("cmd_foldane_resolve_folder_id", { canonicalPath: join(tree, "photos") })).ok;
      const bridges = (await app.invoke("cmd_notella_list_bridges_for_note", { noteId: note.id })).ok;
      assert.deepEqual(bridges.map((b) => [b.artefact_kind, b.artefact_ref, b.label]), [["foldane_folder", folderId, "photos"]]);

      // The text of a PDF, extracted by the back end.
      await fire(page, rowSelector(join(tree, "budget.pdf")), "contextmenu");
      await page.getByRole("menuitem", { name: "Aperçu du texte" }).click();
      await page.getByTestId("pdf-text").getByText("Budget previsionnel 2027").waitFor();
      await page.getByRole("dialog").getByText("Texte du PDF · budget.pdf").waitFor();
      await page.screenshot({ path: join(shots, "pdf-text.png") });
      await page.getByRole("dialog").getByRole("button", { name: "Fermer" }).click();

      // Search: a double-click on a file hit opens its folder with the file selected.
      await row(page, "Archives").waitFor();
      await fire(page, rowSelector(join(tree, "Archives")), "dblclick");
      await page.getByText("Dossier vide.").waitFor();
      await page.getByRole("button", { name: "Récents", exact: true }).click();
      await page.locator("aside").getByText(join(tree, "Archives"), { exact: true }).waitFor();
      await page.getByRole("button", { name: "Récents", exact: true }).click();
      await page.getByLabel("Rechercher dans les fichiers indexés").fill("budget");
      await page.getByTestId("search-hit").first().waitFor();
      await page.getByText('1 résultat pour "budget"').waitFor();
      await page.screenshot({ path: join(shots, "search.png") });
      await fire(page, '[data-testid="search-hit"]', "dblclick");
      await waitFor(async () => (await rowAttribute(page, join(tree, "budget.pdf"), "aria-selected")) === "true", "the hit selected in its folder");

      // Trash: Delete moves the selected file away at once.
      await row(page, "compte-rendu.txt").click();
      await page.keyboard.press("Delete");
      await page.getByText("Fichier envoyé à la Corbeille : compte-rendu.txt").waitFor();
      await waitFor(async () => (await row(page, "compte-rendu.txt").count()) === 0, "the trashed row gone");
      assert.ok(!(await exists(join(tree, "compte-rendu.txt"))));
      await page.screenshot({ path: join(shots, "listing.png") });

      // Flat view: documents by default, the five columns, then "Taille" removed and saved.
      await page.getByRole("button", { name: "Plate" }).click();
      const budgetRow = page.getByTestId("flat-table").getByTestId("flat-row").filter({ hasText: "budget.pdf" });
      await budgetRow.waitFor();
      const headers = () => page.evaluate(() => [...document.querySelectorAll('[data-testid="flat-table"] th')].map((th) => th.textContent));
      assert.deepEqual(await headers(), ["Nom", "Chemin", "Modifié", "Taille", "Type"]);
      await budgetRow.locator('[title="1 action liée"]').waitFor();
      await page.screenshot({ path: join(shots, "flat-view.png") });
      await page.getByRole("button", { name: "Paramètres d'affichage de la vue plate" }).click();
      await page.getByRole("dialog").getByText("Taille", { exact: true }).click();
      await page.getByRole("button", { name: "Enregistrer" }).click();
      await page.getByText("Paramètres d'affichage enregistrés.").waitFor();
      assert.deepEqual(await headers(), ["Nom", "Chemin", "Modifié", "Type"]);
      assert.deepEqual((await app.invoke("cmd_foldane_get_flat_view_columns")).ok, ["name", "path", "modified", "type"]);

      // A parent path segment leads back into the tree view.
      await budgetRow.locator(`button[title="Ouvrir ${tree}"]`).click();
      await row(page, "budget.pdf").waitFor();

      // The palette's numbered disk choice: a wrong number is refused, "1" opens the first disk.
      const choose = async (answer) => {
        await page.keyboard.press("Control+K");
        await page.getByLabel("Tapez une commande…").fill("Choisir un disque");
        await page.locator('[data-command-id="foldane.disks.select"]').click();
        const prompt = page.getByTestId("text-prompt");
        await prompt.getByText("Choisir un disque (numéro 1-").waitFor();
        await prompt.getByRole("textbox").fill(answer);
        await prompt.getByRole("button", { name: "Valider" }).click();
      };
      await choose("9");
      await page.getByText("Numéro de disque invalide.").waitFor();
      await choose("1");
      await page.waitForFunction((t) => !document.querySelector(`[data-testid="explorer-row"][data-path^="${t}/"]`), tree);
    } finally {
      await app.stop();
      await rm(tree, { recursive: true, force: true });
      await rm(dataHome, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
    }
  });

  it("indexes nothing of the home folder when the first-launch answer is no", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const home = await realpath(homedir());
    const name = `carnet-${process.pid}-${Date.now()}.txt`;
    await writeFile(join(home, name), "liste de courses");
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      await showExplorer(page, []);
      const question = page.getByRole("dialog").filter({ hasText: "Bienvenue dans FOLDANE" });
      await question.waitFor();
      await question.getByText("Indexer automatiquement les dossiers ouverts ces 30 derniers jours").click();
      await question.getByRole("button", { name: "Continuer" }).click();
      await page.getByText("Indexation automatique désactivée.").waitFor();

      // The home folder is listed, and its folder row kept out of the index too.
      await page.locator(rowSelector(join(home, name))).waitFor();
      await page.getByRole("button", { name: "Préférences de l'explorateur" }).waitFor();
      assertAnsweredBeforeListing(await app.calls());
      assert.deepEqual((await app.invoke("cmd_foldane_search", { query: name.slice(0, -4), scope: { kind: "all_disks" }, limit: null })).ok, []);
      assert.equal((await app.invoke("cmd_foldane_resolve_folder_id", { canonicalPath: home })).ok, null);

      // The preferences show the stored choice, even to a web view that never made it.
      await page.evaluate(() => localStorage.clear());
      await showExplorer(page, []);
      await page.getByRole("button", { name: "Préférences de l'explorateur" }).click();
      const preferences = page.getByRole("dialog").filter({ hasText: "Préférences de l'explorateur" });
      await preferences.locator('[role="checkbox"][aria-checked="false"]:not([disabled])').waitFor();
      await preferences.getByRole("button", { name: "Annuler" }).click();
      assert.equal((await app.invoke("cmd_foldane_resolve_folder_id", { canonicalPath: home })).ok, null);
    } finally {
      await app.stop();
      await rm(join(home, name), { force: true });
      await rm(dataHome, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
    }
  });

  it("keeps the file menu of the last row inside an 800 px window, every entry reachable by mouse and keyboard", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const tree = await realpath(await mkdtemp(join(tmpdir(), "varelix-tree-")));
    for (let i = 1; i <= 30; i++) await writeFile(join(tree, `note-${String(i).padStart(2, "0")}.txt`), "");
    const last = join(tree, "zz-dernier.pdf");
    await writeFile(last, pdfWithText("Dernier rapport"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      if (TARGET === "harness") await page.setViewportSize({ width: 1200, height: 800 });
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      assert.equal((await app.invoke("cmd_foldane_complete_first_launch", { lruAutoIndexing: true })).err, undefined);
      await showExplorer(page, [tree]);
      await page.locator(`button[title="${tree}"]`).click();
      // The listing draws only the rows in view: scrolled to its end, the last row is drawn.
      await row(page, "note-01.txt").waitFor();
      await page.evaluate(() => {
        let box = document.querySelector('[data-testid="explorer-row"]');
        while (box && box.scrollHeight <= box.clientHeight) box = box.parentElement;
        box.scrollTop = box.scrollHeight;
      });
      await page.locator(rowSelector(last)).waitFor();
      const height = await page.evaluate(() => window.innerHeight);
      assert.ok(height <= 900, `a window of at most 900 px: ${height}`);

      const menuEntries = (menu) =>
        page.evaluate((menu) => {
          const inside = (r) => r.left >= 0 && r.top >= 0 && r.right <= window.innerWidth && r.bottom <= window.innerHeight;
          const root = document.querySelector(menu);
          return [...root.querySelectorAll('[role^="menuitem"]')].filter((e) => e.closest('[role="menu"]') === root).map((e) => ({ name: e.querySelector("span").textContent, inside: inside(e.getBoundingClientRect()) }));
        }, menu);
      const focused = () => page.evaluate(() => document.activeElement.closest('[role="menu"]') && document.activeElement.querySelector("span")?.textContent);
      const openMenu = async () => {
        await fire(page, rowSelector(last), "contextmenu");
        await page.waitForFunction(() => document.activeElement?.getAttribute("role") === "menuitem");
      };
      const MAIN = "[data-explorer-menu] > [role=menu]", COLOURS = "[data-submenu]";
      const entries = ["Ouvrir", "Renommer", "Supprimer", "Supprimer définitivement…", "Couleur", "Lier à une action", "Lier à une note Notella", "Aperçu du texte"];

      // Opened on the last row, low in the window, all of the menu is in view, the colours in their own menu.
      await openMenu();
      assert.ok((await page.evaluate((s) => document.querySelector(s).getBoundingClientRect().top, rowSelector(last))) > height / 2, "the last row is in the window's lower half");
      const shown = await menuEntries(MAIN);
      assert.deepEqual(shown.map((e) => e.name), entries);
      assert.deepEqual(shown.filter((e) => !e.inside), []);
      await mkdir(shots, { recursive: true });
      await page.screenshot({ path: join(shots, "last-row-menu.png") });

      // The keyboard walks every entry, round to the first again.
      const walked = [await focused()];
      for (let i = 0; i < entries.length; i++) {
        await page.keyboard.press("ArrowDown");
        walked.push(await focused());
      }
      assert.deepEqual(walked, [...entries, entries[0]]);

      // Right on "Couleur" opens the colours beside it, inside the window; Enter chooses one.
      for (let i = 0; i < 4; i++) await page.keyboard.press("ArrowDown");
      assert.equal(await focused(), "Couleur");
      await page.keyboard.press("ArrowRight");
      await page.waitForFunction(() => document.activeElement.closest("[data-submenu]") !== null);
      const colours = await menuEntries(COLOURS);
      assert.equal(colours[0].name, "Aucune");
      assert.ok(colours.length > 2 && colours.every((e) => e.inside), JSON.stringify(colours));
      await page.keyboard.press("ArrowLeft");
      assert.equal(await focused(), "Couleur");
      await page.keyboard.press("ArrowRight");
      await page.keyboard.press("ArrowDown");
      const colour = await focused();
      await page.keyboard.press("Enter");
      await page.locator("[data-explorer-menu]").waitFor({ state: "detached" });
      await waitFor(async () => (await page.evaluate((p) => JSON.parse(localStorage.getItem("varelix.foldane.fileColors") ?? "{}")[p] ?? null, last)) !== null, `the colour ${colour} stored`);

      // The last entries by keyboard (End, Up) and by mouse.
      await openMenu();
      await page.keyboard.press("End");
      await page.keyboard.press("ArrowUp");
      assert.equal(await focused(), "Lier à une note Notella");
      await page.keyboard.press("Enter");
      await page.getByTestId("link-to-note").waitFor();
      await page.keyboard.press("Escape");
      await page.getByTestId("link-to-note").waitFor({ state: "detached" });
      await openMenu();
      await page.getByRole("menuitem", { name: "Aperçu du texte" }).click();
      await page.getByTestId("pdf-text").getByText("Dernier rapport").waitFor();
      await page.getByRole("dialog").getByRole("button", { name: "Fermer" }).click();
    } finally {
      await app.stop();
      await rm(tree, { recursive: true, force: true });
      await rm(dataHome, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
    }
  });

  it("shows a new user's flat view as empty rather than failing", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      assert.equal((await app.invoke("cmd_foldane_complete_first_launch", { lruAutoIndexing: true })).err, undefined);
      // The page starts in the last folder shown: an empty one, so nothing gets indexed.
      const empty = await realpath(await mkdtemp(join(tmpdir(), "varelix-empty-")));
      await page.evaluate((folder) => {
        localStorage.setItem("varelix.lastRoute", "foldane");
        localStorage.setItem("varelix.foldane.lastFolder", JSON.stringify(folder));
      }, empty);
      await page.reload();
      await page.getByRole("button", { name: "Plate" }).click();
      await page.getByText("Aucun fichier indexé sur ce disque pour l'instant.").waitFor();
      assert.equal(await page.getByRole("alert").count(), 0);
      await page.getByRole("group", { name: "Filtrer par catégorie" }).getByRole("button", { name: "Documents" }).waitFor();
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
    }
  });
});
