// The frame's top bar holds on one row at every width from the smallest window up: the
// routes' names when wide, the current route's name on middling widths, else the icons. Photographed
// at each width (the program window keeps its own size: photographed there once).
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { ok } from "./calls.mjs";
import { closeTargets, shotsDir, startApp, TARGET } from "./target.mjs";

after(closeTargets);
const shots = shotsDir("top_bar");

/** Every item of the bar starts above the bottom of the shortest one: one row. */
const oneRow = (page) =>
  page.evaluate(() => {
    const bar = document.querySelector('[data-testid="top-bar"]');
    const items = [...bar.querySelectorAll("nav > *"), ...[...bar.children].filter((child) => child.tagName !== "NAV")];
    const boxes = items.map((item) => item.getBoundingClientRect()).filter((box) => box.height > 0);
    const bottom = Math.min(...boxes.map((box) => box.bottom));
    // Nothing is cut off either: every route's button is whole inside the bar.
    const nav = bar.querySelector("nav");
    return boxes.every((box) => box.top < bottom) && bar.scrollWidth <= bar.clientWidth + 1 && nav.scrollWidth <= nav.clientWidth + 1;
  });

describe("top bar", () => {
  it("stays on one row at every width", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      await ok(app, "cmd_auth_create_user", { email: "barre@example.com", displayName: "Barre", password: "correct horse battery" });
      await page.reload();
      await page.getByTestId("app-frame").waitFor();
      await page.getByTestId("nav-tabrio").click();
      await mkdir(shots, { recursive: true });
      const widths = TARGET === "harness" ? [800, 1200, 1440, 1920] : [null];
      for (const width of widths) {
        if (width !== null) {
          await page.setViewportSize({ width, height: 900 });
          await page.waitForFunction((w) => window.innerWidth === w, width);
        }
        const measures = await page.evaluate(() => {
          const bar = document.querySelector('[data-testid="top-bar"]');
          const nav = bar.querySelector("nav");
          return `bar ${bar.scrollWidth}/${bar.clientWidth} nav ${nav.scrollWidth}/${nav.clientWidth}`;
        });
        assert.ok(await oneRow(page), `one row at ${width ?? "the window's"} px: ${measures}`);
        // Every route is offered, whatever the width.
        assert.equal(await page.evaluate(() => document.querySelectorAll('[data-testid="top-bar"] nav > button').length), 11);
        await page.screenshot({ path: join(shots, `top-bar-${width ?? "window"}.png`) });
      }
      if (TARGET === "harness") {
        // Wide enough (1920 px), every route shows its name.
        const shownNames = await page.evaluate(() => [...document.querySelectorAll('[data-testid="top-bar"] nav > button span')].filter((name) => name.getBoundingClientRect().width > 0).length);
        assert.equal(shownNames, 11);
        await page.setViewportSize({ width: 1200, height: 900 });
      }
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
    }
  });
});
