// The presentations page, on either target (target.mjs): a deck from a template, then a new
// deck edited with text, a drawn and resized shape, rich text, a chart, pasted cells and
// objects, a picture and a group, slides reordered, undo and redo, found again after a reload;
// an arrow attached to a shape, a new layer, a chart linked to a spreadsheet sheet; a milestone in the versions panel; a stored text that is not a deck opens
// as an error and stays untouched; a failed save is shown and written again. Photographs of
// the rendered slides into the artifacts.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { closeTargets, shotsDir, startApp } from "./target.mjs";

const shots = shotsDir("deckaro");
const ACCOUNT = { email: "claire@example.com", displayName: "Claire", password: "correct horse battery" };
after(closeTargets);

const saved = (page) => page.locator('[data-testid="save-status"][data-state="saved"]').waitFor();

async function photograph(page, name) {
  await mkdir(shots, { recursive: true });
  await page.screenshot({ path: join(shots, `${name}.png`), fullPage: true });
}

/** Waits until the stored deck satisfies `accept`; resolves with its document. */
async function storedWhen(app, id, accept) {
  for (let i = 0; i < 100; i++) {
    const { ok } = await app.invoke("cmd_deckaro_get_deck", { id });
    if (ok && accept(JSON.parse(ok.deck_json), ok)) return JSON.parse(ok.deck_json);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error("the stored deck never reached the expected state");
}

const onlyDeckId = async (app, name) => (await app.invoke("cmd_deckaro_list_decks", {})).ok.find((d) => d.name === name).id;
const canvas = (page) => page.getByTestId("deck-canvas");
const textOf = (deck) => JSON.stringify(deck);
// A 160 x 90 chequered picture.
const PICTURE = "iVBORw0KGgoAAAANSUhEUgAAAKAAAABaCAIAAACwpMoFAAAA+0lEQVR42u3bMQ0AIAxFwTrAReUxohYxKIChA0NzCftL/o0NMdYsv51Zfrp/umFowIYGbGjAgAHrAtYFrAsYsKEBGxqwoQHrAtYFrHsHNlbvLmDAhgZsaMCAAesC1gWsCxiwoQEbGrChAesC1gWs+wA2loO/oQEbGjBgwLqAdQHrAgZsaMCGBmxowLqAdQHrAva70FgO/oYGbGjAgAHrAtYFrAsYsKEBGxqwoQHrAtYFrAvY70JjOfgbGrChAesC1gWsCxiwoQEbGrChAQMGrAtYF7AuYL8LjeXgb2jAhgasC1gXsC5gwIYGbGjAhgYMGLAuYF3AgA3dunsAp2I61tv4PMIAAAAASUVORK5CYII=";

/**
 * Presses at slide point `from`, moves to `to` and releases, as the pointer events a hand
 * would send (the same on both targets; the window's driver has no pointer of its own).
 */
function drag(page, from, to) {
  return page.evaluate(({ from, to }) => {
    const slide = document.querySelector('[data-testid="deck-canvas"] [data-testid="slide-view"]');
    const box = slide.getBoundingClientRect();
    const k = box.width / slide.offsetWidth;
    const at = (p) => ({ clientX: box.left + p.x * k, clientY: box.top + p.y * k });
    const start = at(from);
    const target = document.elementFromPoint(start.clientX, start.clientY);
    const fire = (type, p) => target.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 1, isPrimary: true, button: 0, buttons: type === "pointerup" ? 0 : 1, ...at(p) }));
    fire("pointerdown", from);
    for (let i = 1; i <= 4; i++) fire("pointermove", { x: from.x + ((to.x - from.x) * i) / 4, y: from.y + ((to.y - from.y) * i) / 4 });
    fire("pointerup", to);
  }, { from, to });
}

/** What the system clipboard hands the page on a paste: some text, or nothing readable. */
function paste(page, text) {
  return page.evaluate((text) => {
    const data = new DataTransfer();
    if (text) data.setData("text/plain", text);
    const event = new Event("paste", { bubbles: true, cancelable: true });
    Object.defineProperty(event, "clipboardData", { value: data });
    document.body.dispatchEvent(event);
  }, text);
}

/** A picture chosen in the image button's file picker. */
function pickPicture(page, name) {
  return page.evaluate(({ b64, name }) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const data = new DataTransfer();
    data.items.add(new File([bytes], name, { type: "image/png" }));
    const input = document.querySelector('[data-testid="image-picker"]');
    input.files = data.files;
    input.dispatchEvent(new Event("change", { bubbles: true }));
  }, { b64: PICTURE, name });
}

/**
 * Clicks a button of the side panel, scrolled into view first: the window's driver does not
 * scroll the panel's own scroll area to reach a button below its fold.
 */
async function clickInPanel(page, name) {
  await page.evaluate((name) => {
    const panel = document.querySelector('[data-testid="deck-editor"] aside');
    [...panel.querySelectorAll("button")].find((b) => b.textContent === name)?.scrollIntoView({ block: "center" });
  }, name);
  await page.getByRole("button", { name, exact: true }).click();
}

const editorFocused = (page) => page.waitForFunction(() => Boolean(document.activeElement?.closest('[data-testid="element-editor"]')));
const boldRun = (node, text) => node?.type === "text" ? node.text === text && (node.marks ?? []).some((m) => m.type === "bold") : (node?.content ?? []).some((c) => boldRun(c, text));

describe("presentations page", () => {
  it("makes decks from a template and from scratch, edits, reorders, undoes, reloads, keeps versions, refuses to overwrite an unreadable deck", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "deckaro"));
      await page.reload();
      await page.getByTestId("deck-list").waitFor();
      await page.getByText("Aucune présentation pour l'instant. Créez la première.").waitFor();

      // A deck from a template: its slides, its own theme, stored as made.
      await page.getByRole("button", { name: "Depuis un modèle" }).click();
      await page.getByTestId("deck-templates").waitFor();
      await photograph(page, "template-gallery");
      await page.getByRole("button", { name: "Bilan de période" }).click();
      await page.getByTestId("deck-editor").waitFor();
      assert.equal(await page.getByTestId("slide-thumb").count(), 8);
      const reviewId = await onlyDeckId(app, "Bilan de période");
      const review = await storedWhen(app, reviewId, () => true);
      assert.equal(review.theme.id, "tableau-de-bord");
      await page.getByRole("button", { name: "Diapositive 4", exact: true }).click();
      await canvas(page).locator('[data-kind="chart"] svg path').first().waitFor();
      await photograph(page, "template-chart-slide");
      await page.getByRole("button", { name: "Toutes les présentations" }).click();
      await page.getByTestId("deck-list").waitFor();

      // A new deck: a title typed in place, a star drawn with the shape tool and resized by its corner.
      await page.getByRole("button", { name: "Nouvelle présentation" }).click();
      await page.getByTestId("deck-editor").waitFor();
      await page.getByLabel("Nom de la présentation").fill("Plan 2026");
      await canvas(page).getByText("Cliquez deux fois pour ajouter un titre").click();
      await page.keyboard.press("Enter");
      await editorFocused(page);
      await page.getByTestId("element-editor").pressSequentially("Cap sur 2026");
      await page.keyboard.press("Escape");
      await canvas(page).getByText("Cap sur 2026").waitFor();
      await page.getByRole("button", { name: "Forme" }).click();
      await page.getByRole("menuitem", { name: "Étoile" }).click();
      await drag(page, { x: 150, y: 560 }, { x: 150, y: 560 });
      await canvas(page).locator('[data-kind="shape"]').waitFor();
      await page.getByTestId("handle-se").waitFor();
      await drag(page, { x: 250, y: 625 }, { x: 350, y: 675 });
      await page.waitForFunction(() => document.querySelector('[data-kind="shape"]')?.style.width === "300px");

      // A chart, its cells typed one by one: Tab, Shift+Tab and Enter move between cells and
      // select what the reached cell holds, so typing replaces it.
      await page.getByRole("button", { name: "Graphique" }).click();
      const chart = canvas(page).locator('[data-kind="chart"]');
      await chart.click();
      await page.keyboard.press("Enter");
      await editorFocused(page);
      await page.getByRole("group", { name: "Cellules (Tab : cellule suivante, Entrée : cellule du dessous, Échap : terminer)" }).waitFor();
      await page.getByRole("textbox", { name: "Ligne 1, colonne 1", exact: true }).waitFor();
      // Typed key by key, in lower case: the window's driver types no control characters.
      for (const char of "zone") await page.keyboard.press(char);
      for (const [key, text] of [["Tab", "ventes"], ["Enter", "40"], ["Shift+Tab", "nord"], ["Enter", "sud"], ["Tab", "25"]]) {
        await page.keyboard.press(key);
        for (const char of text) await page.keyboard.press(char);
      }
      await photograph(page, "chart-cells-editing");
      await page.keyboard.press("Escape");
      await chart.locator("text").filter({ hasText: "sud" }).waitFor();

      // A text box drawn with the text tool opens for typing; bold set from the panel applies to what is typed.
      await page.getByRole("button", { name: "Texte", exact: true }).click();
      await drag(page, { x: 1000, y: 640 }, { x: 1000, y: 640 });
      await editorFocused(page);
      await clickInPanel(page, "Gras");
      await page.getByTestId("element-editor").pressSequentially("fort");
      await photograph(page, "rich-text-editing");
      await page.keyboard.press("Escape");
      await canvas(page).locator("strong").filter({ hasText: "fort" }).waitFor();

      // Cells pasted from another program become a table; the star copied and pasted becomes two.
      await paste(page, "mois\tventes\njanvier\t12");
      await canvas(page).locator('[data-kind="table"]').getByText("janvier").waitFor();
      // One of its cells changed in place: Tab then Enter reach the figure, typing replaces it.
      await canvas(page).locator('[data-kind="table"]').click();
      await page.keyboard.press("Enter");
      await editorFocused(page);
      for (const key of ["Tab", "Enter", "1", "5", "Escape"]) await page.keyboard.press(key);
      await canvas(page).locator('[data-kind="table"]').getByText("15", { exact: true }).waitFor();
      await canvas(page).locator('[data-kind="shape"]').click();
      await page.keyboard.press("Control+c");
      await paste(page, "");
      await page.waitForFunction(() => document.querySelectorAll('[data-testid="deck-canvas"] [data-kind="shape"]').length === 2);

      // A picture from the image button; then all eight objects grouped, and a press on one selects the group.
      await pickPicture(page, "damier.png");
      await canvas(page).locator('[data-kind="image"] img[alt="damier.png"]').waitFor();
      await page.keyboard.press("Escape");
      await page.keyboard.press("Control+a");
      await page.keyboard.press("Control+g");
      await page.keyboard.press("Escape");
      await canvas(page).locator('[data-kind="image"]').click();
      await page.waitForFunction(() => document.querySelectorAll('[data-testid="selection-frame"]').length === 8);
      await photograph(page, "grouped-objects");
      await page.keyboard.press("Escape");
      await page.getByRole("button", { name: "Nouvelle diapositive" }).click();
      assert.equal(await page.getByTestId("slide-thumb").count(), 2);
      await page.getByRole("button", { name: "Monter la diapositive 2" }).click();
      await photograph(page, "edited-deck");

      // Undo the move, redo it; the stored deck follows.
      await page.getByRole("button", { name: "Annuler (Ctrl+Z)" }).click();
      await page.getByRole("button", { name: "Rétablir (Ctrl+Y)" }).click();
      await saved(page);
      const id = await onlyDeckId(app, "Plan 2026");
      const stored = await storedWhen(app, id, (d) => d.slides.length === 2 && d.slides[0].layout === "titleContent");
      assert.ok(textOf(stored.slides[1]).includes("Cap sur 2026"));
      const chartStored = stored.slides[1].elements.find((e) => e.kind === "chart");
      assert.deepEqual([chartStored.chart, chartStored.cells], ["bar", [["zone", "ventes", "Série 2"], ["nord", "40", "8"], ["sud", "25", "14"], ["C", "9", "17"]]]);
      const stars = stored.slides[1].elements.filter((e) => e.kind === "shape");
      assert.deepEqual(stars.map((e) => [e.shape, e.w, e.h]), [["star", 300, 180], ["star", 300, 180]]);
      assert.ok(boldRun(stored.slides[1].elements.find((e) => e.kind === "text" && !e.role).doc, "fort"));
      assert.deepEqual(stored.slides[1].elements.find((e) => e.kind === "table").cells, [["mois", "ventes"], ["janvier", "15"]]);
      assert.equal(stored.slides[1].elements.find((e) => e.kind === "image").alt, "damier.png");
      assert.equal(new Set(stored.slides[1].elements.map((e) => e.groupId)).size, 1);
      assert.ok(stored.slides[1].elements[0].groupId);

      // A reload finds everything, in the same order.
      await page.reload();
      await page.getByTestId("deck-list").waitFor();
      await page.getByText("Plan 2026", { exact: true }).click();
      await page.getByTestId("deck-editor").waitFor();
      assert.equal(await page.getByLabel("Nom de la présentation").inputValue(), "Plan 2026");
      await page.getByRole("button", { name: "Diapositive 2", exact: true }).click();
      await canvas(page).getByText("Cap sur 2026").waitFor();
      await canvas(page).locator('[data-kind="chart"] svg text').filter({ hasText: "sud" }).waitFor();
      await photograph(page, "reloaded-deck");

      // An arrow drawn from empty space onto the top of a star attaches there; a new layer named in the layers tab.
      await page.getByRole("button", { name: "Ligne" }).click();
      await page.getByRole("menuitem", { name: "Flèche", exact: true }).click();
      await drag(page, { x: 700, y: 60 }, { x: 202, y: 497 });
      await page.locator('[data-testid="line-end-to"][data-attached="true"]').waitFor();
      await page.getByRole("tab", { name: "Calques" }).click();
      await page.getByRole("button", { name: "Calque", exact: true }).click();
      await page.getByLabel("Nom du calque").fill("Annotations");
      await page.keyboard.press("Enter");
      await page.getByTestId("layer-row").filter({ hasText: "Annotations" }).waitFor();
      await photograph(page, "layers-tab");
      const annotated = await storedWhen(app, id, (d) => d.layers.some((l) => l.name === "Annotations") && d.slides[1].elements.some((e) => e.kind === "line"));
      const arrow = annotated.slides[1].elements.find((e) => e.kind === "line");
      const star = annotated.slides[1].elements.find((e) => e.id === arrow.to.attach?.id);
      assert.deepEqual([arrow.to.attach.anchor, arrow.to.arrow, star?.shape], ["top", true, "star"]);
      await page.getByRole("tab", { name: "Objet" }).click();

      // The chart, taken out of the group, linked to a spreadsheet sheet: it shows the sheet's evaluated values.
      const book = (await app.invoke("cmd_tabrio_create_spreadsheet", { input: { name: "Budget" } })).ok;
      const [sheet] = (await app.invoke("cmd_tabrio_get_spreadsheet", { id: book.id })).ok.sheets;
      const figures = [["Trimestre", "Recettes"], ["T1", "100"], ["T2", "=B2*2"]];
      const cellsIn = figures.flatMap((row, r) => row.map((value, c) => ({ row: r, col: c, value, data_type: value.startsWith("=") ? "formula" : /^\d+$/.test(value) ? "number" : "text" })));
      assert.ok((await app.invoke("cmd_tabrio_set_cells_batch", { sheetId: sheet.id, cells: cellsIn })).ok);
      await canvas(page).locator('[data-kind="image"]').click();
      await page.keyboard.press("Control+Shift+g");
      await page.keyboard.press("Escape");
      // New objects go to free space: the chart is pressed where it was placed.
      const placedChart = annotated.slides[1].elements.find((e) => e.kind === "chart");
      const chartCentre = { x: placedChart.x + placedChart.w / 2, y: placedChart.y + placedChart.h / 2 };
      await drag(page, chartCentre, chartCentre);
      await clickInPanel(page, "Lier à une feuille du tableur…");
      await clickInPanel(page, "Lier");
      await page.getByText("Données actualisées.", { exact: true }).waitFor();
      await canvas(page).locator('[data-kind="chart"] svg text').filter({ hasText: "T2" }).waitFor();
      await photograph(page, "linked-chart");
      const linked = await storedWhen(app, id, (d) => d.slides[1].elements.some((e) => e.kind === "chart" && e.link));
      const linkedChart = linked.slides[1].elements.find((e) => e.kind === "chart");
      assert.deepEqual([linkedChart.cells, linkedChart.link.label], [[["Trimestre", "Recettes"], ["T1", "100"], ["T2", "200"]], `Budget › ${sheet.name}`]);

      // A save that fails is shown, kept, and written again once it can be.
      assert.ok((await app.invoke("cmd_auth_logout")).ok !== undefined);
      await page.getByRole("button", { name: "Nouvelle diapositive" }).click();
      await page.locator('[data-testid="save-status"][data-state="error"]').waitFor();
      await page.getByText("Non enregistré").waitFor();
      assert.ok((await app.invoke("cmd_auth_login", { email: ACCOUNT.email, password: ACCOUNT.password })).ok);
      await saved(page);
      await storedWhen(app, id, (d) => d.slides.length === 3);

      // A milestone in the versions panel, then the deck changed and described against it.
      await page.getByRole("button", { name: "Versions", exact: true }).click();
      await page.getByTestId("versions-panel").waitFor();
      await page.getByLabel("Nom de la version ou public visé").fill("Avant revue");
      await page.getByRole("button", { name: "Poser un jalon" }).click();
      await page.getByTestId("version-row").filter({ hasText: "Avant revue" }).waitFor();
      await page.getByRole("button", { name: "Nouvelle diapositive" }).click();
      await saved(page);
      await page.getByLabel("Nom de la version ou public visé").fill("Après ajout");
      await page.getByRole("button", { name: "Poser un jalon" }).click();
      await page.getByTestId("version-row").filter({ hasText: "Après ajout" }).filter({ hasText: "1 ajoutée" }).waitFor();
      await photograph(page, "versions-panel");
      await page.getByRole("button", { name: "Toutes les présentations" }).click();
      await page.getByTestId("deck-list").waitFor();

      // A stored text that is not a deck is shown as such and never written over.
      const odd = (await app.invoke("cmd_deckaro_create_deck", { input: { name: "Étrange", deck_json: "[1,2,3]" } })).ok;
      await page.reload();
      await page.getByText("Étrange", { exact: true }).click();
      await page.getByTestId("deck-unreadable").waitFor();
      assert.equal(await page.getByLabel("Contenu enregistré").inputValue(), "[1,2,3]");
      assert.equal((await app.invoke("cmd_deckaro_get_deck", { id: odd.id })).ok.deck_json, "[1,2,3]");
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
    }
  });
});
