// Drawings over a document's slides, on either target (target.mjs): draw two shapes and a
// connector on a slide of the document view, undo and redo with each step stored (a reload
// finds the redone state), reorder the document's headings and see the drawing follow its
// slide, choose a master, present. Photographs into the artifacts.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { closeTargets, shotsDir, startApp } from "./target.mjs";

const shots = shotsDir("deckaro-overlays");
const ACCOUNT = { email: "ines@example.com", displayName: "Inès", password: "correct horse battery" };
after(closeTargets);

async function photograph(page, name) {
  await mkdir(shots, { recursive: true });
  await page.screenshot({ path: join(shots, `${name}.png`), fullPage: true });
}

const text = (value) => ({ type: "text", text: value });
const heading = (value) => ({ type: "heading", attrs: { level: 1 }, content: [text(value)] });
const paragraph = (value) => ({ type: "paragraph", content: [text(value)] });
const documentOf = (...titles) => JSON.stringify({ type: "doc", content: titles.flatMap((title) => [heading(title), paragraph(`Le point ${title}.`)]) });

/** Waits until the stored overlays satisfy `accept`; resolves with them by slide index. */
async function storedWhen(app, documentId, accept) {
  let last;
  for (let i = 0; i < 100; i++) {
    const { ok } = await app.invoke("cmd_deckaro_list_slide_overlays", { documentId });
    last = Object.fromEntries((ok ?? []).map((row) => [row.slide_index, JSON.parse(row.overlay_json)]));
    if (ok && accept(last)) return last;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`the stored overlays never reached the expected state: ${JSON.stringify(last)}`);
}

const counts = (overlay) => (overlay ? [overlay.shapes.length, overlay.connectors.length] : [0, 0]);

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Presses a shape of the canvas and drags it by (dx, dy) pixels (none: a click), with the
 * pointer events a mouse sends. (The window's driver clicks no SVG element.)
 */
const pressShape = (page, shapeId, dx = 0, dy = 0) =>
  page.evaluate(
    ([id, dx, dy]) => {
      const shape = document.querySelector(`[data-testid=overlay-canvas] [data-shape="${id}"]`);
      const box = shape.getBoundingClientRect();
      const x = box.left + box.width / 2, y = box.top + box.height / 2;
      const send = (target, type, at, buttons) =>
        target.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 1, pointerType: "mouse", isPrimary: true, buttons, clientX: at[0], clientY: at[1] }));
      send(shape.querySelector("path, ellipse, rect, polygon") ?? shape, "pointerdown", [x, y], 1);
      for (let i = 1; i <= 4 && (dx || dy); i++) send(shape, "pointermove", [x + (dx * i) / 4, y + (dy * i) / 4], 1);
      send(shape, "pointerup", [x + dx, y + dy], 0);
    },
    [shapeId, dx, dy],
  );

const shapeIds = (page) => page.evaluate(() => [...document.querySelectorAll("[data-testid=overlay-canvas] [data-shape]")].map((n) => n.getAttribute("data-shape")));

/** The n-th slide card (from 1) of the document view. */
const card = (page, n) => page.locator(`[data-testid=view-slides] > article:nth-child(${n})`);

/** Chooses an option of a select as the user's choice does: the value set, then the change event. */
const choose = (page, label, optionText) =>
  page.evaluate(
    ([label, optionText]) => {
      const select = [...document.querySelectorAll("label")].find((l) => l.firstChild?.textContent?.trim() === label).querySelector("select");
      const option = [...select.options].find((o) => o.textContent === optionText);
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, option.value);
      select.dispatchEvent(new Event("change", { bubbles: true }));
      return [...select.options].map((o) => o.textContent);
    },
    [label, optionText],
  );

async function openView(page) {
  await page.getByTestId("deck-list").waitFor();
  await page.getByRole("button", { name: "Choisir un document…" }).click();
  await page.getByTestId("view-count").filter({ hasText: "3 slides" }).waitFor();
}

describe("drawings over a document's slides", () => {
  it("draws, undoes and redoes with every step stored, follows a moved slide, takes a master, presents", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      const created = await app.invoke("cmd_scriva_create_document", { input: { title: "Feuille de route", content_json: documentOf("Alpha", "Bêta", "Gamma") } });
      assert.ok(created.ok, JSON.stringify(created));
      const documentId = created.ok.id;
      await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "deckaro"));
      await page.reload();
      await openView(page);

      // Draw on the second slide: a rectangle to the left, an ellipse to the right, a connector between them.
      await page.getByRole("button", { name: "Dessiner sur les slides" }).click();
      await page.getByTestId("overlay-editor").waitFor();
      await page.getByRole("button", { name: "Slide suivante" }).click();
      await page.getByText("2 / 3", { exact: true }).first().waitFor();
      await page.getByRole("button", { name: "Rectangle", exact: true }).click();
      const [rect] = await shapeIds(page);
      await pressShape(page, rect, -180, 0);
      await page.getByRole("button", { name: "Ellipse", exact: true }).click();
      const ellipse = (await shapeIds(page)).find((id) => id !== rect);
      await pressShape(page, ellipse, 180, 0);
      // The connector is drawn on the slide zoomed in, then the view fits again.
      // The zoom shown follows the view a render later: each change of it is awaited.
      const zoomText = () => page.evaluate(() => document.querySelector("[data-testid=overlay-zoom]").textContent);
      const zoomShown = (value, shown) =>
        page.waitForFunction(([value, shown]) => (document.querySelector("[data-testid=overlay-zoom]").textContent === value) === shown, [value, shown]);
      const fitted = await zoomText();
      await page.getByRole("button", { name: "Zoom avant" }).click();
      await zoomShown(fitted, false);
      // Changes closer than 400 ms make one undo step; the connector is a step of its own.
      await pause(500);
      await page.getByRole("button", { name: "Connecteur", exact: true }).click();
      await pressShape(page, rect);
      await pressShape(page, ellipse);
      await page.locator("[data-testid=overlay-canvas] [data-connector]").waitFor({ state: "attached" });
      let stored = await storedWhen(app, documentId, (s) => counts(s[1]).join() === "2,1");
      assert.deepEqual(stored[1].connectors.map((c) => [c.from.shapeId, c.to.shapeId]), [[rect, ellipse]]);
      assert.equal(stored[0], undefined);
      await page.getByRole("button", { name: "Ajuster" }).click();
      await zoomShown(fitted, true);
      // A chosen connector shows the handles of its two ends.
      await page.getByRole("button", { name: "Connecteur", exact: true }).click();
      await page.evaluate(() => document.querySelector("[data-testid=overlay-canvas] [data-connector-hit]").dispatchEvent(new PointerEvent("pointerdown", { bubbles: true, pointerId: 1, pointerType: "mouse", isPrimary: true })));
      await page.getByTestId("connector-panel").waitFor();
      assert.equal(await page.locator("[data-connector-end]").count(), 2);
      await photograph(page, "overlay-editor");

      // Undo and redo are stored like any change.
      await page.getByRole("button", { name: "Annuler", exact: true }).click();
      await storedWhen(app, documentId, (s) => counts(s[1]).join() === "2,0");
      await page.getByRole("button", { name: "Rétablir", exact: true }).click();
      await storedWhen(app, documentId, (s) => counts(s[1]).join() === "2,1");

      // A reload finds the redone state on the second card.
      await page.reload();
      await openView(page);
      await card(page, 2).locator("svg.deckaro-overlay polyline").waitFor({ state: "attached" });
      assert.equal(await card(page, 1).locator("svg.deckaro-overlay path").count(), 0);

      // The document's headings are reordered elsewhere: the drawing follows its slide.
      const moved = await app.invoke("cmd_scriva_update_document", { id: documentId, patch: { content_json: documentOf("Bêta", "Alpha", "Gamma") } });
      assert.ok(moved.ok, JSON.stringify(moved));
      await page.getByTestId("nav-scriva").click();
      await page.getByTestId("nav-deckaro").click();
      await card(page, 1).getByRole("heading", { name: "Bêta" }).waitFor();
      await card(page, 1).locator("svg.deckaro-overlay polyline").waitFor({ state: "attached" });
      assert.equal(await card(page, 2).locator("svg.deckaro-overlay polyline").count(), 0);
      stored = await storedWhen(app, documentId, (s) => counts(s[0]).join() === "2,1" && s[1] === undefined);
      assert.deepEqual(stored[0].connectors.map((c) => [c.from.shapeId, c.to.shapeId]), [[rect, ellipse]]);
      await photograph(page, "overlay-followed-its-slide");

      // A master: offered only among those the store keeps, stored, drawn under every card.
      await page.getByRole("button", { name: "Dessiner sur les slides" }).click();
      await page.getByTestId("overlay-editor").waitFor();
      assert.deepEqual(await choose(page, "Masque", "Cadre"), ["Vierge", "Bandeau de titre", "Pied de page", "Coin accentué", "Cadre"]);
      await page.locator("[data-sonner-toast]").filter({ hasText: "Masque « Cadre » appliqué." }).waitFor();
      for (let i = 0; i < 50 && (await app.invoke("cmd_deckaro_load_settings", { documentId })).ok?.master_id !== "frame"; i++) await pause(100);
      assert.equal((await app.invoke("cmd_deckaro_load_settings", { documentId })).ok.master_id, "frame");
      await page.getByRole("button", { name: "Terminer le dessin" }).click();
      for (let n = 1; n <= 3; n++) await card(page, n).locator('svg.deckaro-overlay [data-id="master-frame-top"]').waitFor({ state: "attached" });
      await photograph(page, "overlay-master");

      // Present: the presenter view, then the audience view, then back to the view.
      await page.getByRole("button", { name: "Présenter", exact: true }).click();
      const show = page.getByTestId("overlay-slideshow");
      await page.locator('[data-testid=overlay-slideshow][data-view="presenter"]').waitFor();
      // The counter beside the slide (the slide shows its own number too, as its card does).
      await show.getByText("1 / 3", { exact: true }).first().waitFor();
      await show.getByText("Bêta", { exact: true }).first().waitFor();
      await photograph(page, "slideshow-presenter");
      await show.getByRole("button", { name: "Vue public" }).click();
      await page.locator('[data-testid=overlay-slideshow][data-view="audience"]').waitFor();
      await photograph(page, "slideshow-audience");
      await show.getByRole("button", { name: "Fermer" }).click();
      await show.waitFor({ state: "detached" });
      await page.getByTestId("view-slides").waitFor();
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
    }
  });
});
