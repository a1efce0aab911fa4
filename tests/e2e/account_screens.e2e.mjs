// Browser tests of the start-up gate and the account screens: the built front end in
// Debian's Chromium, against the real back end through varelix-harness. Each screen is
// photographed in the light and dark themes into artifacts/e2e/account_screens/.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import { randomBytes } from "node:crypto";
import { mkdtemp, mkdir, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { request } from "./harness.mjs";

const root = new URL("../..", import.meta.url).pathname;
const { chromium } = createRequire(join(root, "web/package.json"))("playwright-core");
const buildDir = process.env.VARELIX_BUILD_DIR ?? join(root, "build");
const shots = join(root, "artifacts/e2e/account_screens");
const IDENTIFIER = "app.varelix.desktop";

const EMAIL = "alice@example.com";
const PASSWORD = "correct horse battery";
const NAME = "Alice Martin";

/** Starts the harness on a data home; resolves once it listens. */
async function startHarness(dataHome) {
  const token = randomBytes(16).toString("hex");
  const child = spawn(join(buildDir, "varelix-harness"), ["--port", "0", "--token", token], {
    env: { ...process.env, XDG_DATA_HOME: dataHome },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const firstLine = await new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.once("line", resolve);
    child.once("exit", (code) => reject(new Error(`varelix-harness ended with ${code} before listening`)));
  });
  const match = /^listening on (http:\/\/127\.0\.0\.1:\d+)$/.exec(firstLine);
  assert.ok(match, `unexpected first line: ${firstLine}`);
  const port = Number(new URL(match[1]).port);
  return {
    url: `${match[1]}/?token=${token}`,
    async invoke(name, args = {}) {
      const headers = { Authorization: `Bearer ${token}`, "Content-Type": "application/json" };
      return (await request({ port, method: "POST", path: `/invoke/${name}`, headers, body: JSON.stringify(args) })).body;
    },
    async stop() {
      if (child.exitCode !== null) return;
      const ended = new Promise((resolve) => child.once("exit", resolve));
      child.kill("SIGTERM");
      await ended;
    },
  };
}

let browser;
async function newPage() {
  browser ??= await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking"],
  });
  const context = await browser.newContext({ locale: "fr-FR", viewport: { width: 1200, height: 900 } });
  const page = await context.newPage();
  const calls = [];
  page.on("request", (request) => {
    const path = new URL(request.url()).pathname;
    if (path.startsWith("/invoke/")) calls.push(decodeURIComponent(path.slice("/invoke/".length)));
  });
  page.on("pageerror", (error) => assert.fail(`page error: ${error.message}`));
  return { page, calls };
}

after(async () => {
  await browser?.close();
});

const theme = (page) => page.evaluate(() => document.documentElement.getAttribute("data-theme"));

/**
 * Photographs the screen in the light and the dark theme, and leaves it light. A modal
 * screen is closed around each theme change (`open` and `close`), as a user would.
 */
async function photograph(page, name, { open = async () => {}, close = async () => {} } = {}) {
  await mkdir(shots, { recursive: true });
  const cycle = async () => {
    await close();
    await page.getByTestId("theme-cycle").first().click();
    await open();
  };
  for (let i = 0; i < 3 && (await theme(page)) !== "light"; i++) await cycle();
  assert.equal(await theme(page), "light");
  await page.screenshot({ path: join(shots, `${name}-light.png`), fullPage: true });
  await cycle();
  assert.equal(await theme(page), "dark");
  await page.screenshot({ path: join(shots, `${name}-dark.png`), fullPage: true });
  await cycle();
  assert.equal(await theme(page), "night");
  await cycle();
}

/** The visible lines of the page's main content, toasts aside. */
const visibleLines = (page) =>
  page.evaluate(() => {
    const main = document.querySelector("main")?.closest("[data-testid]") ?? document.body;
    return main.innerText
      .split("\n")
      .map((line) => line.trim())
      .filter((line) => line !== "");
  });

/** Switches the language and checks that no line of text stayed as it was, names and paths aside. */
async function assertLanguageSwitchChangesEveryText(page, unchanged = []) {
  const before = await visibleLines(page);
  const language = await page.evaluate(() => localStorage.getItem("varelix-language"));
  await page.getByTestId("language-switch").first().click();
  await page.waitForFunction((previous) => localStorage.getItem("varelix-language") !== previous, language);
  const after = await visibleLines(page);
  const same = after.filter((line) => before.includes(line) && !unchanged.some((keep) => line.includes(keep)));
  assert.deepEqual(same, [], "texts left untranslated");
  await page.getByTestId("language-switch").first().click();
  await page.waitForFunction((previous) => localStorage.getItem("varelix-language") === previous, language);
}

const toastText = (page, text) => page.locator("[data-sonner-toast]").filter({ hasText: text });

describe("account screens", () => {
  it("first launch, phrase shown once, frame; after a restart login, wrong password, login", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    let harness = await startHarness(dataHome);
    try {
      const { page } = await newPage();
      await page.goto(harness.url);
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
      await create.click();

      await page.getByTestId("recovery-phrase").waitFor();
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
      await assertLanguageSwitchChangesEveryText(page, ["VARELIX", EMAIL, NAME]);
      await photograph(page, "profile");
      await page.getByRole("button", { name: "Retour à l'application" }).click();
      await page.getByTestId("app-frame").waitFor();

      // The phrase is shown once: reopening the page goes straight to the frame.
      await page.reload();
      await page.getByTestId("app-frame").waitFor();
      assert.equal(await page.getByTestId("recovery-phrase").count(), 0);

      await harness.stop();
      harness = await startHarness(dataHome);
      const second = await newPage();
      await second.page.addInitScript(() => localStorage.setItem("varelix.lastRoute", "settings"));
      await second.page.goto(harness.url);
      await second.page.getByTestId("login").waitFor();
      await assertLanguageSwitchChangesEveryText(second.page, ["VARELIX"]);
      await photograph(second.page, "login");

      await second.page.getByRole("button", { name: "Mot de passe oublié ?" }).click();
      await second.page.getByTestId("recovery").waitFor();
      await assertLanguageSwitchChangesEveryText(second.page, ["VARELIX"]);
      await photograph(second.page, "recovery");
      await second.page.getByRole("button", { name: "Retour à la connexion" }).click();

      await second.page.getByLabel("Adresse e-mail").fill(EMAIL);
      await second.page.getByLabel("Mot de passe").fill("not the password");
      await second.page.getByRole("button", { name: "Se connecter" }).click();
      await toastText(second.page, "Adresse e-mail ou mot de passe incorrect.").waitFor();
      assert.equal(await second.page.getByLabel("Mot de passe").inputValue(), "");

      await second.page.getByLabel("Mot de passe").fill(PASSWORD);
      await second.page.getByRole("button", { name: "Se connecter" }).click();
      await second.page.getByTestId("app-frame").waitFor();
      // A stored last route that is not one of the routes starts on home.
      await second.page.getByTestId("module-home").waitFor();
      assert.equal(await second.page.evaluate(() => localStorage.getItem("varelix.auth.lastEmail")), EMAIL);
    } finally {
      await harness.stop();
      await rm(dataHome, { recursive: true, force: true });
    }
  });

  it("a custom data folder whose volume is absent shows the storage-missing screen and no account call", async (t) => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    await mkdir(join(dataHome, IDENTIFIER), { recursive: true });
    const absent = join(dataHome, "unplugged-volume", "varelix");
    await writeFile(join(dataHome, IDENTIFIER, "storage.json"), JSON.stringify({ version: 1, data_dir: absent }));
    const harness = await startHarness(dataHome);
    try {
      const info = await harness.invoke("cmd_storage_get_info");
      if (info.err?.message === "non implémenté") {
        t.skip("cmd_storage_get_info is not built yet");
        return;
      }
      assert.deepEqual([info.ok?.isCustom, info.ok?.dataDirAvailable], [true, false]);
      const { page, calls } = await newPage();
      await page.goto(harness.url);
      await page.getByTestId("storage-missing").waitFor();
      await page.getByText(absent).waitFor();
      await assertLanguageSwitchChangesEveryText(page, [absent, join(dataHome, IDENTIFIER)]);
      await photograph(page, "storage-missing");
      await page.getByRole("button", { name: "Réessayer" }).click();
      await page.getByTestId("storage-missing").waitFor();
      assert.ok(calls.filter((name) => name === "cmd_storage_get_info").length >= 2);
      assert.deepEqual(calls.filter((name) => name.startsWith("cmd_auth_")), []);
      assert.equal(await page.getByRole("button", { name: "Utiliser ce dossier" }).isDisabled(), true);
      assert.equal(await page.getByRole("button", { name: "Revenir au dossier par défaut" }).isDisabled(), true);
    } finally {
      await harness.stop();
      await rm(dataHome, { recursive: true, force: true });
    }
  });
});
