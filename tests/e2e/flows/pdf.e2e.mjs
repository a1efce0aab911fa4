// The PDF page, on either target (target.mjs): open two files at once, highlight, hide a line,
// comment, correct a line, sign with a saved signature, move the last page first, undo and
// redo, save, and export the pages as images; a cover over a form field is told before saving.
// The saved file is read back by Debian's own PDF tools:
// pdftotext (the hidden line is gone, the rest is there, in the new order), qpdf --check and
// pdfimages (the signature). The fixtures are made here with pdf-lib. Photographs of the
// start screen and of the annotated document into the target's artifacts.
// Then the assistant, answering through a model runtime of the test's own on 127.0.0.1: it
// reads the PDF's text and proposes a highlight that the user accepts and one undo takes back;
// an outside MCP client's read of the pages waits for the user's consent.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { repoRoot } from "../harness.mjs";
import { answerDialog, photographer } from "./screens.mjs";
import { closeTargets, shotsDir, startApp } from "./target.mjs";

const run = promisify(execFile);
const webRequire = createRequire(join(repoRoot, "web", "package.json"));
const { PDFDocument, StandardFonts } = webRequire("pdf-lib");
const JSZip = webRequire("jszip");
const { Client } = webRequire("@modelcontextprotocol/sdk/client/index.js");
const { StreamableHTTPClientTransport } = webRequire("@modelcontextprotocol/sdk/client/streamableHttp.js");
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
  await answerDialog(app, "save", path);
}

const toast = (page, text) => page.locator("[data-sonner-toast]").filter({ hasText: text }).first();
const additions = (page, number, selector) =>
  page.evaluate(({ number, selector }) => document.querySelectorAll(`[data-testid="pdf-page"][data-page-number="${number}"] ${selector}`).length, { number, selector });

const call = (name, args = {}) => ({ function: { name, arguments: args } });
/** The model's next step, from the tool results it has been sent so far. */
function scriptedStep(messages) {
  const results = messages.filter((m) => m.role === "tool").length;
  if (results === 0) return { content: "", tool_calls: [call("describe_document")] };
  if (results === 1) return { content: "", tool_calls: [call("read_pages", { from: 1 })] };
  if (results === 2) return { content: "", tool_calls: [call("highlight_text", { query: "date limite" })] };
  return { content: "La date limite est le 31 mars (page 1) ; je propose de la surligner." };
}

/** A model runtime on 127.0.0.1 that answers the script and keeps the requests it got. */
async function startModel() {
  const requests = [];
  const server = createServer((req, res) => {
    let body = "";
    req.on("data", (chunk) => (body += chunk));
    req.on("end", () => {
      const request = JSON.parse(body || "{}");
      requests.push({ path: req.url, body: request });
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(JSON.stringify({ model: "qwen", done_reason: "stop", message: scriptedStep(request.messages ?? []) }));
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { url: `http://127.0.0.1:${server.address().port}`, requests, close: () => new Promise((resolve) => server.close(resolve)) };
}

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
      // Typed key by key, as a user does: the space stays.
      await page.getByLabel("Filigrane").pressSequentially("Top secret");
      assert.equal(await page.getByLabel("Filigrane").inputValue(), "Top secret");
      // Ctrl+F in a text field is the field's, not the search's.
      await page.keyboard.press("Control+f");
      assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.closest("label")?.textContent), "Filigrane");
      // The thumbnails show what the user added.
      assert.ok((await page.getByTestId("pdf-thumb-marks").count()) > 0, "the additions are drawn on the thumbnails");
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
      // pdftotext cuts rotated text into pieces: the watermark's string is read in the
      // uncompressed content instead.
      const expanded = join(outside, "expanded.pdf");
      await run("qpdf", ["--qdf", "--object-streams=disable", saved, expanded]);
      const content = (await readFile(expanded, "latin1")).toLowerCase();
      const hex = Buffer.from("Top secret").toString("hex");
      assert.ok(content.includes(hex) || content.includes("(top secret)"), "the watermark keeps its space");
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
      // A cover over the field cannot take its value out of the file: the page says so before
      // saving, and cancelling writes nothing.
      await page.getByTestId("pdf-tool-cover").click();
      await gesture(page, 1, [[5, 344], [80, 360], [160, 386]]);
      await page.getByTestId("pdf-tool-select").click();
      const card = join(outside, "fiche.pdf");
      await answerSaveDialog(app, card);
      await page.getByTestId("pdf-save").click();
      const warning = page.getByRole("dialog");
      await warning.getByText("Du texte masqué restera dans le fichier").waitFor();
      await warning.getByText("Page 1 : du texte sous un cache").waitFor();
      await warning.getByRole("button", { name: "Annuler" }).click();
      await warning.waitFor({ state: "detached" });
      assert.equal((await readFile(card)).length, 0, "nothing is written");

      // Keywords cleared on a file saved as a copy of its source leave the file.
      await page.getByTestId("pdf-close").click();
      await page.getByTestId("pdf-confirm").click();
      await page.getByTestId("pdf-start").waitFor();
      const tagged = await PDFDocument.load(Buffer.from(await makePdf([["Notes"]]), "base64"));
      tagged.setKeywords(["confidentiel", "brouillon"]);
      const taggedBase64 = Buffer.from(await tagged.save()).toString("base64");
      await chooseFiles(page, "pdf-open-input", [{ name: "notes.pdf", base64: taggedBase64, type: "application/pdf" }]);
      await page.getByTestId("pdf-panel-properties").click();
      await page.getByLabel("Mots-clés").fill("");
      const untagged = join(outside, "notes.pdf");
      await answerSaveDialog(app, untagged);
      await page.getByTestId("pdf-save").click();
      await toast(page, `Enregistré : ${untagged}`).waitFor();
      const { stdout: info } = await run("pdfinfo", [untagged]);
      assert.doesNotMatch(info, /Keywords|confidentiel/);
    } finally {
      const exit = await app.stop();
      await rm(dataHome, { recursive: true, force: true });
      await rm(outside, { recursive: true, force: true });
      assert.equal(exit.code ?? 0, 0);
    }
  });

  it("lets the assistant read the text and propose a highlight that the user accepts and undoes; outside reads wait for consent", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const model = await startModel();
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      const settings = await app.invoke("cmd_mindra_set_settings", { input: { level: "N1", providers_json: JSON.stringify({ ollama: { base_url: model.url, model: "qwen" } }) } });
      assert.ok(settings.ok, JSON.stringify(settings));
      await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "pdf"));
      await page.reload();
      await page.getByTestId("pdf-start").waitFor();
      const contract = await makePdf([["Contrat de service", "Date limite : 31 mars"], ["Annexe"]]);
      await chooseFiles(page, "pdf-open-input", [{ name: "contrat.pdf", base64: contract, type: "application/pdf" }]);
      await page.waitForFunction(() => document.querySelectorAll('[data-testid="pdf-thumb"]').length === 2);

      // The request: two reads shown as they happen, then the highlight to review.
      const panel = page.getByTestId("assistant-panel");
      await page.getByTestId("pdf-panel-assistant").click();
      await panel.getByLabel("Votre demande").fill("Surligne la date limite");
      await panel.getByRole("button", { name: "Envoyer" }).click();
      await panel.getByText("La date limite est le 31 mars (page 1) ; je propose de la surligner.").waitFor();
      assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('[data-testid="assistant-trace"]')].map((e) => e.textContent)), [
        "A consulté la structure (2 pages)",
        "A lu la page 1 (40 caractères transmis)",
      ]);
      const proposals = panel.getByTestId("assistant-proposals");
      await proposals.getByText("Surligner « date limite » : 1 passage (pages 1)").waitFor();

      // What the model got: the PDF's instructions, its nine tools, the page's text as read.
      assert.ok(model.requests.every((r) => r.path === "/api/chat"));
      assert.match(model.requests[0].body.messages[0].content, /^Tu es l'assistant du module PDF/);
      assert.equal(model.requests[0].body.tools.length, 9);
      const read = JSON.parse(model.requests[2].body.messages.filter((m) => m.role === "tool").at(-1).content);
      assert.deepEqual(read, { pages: [{ page: 1, text: "Contrat de service\nDate limite : 31 mars" }] });
      assert.equal(await additions(page, 1, "[data-addition]"), 0, "nothing changes before the user accepts");
      await photograph(page, "assistant-proposal");

      // Accepted: the page shows the highlight; one undo takes it back.
      await proposals.getByRole("button", { name: "Accepter" }).click();
      await proposals.getByText("Changements appliqués.").waitFor();
      assert.equal(await additions(page, 1, "[data-addition]"), 1);
      await photograph(page, "assistant-accepted");
      await page.getByTestId("pdf-undo").click();
      assert.equal(await additions(page, 1, "[data-addition]"), 0);

      // An outside client: its read of the pages waits for the user, who refuses, then allows.
      const tools = [{ name: "pdf_read_pages", description: "Donne le texte de pages du PDF ouvert.", inputSchema: { type: "object", properties: { from: { type: "integer" } } } }];
      const status = (await app.invoke("cmd_mcp_start", { tools })).ok;
      const client = new Client({ name: "varelix-e2e", version: "1.0.0" });
      await client.connect(new StreamableHTTPClientTransport(new URL(status.url), { requestInit: { headers: { Authorization: `Bearer ${status.token}` } } }));
      try {
        const question = panel.getByTestId("assistant-question");
        const refused = client.callTool({ name: "pdf_read_pages", arguments: { from: 1 } });
        await question.getByText("« pdf_read_pages »", { exact: false }).waitFor();
        await question.getByRole("button", { name: "Refuser" }).click();
        assert.deepEqual(await refused, { content: [{ type: "text", text: "L'utilisateur a refusé cet appel." }], isError: true });

        const allowed = client.callTool({ name: "pdf_read_pages", arguments: { from: 1 } });
        await question.getByRole("button", { name: "Autoriser" }).click();
        const answer = await allowed;
        assert.equal(answer.isError, false);
        assert.equal(JSON.parse(answer.content[0].text).pages[0].text, "Contrat de service\nDate limite : 31 mars");
        await panel.getByText("Client extérieur : A lu la page 1 (40 caractères transmis)").waitFor();
      } finally {
        await client.close();
        await app.invoke("cmd_mcp_stop");
      }
    } finally {
      const exit = await app.stop();
      await model.close();
      await rm(dataHome, { recursive: true, force: true });
      assert.equal(exit.code ?? 0, 0);
    }
  });
});
