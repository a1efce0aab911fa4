// What the page flows share to photograph screens: each one in the light and the dark
// theme, into the target's artifacts folder of the suite.
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { join } from "node:path";

export const theme = (page) => page.evaluate(() => document.documentElement.getAttribute("data-theme"));

/**
 * Photographs the screen in the light and the dark theme, and leaves it light. A modal
 * screen is closed around each theme change (`open` and `close`), as a user would.
 */
export const photographer = (shots) =>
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
  };
