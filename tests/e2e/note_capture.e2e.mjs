// The quick note capture in a real browser against the real back end: Ctrl+Shift+Q opens it,
// a saved note is in the encrypted database at once, and a refusal is shown with the
// typing kept.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, startHarness } from "./harness.mjs";

describe("quick note capture", () => {
  let harness;
  let browser;

  before(async () => {
    harness = await startHarness();
    browser = await launchBrowser({ locale: "fr-FR" });
  });

  after(async () => {
    await browser?.close();
    await harness?.stop();
  });

  it("saves a note from Ctrl+Shift+Q and shows a refused one's reason", async () => {
    const created = await harness.invoke("cmd_auth_create_user", {
      email: "notes@example.com",
      displayName: "Notes",
      password: "correct horse battery",
    });
    assert.ok(created.body.ok, JSON.stringify(created.body));
    const page = await browser.context.newPage();
    await page.goto(`${harness.url}/?token=${harness.token}`);
    await page.getByTestId("app-frame").waitFor();

    await page.keyboard.press("Control+Shift+Q");
    const dialog = page.getByTestId("note-capture-dialog");
    await dialog.waitFor();
    await dialog.getByLabel("Titre").fill("Idée du matin");
    await dialog.getByLabel("Texte").fill("Relire le rapport trimestriel avec [[Alice]]");
    await dialog.getByRole("button", { name: "Enregistrer" }).click();
    await page.locator("[data-sonner-toast]").filter({ hasText: "Note « Idée du matin » enregistrée" }).waitFor();
    await dialog.waitFor({ state: "detached" });
    const found = await harness.invoke("cmd_notella_search_notes", { query: "trimestriel" });
    assert.deepEqual(
      found.body.ok.map((hit) => hit.title),
      ["Idée du matin"],
    );

    await page.keyboard.press("Control+Shift+Q");
    await dialog.waitFor();
    await dialog.getByLabel("Texte").fill("sans titre");
    await dialog.getByRole("button", { name: "Enregistrer" }).click();
    await page.locator("[data-sonner-toast]").filter({ hasText: "title must not be empty" }).waitFor();
    assert.equal(await dialog.getByLabel("Texte").inputValue(), "sans titre");
    const notes = await harness.invoke("cmd_notella_list_notes", {});
    assert.equal(notes.body.ok.length, 1);
  });
});
