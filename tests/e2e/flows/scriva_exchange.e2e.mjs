// Document files in and out of the documents page, each side checked by an independent
// office suite (LibreOffice, headless): a document LibreOffice writes as DOCX is imported
// from the list with its headings, table, image, footnote and page break; the page settings
// (header, footer, page numbers, view) are set in the editor, shown on the page and stored;
// the document exported as DOCX and ODT prints in LibreOffice with its text, header, footer
// and page number. The native save dialog and the shell's write are answered by the flow,
// so the files part runs against the harness only; the program window shows the same
// entries. A document opened with the program lands in a new document the same way.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, readFile, realpath, rm, writeFile } from "node:fs/promises";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { SOFFICE, answerDialog, convert, exportTo, noToasts, openFromExplorer, openWithProgram, printedText, snapshotter, toast } from "./screens.mjs";
import { TARGET, closeTargets, shotsDir, startApp } from "./target.mjs";

const photograph = snapshotter(shotsDir("scriva_exchange"));
const ACCOUNT = { email: "claire@example.com", displayName: "Claire", password: "correct horse battery" };
after(closeTargets);

const PIXEL_PNG = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";
// LibreOffice's flat XML: headings, marks, nested lists, a table, an image, a link, a footnote, a page break.
const FLAT_ODT = `<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
<style:style style:name="P9" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/></style:style>
<text:list-style style:name="L1"><text:list-level-style-bullet text:level="1" text:bullet-char="•"/></text:list-style>
<text:list-style style:name="L2"><text:list-level-style-number text:level="1" style:num-format="1"/></text:list-style>
</office:automatic-styles>
<office:body><office:text>
<text:h text:outline-level="1">Rapport annuel</text:h>
<text:p>Un texte <text:span text:style-name="T1">gras</text:span> et <text:span text:style-name="T2">italique</text:span> avec une note<text:note text:id="ftn1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>Source : enquête interne.</text:p></text:note-body></text:note> et un <text:a xlink:type="simple" xlink:href="https://example.org/">lien</text:a>.</text:p>
<text:h text:outline-level="2">Objectifs</text:h>
<text:list text:style-name="L1"><text:list-item><text:p>Premier point</text:p><text:list><text:list-item><text:p>Sous-point</text:p></text:list-item></text:list></text:list-item><text:list-item><text:p>Second point</text:p></text:list-item></text:list>
<text:list text:style-name="L2"><text:list-item><text:p>Étape une</text:p></text:list-item></text:list>
<table:table table:name="Chiffres"><table:table-column table:number-columns-repeated="2"/>
<table:table-row><table:table-cell><text:p>Mois</text:p></table:table-cell><table:table-cell><text:p>Ventes</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell><text:p>Janvier</text:p></table:table-cell><table:table-cell><text:p>1200</text:p></table:table-cell></table:table-row>
</table:table>
<text:p><draw:frame draw:name="Pixel" svg:width="2cm" svg:height="2cm" text:anchor-type="as-char"><draw:image><office:binary-data>${PIXEL_PNG}</office:binary-data></draw:image></draw:frame></text:p>
<text:p text:style-name="P9">Après le saut de page.</text:p>
</office:text></office:body></office:document>`;

async function storedDocument(invoke, title, accept = () => true) {
  for (let i = 0; i < 100; i++) {
    const found = (await invoke("cmd_scriva_list_documents", { filterDeleted: false })).ok.find((d) => d.title === title);
    if (found && accept(found)) return found;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no document titled ${title}`);
}

function assertImported(stored) {
  const json = stored.content_json;
  assert.ok(json.includes('"type":"heading","attrs":{"level":1}') && json.includes("Rapport annuel"), json.slice(0, 300));
  for (const words of ['"type":"table"', '"type":"table_cell"', "Objectifs", "Mois", "Ventes", "Janvier", '"type":"footnote","content":[{"type":"text","text":"Source : enquête interne."}]', '"type":"page_break"', "data:image/png;base64,"]) assert.ok(json.includes(words), `${words} missing`);
}

describe("document files", () => {
  it("imports LibreOffice's DOCX, sets the page, and exports documents LibreOffice prints", async (t) => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const work = await mkdtemp(join(tmpdir(), "varelix-e2e-scriva-exchange-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "scriva"));
      await page.reload();
      await page.getByTestId("scriva-list").waitFor();
      await page.getByRole("button", { name: "Importer…" }).waitFor();
      await photograph(page, "list");
      if (TARGET === "window") return t.skip("file choosers and native dialogs cannot be answered in the program window");
      if (!SOFFICE) return t.skip("LibreOffice (soffice) is not installed: the independent writer is missing");

      const flat = join(work, "Rapport.fodt");
      await writeFile(flat, FLAT_ODT);
      await convert(work, flat, "docx", join(work, "lo"));
      await page.getByTestId("document-import-file").setInputFiles(join(work, "lo", "Rapport.docx"));
      await toast(page, "Document importé").or(toast(page, "Impossible d'importer")).first().waitFor();
      const notice = await page.locator("[data-sonner-toast]").first().innerText();
      assert.equal(notice, "Document importé.");
      await page.getByTestId("scriva-editor").waitFor();
      const imported = await storedDocument(app.invoke, "Rapport");
      assertImported(imported);

      // Page settings: stored in the record and shown on the page.
      await page.getByRole("button", { name: "Mise en page" }).click();
      await page.getByLabel("En-tête").fill("Société Exemple");
      await page.getByLabel("Pied de page").fill("Confidentiel");
      await page.getByLabel("Pied de page").blur();
      await page.getByLabel("Numéros de page").check();
      await page.getByTestId("scriva-page-footer").filter({ hasText: "Confidentiel — 1" }).waitFor();
      await page.getByTestId("scriva-page-header").filter({ hasText: "Société Exemple" }).waitFor();
      const stored = await storedDocument(app.invoke, "Rapport", (d) => d.page_properties?.includes("pageNumbers\":true"));
      assert.deepEqual(JSON.parse(stored.page_properties), { header: "Société Exemple", footer: "Confidentiel", pageNumbers: true, view: "page" });
      await page.getByRole("button", { name: "Mise en page" }).click();
      await photograph(page, "page-settings");

      for (const format of ["docx", "odt"]) {
        const target = join(work, `Rapport export.${format}`);
        await exportTo(page, target, async () => {
          await page.getByRole("button", { name: "Exporter…" }).click();
          await page.getByRole("menuitem", { name: format === "docx" ? "Word (.docx)" : "OpenDocument (.odt)" }).click();
          await toast(page, "Document exporté.").waitFor();
        });
        const text = await printedText(work, target);
        for (const words of ["Rapport annuel", "gras", "Objectifs", "Premier point", "Janvier", "Source : enquête interne.", "Société Exemple", "Confidentiel — 1"]) assert.ok(text.includes(words), `${format}: ${words} missing from ${text}`);
        await noToasts(page);
      }

      // The continuous view drops the page's look and is stored too.
      await page.getByRole("button", { name: "Mise en page" }).click();
      await page.getByLabel("Affichage").selectOption("continuous");
      await page.locator('[data-testid="scriva-sheet"][data-view="continuous"]').waitFor();
      await storedDocument(app.invoke, "Rapport", (d) => d.page_properties?.includes("continuous"));

      // A file that is not a document says why and creates nothing.
      const before = (await app.invoke("cmd_scriva_list_documents", { filterDeleted: false })).ok.length;
      const broken = join(work, "cassé.docx");
      await writeFile(broken, "pas une archive");
      await page.getByRole("button", { name: "Retour aux documents" }).click();
      await page.getByTestId("scriva-list").waitFor();
      await page.getByTestId("document-import-file").setInputFiles(broken);
      await toast(page, "Impossible d'importer « cassé.docx » : not a DOCX file. Aucun document n'a été créé.").waitFor();
      assert.equal((await app.invoke("cmd_scriva_list_documents", { filterDeleted: false })).ok.length, before);
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
      await rm(work, { recursive: true, force: true });
    }
  });

  it("opens a document from the file explorer", { skip: !SOFFICE && "LibreOffice (soffice) is not installed" }, async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const work = await realpath(await mkdtemp(join(tmpdir(), "varelix-e2e-scriva-exchange-")));
    await writeFile(join(work, "Rapport.fodt"), FLAT_ODT);
    await convert(work, join(work, "Rapport.fodt"), "docx", join(work, "dossier"));
    const folder = join(work, "dossier");
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      await openFromExplorer(page, folder, join(folder, "Rapport.docx"));
      await page.getByTestId("scriva-editor").waitFor();
      await toast(page, "Document importé").waitFor();
      await photograph(page, "from-explorer");
      assertImported(await storedDocument(app.invoke, "Rapport"));
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
      await rm(work, { recursive: true, force: true });
    }
  });

  it("imports a document opened with the program", { skip: (TARGET === "window" && "files are handed to the harness only") || (!SOFFICE && "LibreOffice (soffice) is not installed") }, async () => {
    const work = await mkdtemp(join(tmpdir(), "varelix-e2e-scriva-exchange-"));
    const flat = join(work, "Rapport.fodt");
    await writeFile(flat, FLAT_ODT);
    await convert(work, flat, "odt", work);
    const app = await openWithProgram(join(work, "Rapport.odt"), ACCOUNT);
    try {
      await app.page.getByTestId("scriva-editor").waitFor();
      await app.page.getByText("Document importé.").waitFor();
      assertImported(await storedDocument(app.invoke, "Rapport"));
    } finally {
      await app.stop();
      await rm(work, { recursive: true, force: true });
    }
  });

  // The program window prints with the pages the page lays out itself: WebKit draws no page
  // margins, so the header, the footer and the numbers are the page's own. The PDF named in
  // the save dialog was granted to the pages before the start, as the dialog grants it.
  it("prints a three-page document to PDF with its header, footer and page numbers", { skip: TARGET !== "window" && "the harness has no printing: the program window prints" }, async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const work = await realpath(await mkdtemp(join(tmpdir(), "varelix-e2e-scriva-pdf-")));
    const target = join(work, "Rapport.pdf");
    await mkdir(join(dataHome, "app.varelix.desktop"), { recursive: true });
    await writeFile(join(dataHome, "app.varelix.desktop", "fs_scope.json"), JSON.stringify({ version: 1, files: [target] }));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      const text = (t) => ({ type: "text", text: t });
      const paragraph = (t) => ({ type: "paragraph", content: [text(t)] });
      const content = {
        type: "doc",
        content: [
          { type: "heading", attrs: { level: 1 }, content: [text("Bilan du premier trimestre")] },
          { type: "paragraph", content: [text("Le chiffre d'affaires progresse"), { type: "footnote", content: [text("Chiffres non audités.")] }, text(".")] },
          { type: "page_break" },
          paragraph("Deuxième page : les charges."),
          { type: "page_break" },
          paragraph("Troisième page : les perspectives."),
        ],
      };
      const { ok: created } = await app.invoke("cmd_scriva_create_document", { input: { title: "Rapport trimestriel", content_json: JSON.stringify(content), content_text: "" } });
      const pageSettings = JSON.stringify({ header: "Société Exemple", footer: "Confidentiel", pageNumbers: true, view: "page" });
      assert.ok((await app.invoke("cmd_scriva_update_document", { id: created.id, patch: { page_properties: pageSettings } })).ok);
      await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "scriva"));
      await page.reload();
      await page.getByRole("button", { name: "Rapport trimestriel", exact: true }).click();
      await page.getByTestId("scriva-editor").waitFor();
      // The save dialog answers with the granted file, as the user would name it.
      await answerDialog(app, "save", target);
      await page.getByRole("button", { name: "Exporter…" }).click();
      await page.getByRole("menuitem", { name: "PDF (.pdf)" }).click();
      // The first print of a run may wait for the desktop's print services to answer.
      let notice = null;
      for (let i = 0; i < 600 && !notice; i++) {
        notice = await page.evaluate(() => document.querySelector("[data-sonner-toast]")?.textContent ?? null);
        if (!notice) await new Promise((resolve) => setTimeout(resolve, 200));
      }
      assert.equal(notice, "Document exporté.");
      const run = promisify(execFile);
      const { stdout: info } = await run("pdfinfo", [target]);
      assert.match(info, /^Pages:\s+3$/m);
      assert.ok((await readFile(target)).length > 0);
      const pages = [];
      for (let n = 1; n <= 3; n++) pages.push((await run("pdftotext", ["-f", String(n), "-l", String(n), "-layout", target, "-"])).stdout.normalize("NFKC").replace(/\s+/g, " ").trim());
      const bodies = ["Bilan du premier trimestre", "Deuxième page : les charges.", "Troisième page : les perspectives."];
      pages.forEach((printed, i) => {
        assert.ok(printed.startsWith("Société Exemple"), `page ${i + 1}: ${printed}`);
        assert.ok(printed.includes(bodies[i]), `page ${i + 1}: ${printed}`);
        assert.ok(printed.endsWith(`Confidentiel — ${i + 1}`), `page ${i + 1}: ${printed}`);
      });
      // The note is numbered where it is called and printed at the foot of its page.
      assert.match(pages[0], /progresse ?1\./);
      assert.match(pages[0], /1 Chiffres non audités\./);
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
      await rm(work, { recursive: true, force: true });
    }
  });
});
