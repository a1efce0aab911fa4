// Presenting a deck, on either target (target.mjs): the presenter's desk opens the audience
// window (a pop-up in Chromium, a second window of the program in the real window), the
// audience shows the slide the desk is on and follows it, asks the desk to move, sees the
// end screen, and goes when the desk finishes. Photographs of the desk and the audience.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir, mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { closeTargets, shotsDir, startApp, TARGET } from "./target.mjs";

const shots = shotsDir("deckaro-present");
const ACCOUNT = { email: "claire@example.com", displayName: "Claire", password: "correct horse battery" };
after(closeTargets);

const run = promisify(execFile);

async function photograph(page, name) {
  await mkdir(shots, { recursive: true });
  await page.screenshot({ path: join(shots, `${name}.png`) });
}

/**
 * The whole virtual display, where the program's audience window lies over its main window
 * (there is no window manager to place it elsewhere); resolves with the PNG's bytes.
 */
async function photographScreen(name) {
  await mkdir(shots, { recursive: true });
  const path = join(shots, `${name}.png`);
  await run("import", ["-window", "root", path]);
  return readFile(path);
}

/** How many of the two same-sized photographs' pixels differ. */
async function differingPixels(a, b) {
  const { stderr } = await run("compare", ["-metric", "AE", a, b, "null:"]).catch((failed) => failed);
  return Number(String(stderr).trim().split(/\s/)[0]);
}

const desk = (page) => page.getByTestId("presenter-desk");
const deskAt = (page, index, ended = false) =>
  page.waitForFunction(
    ([index, ended]) => {
      const el = document.querySelector('[data-testid="presenter-desk"]');
      return el && el.dataset.index === String(index) && el.dataset.ended === String(ended);
    },
    [index, ended],
  );
const linked = (page) => page.locator('[data-testid="presenter-desk"][data-link="connected"]').waitFor();

describe("presenting a deck", () => {
  it("opens the audience window from the desk, which follows the desk and asks it to move", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "deckaro"));
      await page.reload();
      await page.getByTestId("deck-list").waitFor();
      await page.getByRole("button", { name: "Depuis un modèle" }).click();
      await page.getByRole("button", { name: "Bilan de période" }).click();
      await page.getByTestId("deck-editor").waitFor();
      await page.getByRole("button", { name: "Notes", exact: true }).click();
      await page.getByRole("textbox", { name: "Notes" }).fill("Saluer l'équipe, rappeler l'objectif");

      const popup = TARGET === "harness" ? page.waitForEvent("popup") : null;
      await page.getByRole("button", { name: "Vue présentateur" }).click();
      await desk(page).waitFor();
      await linked(page);
      await page.getByText("Projection en cours").waitFor();
      await page.getByText("Diapositive 1 / 8").waitFor();
      await page.getByTestId("desk-notes").filter({ hasText: "rappeler l'objectif" }).waitFor();
      await photograph(page, "desk-first-slide");

      if (popup) {
        const audience = await popup;
        const at = (index, ended = false) => audience.locator(`[data-testid="projection"][data-index="${index}"][data-ended="${ended}"]`).waitFor();
        await audience.getByTestId("scaled-slide").waitFor();
        await at(0);
        // The desk moves; the audience follows.
        await page.keyboard.press("ArrowRight");
        await deskAt(page, 1);
        await at(1);
        await audience.getByTestId("scaled-slide").waitFor();
        await audience.screenshot({ path: join(shots, "audience-second-slide.png") });
        // The audience asks; the desk decides and the audience follows again.
        await audience.keyboard.press("End");
        await deskAt(page, 7);
        await at(7);
        await audience.locator("main").click();
        await deskAt(page, 7, true);
        await audience.getByText("Fin de la présentation.").waitFor();
        await page.getByText("Fin de la présentation — Échap ou « Terminer » pour quitter.").waitFor();
        await photograph(page, "desk-end-screen");
        // Finishing closes the audience window and gives the editor back.
        const closed = audience.waitForEvent("close");
        await page.getByRole("button", { name: "Terminer" }).click();
        await closed;
      } else {
        // The audience window is a second window of the program, above the main one.
        const first = await photographScreen("screen-first-slide");
        await page.keyboard.press("ArrowRight");
        await deskAt(page, 1);
        await new Promise((resolve) => setTimeout(resolve, 800));
        await photographScreen("screen-second-slide");
        assert.ok((await differingPixels(join(shots, "screen-first-slide.png"), join(shots, "screen-second-slide.png"))) > 1000, "the audience window did not follow the desk");
        await photograph(page, "desk-second-slide");
        await page.getByRole("button", { name: "Terminer" }).click();
        await desk(page).waitFor({ state: "detached" });
        await new Promise((resolve) => setTimeout(resolve, 800));
        const after = await photographScreen("screen-after-finish");
        assert.notDeepEqual(after, first);
        assert.ok((await differingPixels(join(shots, "screen-second-slide.png"), join(shots, "screen-after-finish.png"))) > 1000, "the audience window stayed open");
      }
      await desk(page).waitFor({ state: "detached" });

      // The full-screen show in the main window: keys move, Escape leaves.
      await page.getByRole("button", { name: "Présenter", exact: true }).click();
      await page.getByTestId("full-screen-show").waitFor();
      await page.keyboard.press("End");
      await page.locator('[data-testid="full-screen-show"][data-index="7"]').waitFor();
      await photograph(page, "full-screen-last-slide");
      await page.keyboard.press("Escape");
      await page.getByTestId("full-screen-show").waitFor({ state: "detached" });
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
    }
  });
});
