// The start-up gate and the account screens, on either target (target.mjs): the front end
// against the real back end through the harness in Chromium, or the real program window.
// Each screen is photographed in the light and dark themes into the target's artifacts.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, mkdir, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { photographer, theme } from "./screens.mjs";
import { closeTargets, shotsDir, startApp } from "./target.mjs";

const photograph = photographer(shotsDir("account_screens"));
const IDENTIFIER = "app.varelix.desktop";

const EMAIL = "alice@example.com";
const PASSWORD = "correct horse battery";
const NAME = "Alice Martin";

after(closeTargets);

/** The visible lines of the page's main content, toasts aside. */
const visibleLines = (page) =>
  page.evaluate(() => {
    const main = document.querySelector("main")?.closest("[data-testid]") ?? document.body;
    return main.innerText
      .split("\n")
      .map((line) => line.trim())
      .filter((line) => line !== "");
  });

/**
 * Switches the language and checks that no line of text stayed as it was, names and paths
 * aside: lines containing one of `unchanged`, and lines equal to one of `exactly`.
 */
async function assertLanguageSwitchChangesEveryText(page, unchanged = [], exactly = []) {
  const before = await visibleLines(page);
  const language = await page.evaluate(() => localStorage.getItem("varelix-language"));
  await page.getByTestId("language-switch").first().click();
  await page.waitForFunction((previous) => localStorage.getItem("varelix-language") !== previous, language);
  await langFollows(page);
  const after = await visibleLines(page);
  const same = after.filter((line) => before.includes(line) && !unchanged.some((keep) => line.includes(keep)) && !exactly.includes(line));
  assert.deepEqual(same, [], "texts left untranslated");
  await page.getByTestId("language-switch").first().click();
  await page.waitForFunction((previous) => localStorage.getItem("varelix-language") === previous, language);
  await langFollows(page);
}

/** Waits until the page's lang names the interface language. */
const langFollows = (page) =>
  page.waitForFunction(() => document.documentElement.lang === localStorage.getItem("varelix-language"));

const toastText = (page, text) => page.locator("[data-sonner-toast]").filter({ hasText: text });

describe("account screens", () => {
  it("first launch, phrase shown once, frame; after a restart login, wrong password, login", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    let app = await startApp(dataHome);
    try {
      const { page } = app;
      await page.getByTestId("onboarding").waitFor();
      assert.equal(await page.evaluate(() => localStorage.getItem("varelix-language")), "fr");

      const themes = [await theme(page)];
      for (let i = 0; i < 3; i++) {
        await page.getByTestId("theme-cycle").click();
        themes.push(await theme(page));
      }
      assert.deepEqual(themes, ["light", "dark", "night", "light"]);
      assert.equal(await page.evaluate(() => localStorage.getItem("varelix-theme")), "light");

      await assertLanguageSwitchChangesEveryText(page, ["VARELIX"]);
      await photograph(page, "onboarding");

      await page.getByRole("button", { name: "Restaurer depuis une sauvegarde" }).click();
      await page.getByTestId("restore-panel").waitFor();
      await photograph(page, "restore");
      await page.getByRole("button", { name: "Retour à la création du compte" }).click();

      const create = page.getByRole("button", { name: "Créer mon compte" });
      await page.getByLabel("Adresse e-mail").fill(`  ${EMAIL.toUpperCase()} `);
      await page.getByLabel("Nom affiché").fill(NAME);
      await page.getByLabel("Mot de passe", { exact: true }).fill("1234567");
      await page.getByLabel("Confirmation du mot de passe").fill("1234567");
      await page.getByText("J'ai compris").click();
      assert.equal(await create.isDisabled(), true, "a 7-character password keeps creation disabled");
      await page.getByLabel("Mot de passe", { exact: true }).fill(PASSWORD);
      await page.getByLabel("Confirmation du mot de passe").fill(PASSWORD);
      // The key derivation takes a moment: the button says so while it runs.
      await page.evaluate(() => {
        window.__busySeen = [];
        new MutationObserver(() => {
          const busy = document.querySelector('button[aria-busy="true"]');
          if (busy) window.__busySeen.push(busy.textContent);
        }).observe(document.body, { subtree: true, attributes: true, childList: true, characterData: true });
      });
      await create.click();

      await page.getByTestId("recovery-phrase").waitFor();
      assert.ok((await page.evaluate(() => window.__busySeen)).includes("Création du compte…"));
      const words = await page.getByTestId("recovery-words").locator("li").count();
      assert.equal(words, 24);
      await toastText(page, NAME).waitFor();
      await photograph(page, "recovery-phrase");
      const proceed = page.getByRole("button", { name: "Continuer" });
      assert.equal(await proceed.isDisabled(), true);
      await page.getByText("J'ai noté ma phrase").click();
      await proceed.click();
      await page.getByTestId("app-frame").waitFor();
      await page.getByTestId("module-home").waitFor();
      await photograph(page, "frame");

      const openHelp = async () => {
        await page.keyboard.press("F1");
        await page.getByTestId("help-dialog").waitFor();
      };
      const closeHelp = async () => {
        await page.keyboard.press("Escape");
        await page.getByTestId("help-dialog").waitFor({ state: "detached" });
      };
      await openHelp();
      await photograph(page, "help", { open: openHelp, close: closeHelp });
      await closeHelp();

      await page.getByTestId("profile-button").click();
      await page.getByTestId("profile-page").waitFor();
      await page.getByLabel("Adresse e-mail").waitFor();
      assert.equal(await page.getByLabel("Adresse e-mail").inputValue(), EMAIL);
      // The profile opens in place, so its sections may already show their data: the
      // diagnostics' sizes, counts and folder are data, and a few of their labels are the same
      // words in both languages.
      await page.waitForFunction(() => document.querySelectorAll('[data-testid="diagnostics-section"] dd').length > 0);
      const diagnosticValues = await page.evaluate(() => [...document.querySelectorAll('[data-testid="diagnostics-section"] dd')].map((value) => value.textContent.trim()));
      const sameWords = ["Journal (WAL)", "Total", "Documents", "Notes", "Actions"];
      await assertLanguageSwitchChangesEveryText(page, ["VARELIX", EMAIL, NAME], [...diagnosticValues, ...sameWords]);
      await photograph(page, "profile");
      await page.getByRole("button", { name: "Retour à l'application" }).click();
      await page.getByTestId("app-frame").waitFor();

      // The phrase is shown once: reopening the page goes straight to the frame.
      await page.reload();
      await page.getByTestId("app-frame").waitFor();
      assert.equal(await page.getByTestId("recovery-phrase").count(), 0);

      await app.stop();
      app = await startApp(dataHome);
      const second = app.page;
      await second.getByTestId("login").waitFor();
      await second.evaluate(() => localStorage.setItem("varelix.lastRoute", "settings"));
      await second.reload();
      await second.getByTestId("login").waitFor();
      await assertLanguageSwitchChangesEveryText(second, ["VARELIX"]);
      await photograph(second, "login");

      await second.getByRole("button", { name: "Mot de passe oublié ?" }).click();
      await second.getByTestId("recovery").waitFor();
      await assertLanguageSwitchChangesEveryText(second, ["VARELIX"]);
      await photograph(second, "recovery");
      await second.getByRole("button", { name: "Retour à la connexion" }).click();

      await second.getByLabel("Adresse e-mail").fill(EMAIL);
      await second.getByLabel("Mot de passe").fill("not the password");
      await second.getByRole("button", { name: "Se connecter" }).click();
      await toastText(second, "Adresse e-mail ou mot de passe incorrect.").waitFor();
      assert.equal(await second.getByLabel("Mot de passe").inputValue(), "");

      await second.getByLabel("Mot de passe").fill(PASSWORD);
      await second.getByRole("button", { name: "Se connecter" }).click();
      await second.getByTestId("app-frame").waitFor();
      // A stored last route that is not one of the routes starts on home.
      await second.getByTestId("module-home").waitFor();
      assert.equal(await second.evaluate(() => localStorage.getItem("varelix.auth.lastEmail")), EMAIL);

      await second.getByTestId("profile-button").click();
      await second.getByRole("button", { name: "Se déconnecter" }).waitFor();
      // At the foot of a long page: brought into view first, since the window's driver clicks
      // where the button is without waiting for the page to scroll.
      await second.evaluate(() => [...document.querySelectorAll("button")].find((b) => b.textContent === "Se déconnecter")?.scrollIntoView({ block: "center" }));
      await second.getByRole("button", { name: "Se déconnecter" }).click();
      await second.getByTestId("login").waitFor();
      assert.deepEqual((await app.invoke("cmd_auth_is_authenticated")).ok, false);
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
    }
  });

  it("a custom data folder whose volume is absent shows the storage-missing screen and no account call", async (t) => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    await mkdir(join(dataHome, IDENTIFIER), { recursive: true });
    const absent = join(dataHome, "unplugged-volume", "varelix");
    await writeFile(join(dataHome, IDENTIFIER, "storage.json"), JSON.stringify({ version: 1, data_dir: absent }));
    const app = await startApp(dataHome);
    try {
      const info = await app.invoke("cmd_storage_get_info");
      if (info.err?.message === "non implémenté") {
        t.skip("cmd_storage_get_info is not built yet");
        return;
      }
      assert.deepEqual([info.ok?.isCustom, info.ok?.dataDirAvailable], [true, false]);
      const { page } = app;
      await page.getByTestId("storage-missing").waitFor();
      await page.getByText(absent).waitFor();
      await assertLanguageSwitchChangesEveryText(page, [absent, join(dataHome, IDENTIFIER)]);
      await photograph(page, "storage-missing");
      const asked = async () => (await app.calls()).filter((name) => name === "cmd_storage_get_info").length;
      const askedBefore = await asked();
      await page.getByRole("button", { name: "Réessayer" }).click();
      await page.getByTestId("storage-missing").waitFor();
      for (let i = 0; i < 100 && (await asked()) === askedBefore; i++) await new Promise((done) => setTimeout(done, 50));
      assert.ok((await asked()) > askedBefore, "Réessayer asks again");
      assert.deepEqual((await app.calls()).filter((name) => name.startsWith("cmd_auth_")), []);
      assert.equal(await page.getByRole("button", { name: "Utiliser ce dossier" }).isDisabled(), true);
      assert.equal(await page.getByRole("button", { name: "Revenir au dossier par défaut" }).isDisabled(), true);
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
    }
  });
});
