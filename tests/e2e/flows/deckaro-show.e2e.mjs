// Drawings presented as the view's cards draw them, and the deck list's families, on either
// target (target.mjs): on a document shown in the "aurore" look, a labelled arrow between two
// shapes is presented and the show's slide is compared with the card (title centred, label and
// arrowhead in the same places, the same pixels in Chromium); the grid's step is chosen and the
// grid hidden and shown with Ctrl+Shift+G; an animation is previewed; the editor's toolbar holds
// on one row; a deck derived for an audience is listed under its origin with its family note.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { closeTargets, shotsDir, startApp, TARGET } from "./target.mjs";

const shots = shotsDir("deckaro-show");
const ACCOUNT = { email: "lea@example.com", displayName: "Léa", password: "correct horse battery" };
after(closeTargets);
const run = promisify(execFile);

async function photograph(page, name) {
  await mkdir(shots, { recursive: true });
  await page.screenshot({ path: join(shots, `${name}.png`), fullPage: true });
}

const text = (value) => ({ type: "text", text: value });
const documentOf = (...titles) =>
  JSON.stringify({ type: "doc", content: titles.flatMap((title) => [{ type: "heading", attrs: { level: 1 }, content: [text(title)] }, { type: "paragraph", content: [text(`Le point ${title}.`)] }]) });

/** Presses a shape of the overlay canvas and drags it by (dx, dy) pixels (none: a click). */
const pressShape = (page, shapeId, dx = 0, dy = 0) =>
  page.evaluate(
    ([id, dx, dy]) => {
      const shape = document.querySelector(`[data-testid=overlay-canvas] [data-shape="${id}"]`);
      const box = shape.getBoundingClientRect();
      const x = box.left + box.width / 2, y = box.top + box.height / 2;
      const send = (target, type, at, buttons) =>
        target.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 1, pointerType: "mouse", isPrimary: true, buttons, clientX: at[0], clientY: at[1] }));
      send(shape.querySelector("path") ?? shape, "pointerdown", [x, y], 1);
      for (let i = 1; i <= 4 && (dx || dy); i++) send(shape, "pointermove", [x + (dx * i) / 4, y + (dy * i) / 4], 1);
      send(shape, "pointerup", [x + dx, y + dy], 0);
    },
    [shapeId, dx, dy],
  );

const shapeIds = (page) => page.evaluate(() => [...document.querySelectorAll("[data-testid=overlay-canvas] [data-shape]")].map((n) => n.getAttribute("data-shape")));
const addShape = async (page, name) => {
  const before = await shapeIds(page);
  await page.getByRole("button", { name, exact: true }).click();
  await page.waitForFunction((n) => document.querySelectorAll("[data-testid=overlay-canvas] [data-shape]").length > n, before.length);
  return (await shapeIds(page)).find((id) => !before.includes(id));
};

/** Chooses an option of a select found by its label, as the user's choice does. */
const choose = (page, label, optionText) =>
  page.evaluate(
    ([label, optionText]) => {
      const select = document.querySelector(`select[aria-label="${label}"]`) ?? [...document.querySelectorAll("label")].find((l) => l.firstChild?.textContent?.trim() === label)?.querySelector("select");
      const option = [...select.options].find((o) => o.textContent === optionText);
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, option.value);
      select.dispatchEvent(new Event("change", { bubbles: true }));
    },
    [label, optionText],
  );

/** Clicks a button of a panel that scrolls, brought into view first (the window's driver scrolls only the page). */
async function clickScrolled(page, name) {
  await page.evaluate((name) => [...document.querySelectorAll("button")].find((b) => b.textContent === name)?.scrollIntoView({ block: "center" }), name);
  await page.getByRole("button", { name, exact: true }).click();
}

const gridLines = (page) => page.evaluate(() => document.querySelectorAll("[data-testid=overlay-grid] line").length);
const ctrlShiftG = (page) => page.evaluate(() => document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "G", ctrlKey: true, shiftKey: true, bubbles: true, cancelable: true })));

/** Where a slide's title, connector label and arrowhead sit, as shares of the slide's box. */
const layoutOf = (page, selector) =>
  page.evaluate((selector) => {
    const card = document.querySelector(selector);
    const box = card.getBoundingClientRect();
    const at = (el) => {
      const r = el.getBoundingClientRect();
      return [(r.left + r.width / 2 - box.left) / box.width, (r.top + r.height / 2 - box.top) / box.height];
    };
    const label = [...card.querySelectorAll("svg.deckaro-overlay text")].find((t) => t.textContent === "Ensuite");
    const head = card.querySelector("svg.deckaro-overlay marker path");
    return { title: at(card.querySelector("h3")), label: label ? at(label) : null, heads: card.querySelectorAll("svg.deckaro-overlay marker").length, headColour: head?.getAttribute("fill") ?? null };
  }, selector);

/**
 * The title's and the body's type sizes as shares of the card's width, the card first set to
 * `width` pixels when given (and its own width restored after): a card is the slide scaled.
 */
const typeOf = (page, selector, width = null) =>
  page.evaluate(
    ([selector, width]) => {
      const card = document.querySelector(selector);
      const kept = [card.style.width, card.style.maxWidth];
      if (width !== null) Object.assign(card.style, { width: `${width}px`, maxWidth: "none" });
      const size = (el) => parseFloat(getComputedStyle(el).fontSize) / card.getBoundingClientRect().width;
      const shares = [size(card.querySelector("h3")), size(card.querySelector("h3 + div p"))];
      [card.style.width, card.style.maxWidth] = kept;
      return shares;
    },
    [selector, width],
  );
const sameType = (a, b, what) => a.forEach((v, i) => assert.ok(Math.abs(v - b[i]) / b[i] < 0.03, `${what}: ${JSON.stringify(a)} against ${JSON.stringify(b)}`));

const near = (a, b, what) => a.forEach((v, i) => assert.ok(Math.abs(v - b[i]) < 0.02, `${what}: ${JSON.stringify(a)} against ${JSON.stringify(b)}`));

describe("drawings presented as the cards draw them, and families of decks", () => {
  it("presents a labelled arrow on an aurore slide as its card shows it, with grid, preview and families", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      const created = await app.invoke("cmd_scriva_create_document", { input: { title: "Atelier", content_json: documentOf("Ouverture", "Suite") } });
      assert.ok(created.ok, JSON.stringify(created));
      await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "deckaro"));
      await page.reload();
      await page.getByTestId("deck-list").waitFor();
      await page.getByRole("heading", { name: "Mes présentations" }).waitFor();
      await page.getByRole("button", { name: "Choisir un document…" }).click();
      await page.getByTestId("view-count").filter({ hasText: "2 slides" }).waitFor();
      await page.locator("button").filter({ hasText: "Tons violets et roses, titres centrés." }).click();

      // Two shapes joined by a labelled arrow, and a third shape that fades in.
      await page.getByRole("button", { name: "Dessiner sur les slides" }).click();
      await page.getByTestId("overlay-editor").waitFor();
      const rect = await addShape(page, "Rectangle");
      await pressShape(page, rect, -200, 90);
      const ellipse = await addShape(page, "Ellipse");
      await pressShape(page, ellipse, 200, 90);
      await page.getByRole("button", { name: "Connecteur", exact: true }).click();
      await pressShape(page, rect);
      await pressShape(page, ellipse);
      await page.getByTestId("connector-panel").waitFor();
      await page.getByTestId("connector-panel").getByLabel("Étiquette").fill("Ensuite");
      await page.getByRole("button", { name: "Connecteur", exact: true }).click();

      // The grid: step 10 draws 9 lines each way; Ctrl+Shift+G hides and shows it.
      assert.equal(await gridLines(page), 78);
      await choose(page, "Pas de la grille", "10 %");
      await page.waitForFunction(() => document.querySelectorAll("[data-testid=overlay-grid] line").length === 18);
      await ctrlShiftG(page);
      await page.waitForFunction(() => document.querySelectorAll("[data-testid=overlay-grid] line").length === 0);
      await ctrlShiftG(page);
      await page.waitForFunction(() => document.querySelectorAll("[data-testid=overlay-grid] line").length === 18);

      // An animation, previewed on the canvas (again on a second click).
      const star = await addShape(page, "Étoile");
      await pressShape(page, star, 0, -150);
      await choose(page, "Animation", "Fondu");
      await clickScrolled(page, "Aperçu");
      await page.locator('[data-testid=overlay-preview][data-counter="1"]').waitFor({ state: "attached" });
      await clickScrolled(page, "Aperçu");
      await page.locator('[data-testid=overlay-preview][data-counter="2"]').waitFor({ state: "attached" });
      await photograph(page, "editor-grid-preview");
      await page.getByRole("button", { name: "Terminer le dessin" }).click();

      // The card: the label and an arrowhead in the connector's colour, the title centred.
      const cardSelector = "[data-testid=view-slides] > article:nth-child(1)";
      await page.locator(`${cardSelector} svg.deckaro-overlay marker`).first().waitFor({ state: "attached" });
      const card = await layoutOf(page, cardSelector);
      assert.ok(card.label, "the card shows the connector's label");
      assert.equal(card.heads, 1);
      near(card.title, [0.5, card.title[1]], "a centred title");
      // At any size the card keeps the slide's type: the title above the body's size, both
      // the same share of the card's width.
      const type = await typeOf(page, cardSelector);
      assert.ok(type[0] > type[1], `the title is larger than the body: ${JSON.stringify(type)}`);
      for (const width of [320, 640, 960]) {
        sameType(await typeOf(page, cardSelector, width), type, `the card at ${width} px`);
        if (TARGET === "harness") {
          await mkdir(shots, { recursive: true });
          await page.evaluate(([s, w]) => Object.assign(document.querySelector(s).style, { width: `${w}px`, maxWidth: "none" }), [cardSelector, width]);
          await page.locator(cardSelector).screenshot({ path: join(shots, `card-${width}.png`), animations: "disabled" });
          await page.evaluate((s) => Object.assign(document.querySelector(s).style, { width: "", maxWidth: "" }), cardSelector);
        }
      }
      if (TARGET === "harness") {
        await mkdir(shots, { recursive: true });
        await page.locator(cardSelector).screenshot({ path: join(shots, "card.png"), animations: "disabled" });
      }

      // The show draws the same slide: same places, same arrowhead; in Chromium the same pixels.
      await page.getByRole("button", { name: "Présenter", exact: true }).click();
      const stageSelector = "[data-testid=show-stage] article";
      await page.locator(`${stageSelector} svg.deckaro-overlay marker`).first().waitFor({ state: "attached" });
      const shown = await layoutOf(page, stageSelector);
      assert.equal(shown.heads, card.heads);
      assert.equal(shown.headColour, card.headColour);
      near(shown.title, card.title, "title");
      near(shown.label, card.label, "label");
      // The stage and the presenter's small next-slide card are the same slide at two sizes.
      sameType(await typeOf(page, stageSelector), type, "the show's slide");
      sameType(await typeOf(page, "[data-testid=overlay-slideshow] aside article"), type, "the next-slide card");
      // The star waits for its click; after it, the slide is the card's.
      assert.equal(await page.locator(`${stageSelector} [data-testid=show-animated]`).count(), 0);
      await page.locator("[data-testid=show-stage]").click();
      await page.locator(`${stageSelector} [data-testid=show-animated]`).waitFor({ state: "attached" });
      await new Promise((resolve) => setTimeout(resolve, 700));
      await photograph(page, "show-presenter");
      if (TARGET === "harness") {
        const card = join(shots, "card.png"), show = join(shots, "show.png"), resized = join(shots, "show-at-card-size.png");
        await page.locator(stageSelector).screenshot({ path: show, animations: "disabled" });
        const { stdout } = await run("identify", ["-format", "%wx%h", card]);
        await run("convert", [show, "-resize", `${stdout}!`, resized]);
        const { stderr } = await run("compare", ["-metric", "RMSE", card, resized, "null:"]).catch((failed) => failed);
        const rmse = Number(/\(([\d.]+)\)/.exec(String(stderr))[1]);
        assert.ok(rmse < 0.06, `the show's slide differs from the card (normalised RMSE ${rmse})`);
      }
      await page.getByTestId("overlay-slideshow").getByRole("button", { name: "Fermer" }).click();
      await page.getByTestId("overlay-slideshow").waitFor({ state: "detached" });

      // A deck, its toolbar on one row, derived for an audience: listed under its origin.
      await page.getByRole("button", { name: "Toutes les présentations" }).click();
      await page.getByTestId("deck-list").waitFor();
      await page.getByRole("button", { name: "Nouvelle présentation" }).click();
      await page.getByTestId("deck-editor").waitFor();
      // One row: every item starts above the bottom of the shortest one.
      const oneRow = () =>
        page.evaluate(() => {
          const boxes = [...document.querySelector('[role="toolbar"]').children].map((c) => c.getBoundingClientRect()).filter((r) => r.height > 0);
          const bottom = Math.min(...boxes.map((r) => r.bottom));
          return boxes.every((r) => r.top < bottom);
        });
      assert.ok(await oneRow(), "the toolbar holds on one row");
      if (TARGET === "harness") {
        for (const width of [1200, 1920]) {
          await page.setViewportSize({ width, height: 900 });
          await page.waitForFunction((w) => window.innerWidth === w, width);
          assert.ok(await oneRow(), `the toolbar holds on one row at ${width} px`);
        }
      }
      await page.getByRole("button", { name: "Versions", exact: true }).click();
      const panel = page.getByTestId("versions-panel");
      await panel.getByLabel("Nom de la version ou public visé").fill("Clients");
      await panel.getByRole("button", { name: "Décliner pour ce public" }).click();
      await page.getByText("Déclinaison créée : « Présentation sans titre — Clients »", { exact: false }).waitFor();
      await page.getByRole("button", { name: "Toutes les présentations" }).click();
      await page.getByText("Déclinaison pour : Clients").waitFor();
      const names = await page.evaluate(() => [...document.querySelectorAll("[data-testid=deck-name]")].map((n) => n.textContent));
      assert.deepEqual(names, ["Présentation sans titre", "Présentation sans titre — Clients"]);
      await page.getByText("1 déclinaison", { exact: true }).waitFor();
      await photograph(page, "list-families");
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
    }
  });
});
