// Backups through the screens: an account with rows in the modules is backed up from the
// profile page (by hand and automatically), then restored from the first-launch screen of
// an empty installation, where every row is found again. The native file dialogs are
// answered by the flow, so it runs against the harness in Chromium only.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, readdir, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { photographer } from "./screens.mjs";
import { TARGET, closeTargets, shotsDir, startApp } from "./target.mjs";

const photograph = photographer(shotsDir("backup_screens"));
const EMAIL = "alice@example.com";
const PASSWORD = "correct horse battery";

after(closeTargets);

const toastText = (page, text) => page.locator("[data-sonner-toast]").filter({ hasText: text });
/** Toasts float over the screen: photographs wait until they are gone. */
const toastsGone = (page) => page.waitForFunction(() => document.querySelectorAll("[data-sonner-toast]").length === 0);

/** Answers the page's next native dialogs of `kind` ("open" or "save") with `path`. */
const answerDialog = (page, kind, path) =>
  page.route(`**/invoke/${encodeURIComponent(`plugin:dialog|${kind}`)}`, (route) => route.fulfill({ json: { ok: path } }));

async function ok(app, name, args) {
  const answer = await app.invoke(name, args);
  assert.ok("ok" in answer, `${name}: ${JSON.stringify(answer)}`);
  return answer.ok;
}

/** What the modules hold, as the restored installation must show it again. */
async function moduleContents(app) {
  const documents = await ok(app, "cmd_scriva_list_documents", {});
  const notes = await ok(app, "cmd_notella_list_notes", {});
  const spreadsheets = await ok(app, "cmd_tabrio_list_spreadsheets", {});
  const lineage = await ok(app, "cmd_lineage_list", { kind: "scriva" });
  return { documents, notes, spreadsheets, lineage };
}

describe("backup screens", { skip: TARGET === "window" && "native dialogs cannot be answered in the program window" }, () => {
  it("backs up by hand and automatically, then restores onto an empty installation", async () => {
    const sourceHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const targetHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const outside = await mkdtemp(join(tmpdir(), "varelix-e2e-backups-"));
    const file = join(outside, "alice.varelix-backup");
    let app = await startApp(sourceHome);
    try {
      await ok(app, "cmd_auth_create_user", { email: EMAIL, displayName: "Alice", password: PASSWORD });
      const document = await ok(app, "cmd_scriva_create_document", { input: { title: "Plan", content_json: "{}" } });
      await ok(app, "cmd_lineage_record", { kind: "scriva", documentId: document.id, originId: "origin", audience: "Comité" });
      await ok(app, "cmd_notella_create_note", { input: { title: "Idées" } });
      await ok(app, "cmd_tabrio_create_spreadsheet", { input: { name: "Budget" } });
      const before = await moduleContents(app);

      let { page } = app;
      await page.reload();
      await page.getByTestId("app-frame").waitFor();
      await page.getByTestId("profile-button").click();
      await page.getByTestId("backup-section").waitFor();

      await answerDialog(page, "save", file);
      await page.getByTestId("backup-create").click();
      await toastText(page, "Sauvegarde écrite").waitFor();
      await toastText(page, file).waitFor();

      const automatic = join(outside, "auto");
      await mkdir(automatic);
      await answerDialog(page, "open", automatic);
      await page.getByTestId("auto-backup-switch").click();
      await toastText(page, "Sauvegarde automatique écrite.").waitFor();
      assert.equal(await page.getByTestId("auto-backup-switch").getAttribute("data-state"), "checked");
      assert.match(await page.getByTestId("auto-backup-status").innerText(), /Dernière sauvegarde automatique/);
      const written = await readdir(automatic);
      assert.equal(written.length, 1);
      assert.match(written[0], /^VARELIX-auto-\d{4}-\d{2}-\d{2}-\d{4}\.varelix-backup$/);
      await toastsGone(page);
      await photograph(page, "profile-backup");
      await app.stop();

      app = await startApp(targetHome);
      page = app.page;
      await page.getByTestId("onboarding").waitFor();
      await page.getByRole("button", { name: "Restaurer depuis une sauvegarde" }).click();
      await page.getByTestId("restore-panel").waitFor();
      await answerDialog(page, "open", file);
      await page.getByRole("button", { name: "Choisir le fichier de sauvegarde" }).click();
      await page.getByTestId("restore-file-info").waitFor();
      await page.getByLabel("Mot de passe ou phrase de la sauvegarde").fill("not the password");
      await page.getByRole("button", { name: "Restaurer", exact: true }).click();
      await toastText(page, "Mot de passe incorrect pour cette sauvegarde").waitFor();
      await page.getByLabel("Mot de passe ou phrase de la sauvegarde").fill(PASSWORD);
      await toastsGone(page);
      await photograph(page, "restore-ready");
      await page.getByRole("button", { name: "Restaurer", exact: true }).click();
      await page.getByTestId("app-frame").waitFor();
      await toastText(page, "Bienvenue, Alice").waitFor();
      await toastsGone(page);
      await photograph(page, "restored-frame");

      assert.deepEqual(await moduleContents(app), before);
    } finally {
      await app.stop();
      for (const folder of [sourceHome, targetHome, outside]) await rm(folder, { recursive: true, force: true });
    }
  });
});
