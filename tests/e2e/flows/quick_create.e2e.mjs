// The frame's floating create button, on either target (target.mjs): on the notes, calendar
// and action plan pages it opens that page's create dialog; elsewhere there is none.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { closeTargets, shotsDir, startApp } from "./target.mjs";

const shots = shotsDir("quick_create");
after(closeTargets);

const PAGES = [
  { route: "notella", page: "module-notella", title: "Créer dans NOTELLA", dialog: (page) => page.getByTestId("note-capture-dialog") },
  { route: "kalora", page: "module-kalora", title: "Créer dans KALORA", dialog: (page) => page.getByTestId("kalora-event-dialog") },
  { route: "plan-action", page: "module-plan-action", title: "Créer dans Plan d'action", dialog: (page) => page.getByRole("dialog", { name: "Nouvelle action" }) },
];

describe("the floating create button", () => {
  it("opens the create dialog of the notes, calendar and action plan pages, and shows nowhere else", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-create-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", { email: "creer@example.com", displayName: "Créer", password: "correct horse battery" })).ok);
      // The sign-up screen may have been drawn before the account existed: read the session again.
      await page.reload();
      // The first screen is the last route shown: the loop visits each page it checks.
      await page.getByTestId("app-frame").waitFor();
      for (const route of ["home", "scriva", "deckaro"]) {
        await page.getByTestId(`nav-${route}`).click();
        await page.getByTestId(`module-${route}`).waitFor();
        assert.equal(await page.getByTestId("quick-create").count(), 0, `no create button on ${route}`);
      }
      for (const { route, page: shown, title, dialog } of PAGES) {
        await page.getByTestId(`nav-${route}`).click();
        await page.getByTestId(shown).waitFor();
        const button = page.getByTestId("quick-create");
        assert.equal(await page.evaluate(() => document.querySelector('[data-testid="quick-create"]')?.title), title);
        await button.click();
        await dialog(page).waitFor();
        await mkdir(shots, { recursive: true });
        await page.screenshot({ path: join(shots, `${route}.png`) });
        await page.keyboard.press("Escape");
        await dialog(page).waitFor({ state: "detached" });
      }
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
    }
  });
});
