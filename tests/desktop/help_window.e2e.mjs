// The offline guide in the real program: with the interface in English, F1 and "Open the
// guide" open the help window on the guide's English index, titled in English, and the
// window shows the page's text (photographed from the display, since the help window is a
// reader outside the driven web view). The same in French gives the French title.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { TARGET, closeTargets, shotsDir, startApp } from "../e2e/flows/target.mjs";

const run = promisify(execFile);
/** A page of text on its background spreads its grey levels well beyond this; a blank window has 0. */
const TEXT_SPREAD = 0.05;
const shots = shotsDir("help-window");
const ACCOUNT = { email: "aide@example.com", displayName: "Aide", password: "correct horse battery" };
after(closeTargets);

/** The X window whose title is `title`, once the display shows it. */
async function windowTitled(title) {
  for (let i = 0; i < 100; i++) {
    const { stdout } = await run("xwininfo", ["-root", "-tree"]);
    const line = stdout.split("\n").find((l) => l.includes(`"${title}"`));
    if (line) return line.trim().split(" ")[0];
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no window titled ${title} on the display`);
}

/**
 * Photographs one X window until it shows more than one flat colour (the page may still be
 * painting); answers the spread of its grey levels, 0 for a blank window.
 */
async function photograph(id, name) {
  await mkdir(shots, { recursive: true });
  const path = join(shots, `${name}.png`);
  let spread = 0;
  for (let i = 0; i < 50 && spread < TEXT_SPREAD; i++) {
    if (i > 0) await new Promise((resolve) => setTimeout(resolve, 200));
    await run("import", ["-window", id, path]);
    const { stdout } = await run("convert", [path, "-colorspace", "Gray", "-format", "%[fx:standard_deviation]", "info:"]);
    spread = Number(stdout);
  }
  return spread;
}

/** F1, then the dialog's button that opens the guide. */
async function openGuide(page, title, button) {
  await page.getByTestId("app-frame").waitFor();
  await page.keyboard.press("F1");
  await page.getByTestId("help-dialog").getByText(title).waitFor();
  await page.getByTestId("help-dialog").getByRole("button", { name: button }).click();
}

describe("the help window", { skip: TARGET !== "window" && "runs in the real window only" }, () => {
  it("opens the guide in the interface's language, titled in it, with its text shown", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-desktop-"));
    let app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      await page.evaluate(() => {
        localStorage.setItem("varelix-language", "en");
        localStorage.setItem("varelix.lastRoute", "home");
      });
      await page.reload();
      await openGuide(page, "Shortcuts and help", "Open the guide");
      const english = await windowTitled("VARELIX — Help");
      assert.ok((await photograph(english, "guide-en")) >= TEXT_SPREAD, "the English guide's window shows no text");
      await app.stop();

      // A new start, so a new help window: in French it is titled in French.
      app = await startApp(dataHome);
      await app.page.getByTestId("login").waitFor();
      await app.page.evaluate(() => localStorage.setItem("varelix-language", "fr"));
      await app.page.reload();
      await app.page.getByLabel("Adresse e-mail").fill(ACCOUNT.email);
      await app.page.getByLabel("Mot de passe").fill(ACCOUNT.password);
      await app.page.getByRole("button", { name: "Se connecter" }).click();
      await openGuide(app.page, "Raccourcis et aide", "Ouvrir le guide");
      const french = await windowTitled("VARELIX — Aide");
      assert.ok((await photograph(french, "guide-fr")) >= TEXT_SPREAD, "the French guide's window shows no text");
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
    }
  });
});
