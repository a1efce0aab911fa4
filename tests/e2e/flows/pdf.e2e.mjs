// The PDF page, on either target (target.mjs): open two files at once, highlight, hide a line,
// comment, correct a line, sign with a saved signature, move the last page first, undo and
// redo, save, and export the pages as images. The saved file is read back by Debian's own PDF tools:
// pdftotext (the hidden line is gone, the rest is there, in the new order), qpdf --check and
// pdfimages (the signature). The fixtures are made here with pdf-lib. Photographs of the
// start screen and of the annotated document into the target's artifacts.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { repoRoot } from "../harness.mjs";
import { photographer } from "./screens.mjs";
import { TARGET, closeTargets, shotsDir, startApp } from "./target.mjs";

const run = promisify(execFile);
const webRequire = createRequire(join(repoRoot, "web", "package.json"));
const { PDFDocument, StandardFonts } = webRequire("pdf-lib");
const JSZip = webRequire("jszip");
const photograph = photographer(shotsDir("pdf"));
const ACCOUNT = { email: "paul@example.com", displayName: "Paul", password: "correct horse battery" };
after(closeTargets);

/**
 * A PDF of 300 × 400 point pages, each line in Helvetica 12, baselines 40 points apart from 40
 * points down; with `field`, an empty text field of that name near the bottom of the first page.
 */
async function makePdf(pages, field) {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (const lines of pages) {
    const page = doc.addPage([300, 400]);
    lines.forEach((line, i) => page.drawText(line, { x: 20, y: 360 - i * 40, size: 12, font }));
  }
  if (field) doc.getForm().createTextField(field).addToPage(doc.getPage(0), { x: 10, y: 20, width: 140, height: 30, borderWidth: 0 });
  return Buffer.from(await doc.save()).toString("base64");
}

/** Hands files to one of the page's file inputs, as if the user had chosen them. */
const chooseFiles = (page, testId, files) =>
  page.evaluate(
    ({ testId, files }) => {
      const list = new DataTransfer();
      for (const { name, base64, type } of files) list.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name, { type }));
      const input = document.querySelector(`[data-testid="${testId}"]`);
      input.files = list.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
    },
    { testId, files },
  );

/** A pointer gesture on page `number` through `points` given in PDF points from the page's top-left corner. */
const gesture = (page, number, points) =>
  page.evaluate(
    ({ number, points }) => {
      const layer = document.querySelector(`[data-testid="pdf-page"][data-page-number="${number}"] [data-testid="pdf-layer"]`);
      const box = layer.getBoundingClientRect();
      const scale = box.width / layer.viewBox.baseVal.width;
      const at = ([x, y]) => ({ clientX: box.left + x * scale, clientY: box.top + y * scale, bubbles: true, pointerId: 1, button: 0, isPrimary: true });
      layer.dispatchEvent(new PointerEvent("pointerdown", at(points[0])));
      for (const point of points.slice(1)) layer.dispatchEvent(new PointerEvent("pointermove", at(point)));
      layer.dispatchEvent(new PointerEvent("pointerup", at(points[points.length - 1])));
    },
    { number, points },
  );

/** Drops the thumbnail `from` (from 1) on the upper half of thumbnail `to`. */
const dragThumbnail = (page, from, to) =>
  page.evaluate(
    ({ from, to }) => {
      const thumbs = document.querySelectorAll('[data-testid="pdf-thumb"]');
      const data = new DataTransfer();
      thumbs[from - 1].dispatchEvent(new DragEvent("dragstart", { bubbles: true, dataTransfer: data }));
      const box = thumbs[to - 1].getBoundingClientRect();
      thumbs[to - 1].dispatchEvent(new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: data, clientX: box.left + 5, clientY: box.top + 5 }));
    },
    { from, to },
  );

/**
 * Answers the page's next save dialogs with `path`. Chromium's requests are routed; in the
 * program window the dialog's message is answered before it reaches the shell.
 */
async function answerSaveDialog(app, path) {
  await writeFile(path, "");
  assert.ok("ok" in (await app.invoke("cmd_fs_grant", { path })), "the file is granted to the page");
  if (TARGET !== "window") {
    await app.page.route(`**/invoke/${encodeURIComponent("plugin:dialog|save")}`, (route) => route.fulfill({ json: { ok: path } }));
    return;
  }
  await app.page.evaluate((path) => {
    // Held from the window, so that the engine keeps handing out this same handler object.
    window.flowInvokeHandler ??= window.webkit.messageHandlers.invoke;
    const handler = window.flowInvokeHandler;
    handler.shellPostMessage ??= handler.postMessage.bind(handler);
    handler.postMessage = (message) => (message.cmd === "plugin:dialog|save" ? Promise.resolve({ ok: path }) : handler.shellPostMessage(message));
  }, path);
}

const toast = (page, text) => page.locator("[data-sonner-toast]").filter({ hasText: text }).first();
const additions = (page, number, selector) =>
  page.evaluate(({ number, selector }) => document.querySelectorAll(`[data-testid="pdf-page"][data-page-number="${number}"] ${selector}`).length, { number, selector });

describe("PDF page", () => {
  it("opens, annotates, hides, signs, reorders, saves and exports files that other readers accept", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const outside = await mkdtemp(join(tmpdir(), "varelix-e2e-pdf-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      const signature = await page.evaluate(() => {
        const canvas = document.createElement("canvas");
        canvas.width = 120;
        canvas.height = 40;
        const context = canvas.getContext("2d");
        context.fillStyle = "#1d4ed8";
        context.fillRect(10, 15, 100, 10);
        return canvas.toDataURL("image/png");
      });
      const kept = await app.invoke("cmd_pdf_signature_save", { input: { name: "Paraphe", dataUrl: signature, ratio: 3 }, requestId: "0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b" });
      assert.ok(kept.ok, JSON.stringify(kept));
      await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "pdf"));
      await page.reload();
      await page.getByTestId("pdf-start").waitFor();
      await photograph(page, "start");

      // Two files chosen together: one document of three pages, named after the first.
      const report = await makePdf([["Rapport public", "Numero secret 4242", "Fin du rapport"], ["Deuxième page"]]);
      const annex = await makePdf([["Annexe finale"]]);
      await chooseFiles(page, "pdf-open-input", [
        { name: "rapport.pdf", base64: report, type: "application/pdf" },
        { name: "annexe.pdf", base64: annex, type: "application/pdf" },
      ]);
      await page.getByTestId("pdf-editor").waitFor();
      await page.waitForFunction(() => document.querySelectorAll('[data-testid="pdf-thumb"]').length === 3);
      assert.equal(await page.getByLabel("Nom du document").inputValue(), "rapport");

      // Highlight the first line, hide the second, comment beside the third.
      await page.getByTestId("pdf-tool-highlight").click();
      await gesture(page, 1, [[15, 26], [60, 30], [130, 44]]);
      await page.getByTestId("pdf-tool-cover").click();
      await gesture(page, 1, [[10, 64], [200, 70], [260, 84]]);
      assert.equal(await additions(page, 1, '[data-kind="cover"]'), 1);
      await page.getByTestId("pdf-tool-comment").click();
      await gesture(page, 1, [[200, 110]]);
      await page.getByTestId("pdf-text-editor").fill("À vérifier");
      await page.getByTestId("pdf-tool-select").click();
      assert.equal(await additions(page, 1, "[data-addition]"), 3);

      // Correct the last line: its old text leaves the file.
      await page.getByTestId("pdf-tool-fix").click();
      await gesture(page, 1, [[40, 116]]);
      await page.getByTestId("pdf-fix-editor").fill("Fin corrigée");
      await page.getByTestId("pdf-tool-select").click();
      assert.equal(await additions(page, 1, "[data-addition]"), 4);

      // Sign page 2 with the saved signature.
      await page.getByTestId("pdf-sign").click();
      await page.getByTestId("pdf-saved-signature").click();
      await toast(page, "Cliquez sur la page").waitFor();
      await gesture(page, 2, [[150, 300]]);
      assert.equal(await additions(page, 2, "image"), 1);

      // The annex goes first; undo and redo the move.
      await dragThumbnail(page, 3, 1);
      const firstThumb = () => page.evaluate(() => document.querySelector('[data-testid="pdf-thumb"]').getAttribute("data-page-id"));
      const moved = await firstThumb();
      await page.getByTestId("pdf-undo").click();
      assert.notEqual(await firstThumb(), moved);
      await page.getByTestId("pdf-redo").click();
      assert.equal(await firstThumb(), moved);
      // Search without accents or capitals; number the pages.
      await page.getByLabel("Chercher dans le texte").fill("DEUXIÈME");
      await page.waitForFunction(() => document.querySelector('[data-testid="pdf-search-count"]').textContent === "1 / 1");
      await page.getByTestId("pdf-panel-properties").click();
      await page.getByText("Numéroter les pages").click();
      await photograph(page, "annotated");

      // Save, then read the file with other programs.
      const saved = join(outside, "rapport-signe.pdf");
      await answerSaveDialog(app, saved);
      await page.getByTestId("pdf-save").click();
      await toast(page, `Enregistré : ${saved}`).waitFor();
      await run("qpdf", ["--check", saved]);
      const { stdout: text } = await run("pdftotext", ["-layout", saved, "-"]);
      const pages = text.split("\f").filter((p) => p.trim() !== "");
      assert.equal(pages.length, 3);
      assert.match(pages[0], /Annexe finale/);
      assert.match(pages[1], /Rapport public/);
      assert.match(pages[1], /Fin corrigée/);
      assert.doesNotMatch(text, /Fin du rapport/, "the corrected text is gone from the file");
      assert.doesNotMatch(text, /secret|4242/, "the hidden line is gone from the file");
      assert.match(pages[2], /Deuxième page/);
      assert.match(pages[2], /3 ?\/ ?3/, "the pages are numbered");
      const { stdout: images } = await run("pdfimages", ["-list", saved]);
      assert.match(images.split("\n").slice(2).join("\n"), /^\s+3\s+\d+\s+image/m, "the signature is on the third page");
      const written = await PDFDocument.load(await readFile(saved), { updateMetadata: false });
      assert.equal(written.getProducer(), "VARELIX Desktop");

      // Export every page as PNG: one archive of three images.
      const archive = join(outside, "rapport.zip");
      await answerSaveDialog(app, archive);
      await page.getByTestId("pdf-thumb").first().click();
      await page.evaluate(() => document.querySelector('[data-testid="pdf-thumb"]').dispatchEvent(new MouseEvent("click", { bubbles: true, ctrlKey: true })));
      await page.getByLabel("Exporter les pages choisies en images PNG (toutes si aucune n'est choisie)").click();
      await toast(page, `Enregistré : ${archive}`).waitFor();
      const zip = await JSZip.loadAsync(await readFile(archive));
      assert.deepEqual(Object.keys(zip.files).sort(), ["page-1.png", "page-2.png", "page-3.png"]);

      // A 300-page file opens at once and scrolls: pages are drawn only near the view.
      await page.getByTestId("pdf-close").click();
      await page.getByTestId("pdf-start").waitFor();
      const long = await makePdf(Array.from({ length: 300 }, (_, i) => [`Page ${i + 1} du long rapport`]));
      await chooseFiles(page, "pdf-open-input", [{ name: "long.pdf", base64: long, type: "application/pdf" }]);
      await page.waitForFunction(() => document.querySelectorAll('[data-testid="pdf-page"]').length === 300);
      const drawn = () => page.evaluate(() => document.querySelectorAll('[data-testid="pdf-pages"] [data-testid="pdf-canvas"]').length);
      assert.ok((await drawn()) < 20, "only the pages near the view are drawn");
      await page.evaluate(() => {
        const pages = document.querySelector('[data-testid="pdf-pages"]');
        pages.scrollTop = pages.scrollHeight;
      });
      await page.waitForFunction(() => document.querySelector('[data-testid="pdf-page"][data-page-number="300"] [data-testid="pdf-canvas"]') !== null);
      await page.waitForFunction(() => document.querySelector('[data-testid="pdf-page"][data-page-number="1"] [data-testid="pdf-canvas"]') === null);
      assert.ok((await drawn()) < 20);

      // Closing with unsaved changes asks first.
      await page.getByLabel("Tourner à droite").click();
      await page.getByTestId("pdf-close").click();
      await page.getByRole("dialog").getByText("Fermer sans enregistrer ?").waitFor();
      await page.getByTestId("pdf-confirm").click();
      await page.getByTestId("pdf-start").waitFor();

      // A form's field edited in the panel is drawn on the page.
      await chooseFiles(page, "pdf-open-input", [{ name: "fiche.pdf", base64: await makePdf([["Fiche"]], "Nom"), type: "application/pdf" }]);
      // Dark pixels where the field lies (bottom left of the page), counted once the page is drawn.
      const ink = () => {
        const canvas = document.querySelector('[data-testid="pdf-pages"] [data-testid="pdf-canvas"][data-state="drawn"]');
        if (!canvas) return null;
        const { data } = canvas.getContext("2d").getImageData(0, canvas.height * 0.85, canvas.width * 0.5, canvas.height * 0.1);
        return data.filter((value, i) => i % 4 === 0 && value < 128).length;
      };
      await page.waitForFunction(() => document.querySelector('[data-testid="pdf-pages"] [data-testid="pdf-canvas"][data-state="drawn"]') !== null);
      assert.equal(await page.evaluate(ink), 0, "the field starts empty");
      await page.getByText("Formulaire", { exact: true }).click();
      await page.getByTestId("pdf-form").getByLabel("Nom").fill("Alice Martin");
      await page.waitForFunction(ink);
    } finally {
      const exit = await app.stop();
      await rm(dataHome, { recursive: true, force: true });
      await rm(outside, { recursive: true, force: true });
      assert.equal(exit.code ?? 0, 0);
    }
  });
});
