// The shell's second part on either target (target.mjs): the home page's panels, the command
// palette ranked by the user's habits, the global search over four modules, and an automation
// rule set off by a document created from the palette. Photographs in light and dark.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, realpath, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { photographer } from "./screens.mjs";
import { ok, until } from "./calls.mjs";
import { closeTargets, shotsDir, startApp } from "./target.mjs";

const photograph = photographer(shotsDir("shell2"));
const ACCOUNT = { email: "claire@example.com", displayName: "Claire", password: "correct horse battery" };
const HOUR = 3_600_000;
after(closeTargets);

/** The commands the palette lists, in their order. */
const paletteIds = (page) =>
  page.evaluate(() => [...document.querySelectorAll('[data-testid="command-palette"] [role="option"]')].map((option) => option.dataset.commandId));

const RULES = [
  {
    id: "r-doc",
    name: "Relire chaque nouveau document",
    enabled: true,
    trigger: "onScrivaDocumentCreated",
    conditions: [{ id: "c1", field: "document.title", op: "contains", value: "sans titre" }],
    actions: [{ id: "a1", type: "createAction", text: "Relire {{ document.title }}" }],
    createdAt: 0,
    runCount: 0,
    lastRunAt: null,
  },
  {
    id: "r-action",
    name: "Une action créée par une règle ne déclenche rien",
    enabled: true,
    trigger: "onActionCreated",
    conditions: [],
    actions: [{ id: "a2", type: "createNotellaNote", text: "Suivi de {{action.title}}" }],
    createdAt: 0,
    runCount: 0,
    lastRunAt: null,
  },
];

describe("shell, second part", () => {
  it("shows the home panels, ranks the palette by habit, searches four modules, fires a rule", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const tree = await realpath(await mkdtemp(join(tmpdir(), "varelix-tree-")));
    await writeFile(join(tree, "rapport-final.txt"), "texte");
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      await ok(app, "cmd_auth_create_user", ACCOUNT);
      const now = Date.now();
      await ok(app, "cmd_scriva_create_document", { input: { title: "Rapport annuel", content_json: "{}", content_text: "Le rapport de l'année" } });
      await ok(app, "cmd_notella_create_note", { input: { title: "Rapport de réunion", content_md: "notes", content_text: "Compte rendu du rapport" } });
      await ok(app, "cmd_tabrio_create_spreadsheet", { input: { name: "Budget" } });
      await ok(app, "cmd_kalora_create_event", { input: { title: "Revue du rapport", location: "Salle B", starts_at: now + 24 * HOUR, ends_at: now + 25 * HOUR } });
      await ok(app, "cmd_plan_action_create_action", { input: { title: "Payer la facture", due_date: now - 2 * HOUR } });
      await ok(app, "cmd_plan_action_create_action", { input: { title: "Préparer la revue", due_date: now + 48 * HOUR } });
      await ok(app, "cmd_plan_action_create_action", { input: { title: "Idée sans date" } });
      await ok(app, "cmd_foldane_scan_folder", { path: tree });
      await page.evaluate((rules) => {
        localStorage.setItem("varelix.lastRoute", "home");
        localStorage.setItem("varelix.cadenzo.rules", rules);
      }, JSON.stringify(RULES));
      await page.reload();

      // Home: the newest edits, the open actions overdue first, the tiles, the reminder.
      await page.getByTestId("module-home").waitFor();
      await page.getByTestId("home-recent").getByText("Budget").waitFor();
      // The panels load one by one and the page may draw the list again meanwhile.
      // Documents, notes, workbooks and events each give their newest.
      await page.waitForFunction(() => document.querySelectorAll('[data-testid="home-recent"] button').length === 4);
      await page.getByTestId("home-action").first().waitFor();
      const actionTitles = await page.evaluate(() => [...document.querySelectorAll('[data-testid="home-action"]')].map((row) => row.textContent));
      assert.deepEqual(actionTitles.map((text) => text.split(/\d/)[0].trim()), ["Payer la facture", "Préparer la revue", "Idée sans date"]);
      await page.getByTestId("home-apps").getByText("Organisation").waitFor();
      await page.getByTestId("home-backup-reminder").waitFor();
      await photograph(page, "home");
      await page.getByRole("button", { name: "Plus tard", exact: true }).click();
      await page.getByTestId("home-backup-reminder").waitFor({ state: "detached" });

      // Palette on the home page: modal, global commands only, equal scores in label order.
      await page.keyboard.press("Control+K");
      await page.locator('[data-testid="command-palette"][data-variant="modal"]').waitFor();
      await page.getByLabel("Tapez une commande…").fill("nouveau");
      await page.waitForFunction(() => document.querySelectorAll('[data-testid="command-palette"] [role="option"]').length > 3);
      assert.deepEqual((await paletteIds(page)).slice(0, 4), ["create.tabrio", "create.scriva", "create.pdf", "create.bi"]);
      await photograph(page, "palette", {
        open: async () => {
          await page.keyboard.press("Control+K");
          await page.getByLabel("Tapez une commande…").fill("nouveau");
        },
        close: () => page.keyboard.press("Escape"),
      });

      // The photographs leave the palette open on the same query. Choosing "Nouveau document" opens the documents page on a new document, which sets
      // off the rule; what the rule creates sets off nothing.
      await page.locator('[data-command-id="create.scriva"]').click();
      await page.getByTestId("scriva-editor").waitFor();
      const actions = await until(app, "cmd_plan_action_list_actions", { request: {} }, (reply) => reply.actions.some((a) => a.title.startsWith("Relire")));
      assert.deepEqual(actions.actions.filter((a) => a.title.startsWith("Relire")).map((a) => a.title), ["Relire Document sans titre"]);
      assert.deepEqual((await ok(app, "cmd_notella_list_notes", { filterDeleted: false })).map((note) => note.title), ["Rapport de réunion"]);
      const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("varelix.cadenzo.rules")));
      assert.deepEqual(stored.map((rule) => rule.runCount), [1, 0]);

      // Off the home page the palette is a panel; the command used once now ranks first.
      await page.keyboard.press("Control+K");
      await page.locator('[data-testid="command-palette"][data-variant="panel"]').waitFor();
      await page.getByLabel("Tapez une commande…").fill("nouveau");
      await page.waitForFunction(() => document.querySelectorAll('[data-testid="command-palette"] [role="option"]').length > 3);
      assert.deepEqual((await paletteIds(page)).slice(0, 3), ["create.scriva", "create.tabrio", "create.pdf"]);
      await page.keyboard.press("Escape");
      await page.locator('[data-testid="command-palette"]').waitFor({ state: "detached" });

      // Global search: a one-letter query only shows the hint; "rapport" finds four modules.
      await page.keyboard.press("Control+Shift+F");
      const search = page.getByLabel("Rechercher partout…");
      await search.fill("r");
      await page.getByText("Tapez au moins 2 caractères.").waitFor();
      await search.fill("rapport");
      for (const module of ["scriva", "notella", "kalora", "foldane"]) await page.getByTestId(`search-group-${module}`).waitFor();
      await page.getByTestId("search-group-kalora").getByText("Salle B").waitFor();
      await page.getByTestId("search-group-foldane").getByText("rapport-final.txt", { exact: true }).waitFor();
      await photograph(page, "global-search", {
        open: async () => {
          await page.keyboard.press("Control+Shift+F");
          await page.getByLabel("Rechercher partout…").fill("rapport");
          await page.getByTestId("search-group-foldane").waitFor();
        },
        close: () => page.keyboard.press("Escape"),
      });
      // The photographs leave the search open on the same query. Turning the notes chip off hides their group.
      await page.getByRole("button", { name: "Notes", exact: true }).click();
      await page.getByTestId("search-group-notella").waitFor({ state: "detached" });
      await page.getByTestId("search-group-kalora").getByText("Revue du rapport").click();
      await page.getByTestId("global-search").waitFor({ state: "detached" });
      await page.waitForFunction(() => localStorage.getItem("varelix.lastRoute") === "kalora");
    } finally {
      await app.stop();
    }
  });
});
