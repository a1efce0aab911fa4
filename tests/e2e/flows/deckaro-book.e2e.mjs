// Decks from documents, on either target (target.mjs): a document becomes a stored deck with
// a slide per section and a slide per table; the document view shows it as slides and as a
// book; in Chromium the book is exported as PDF and EPUB (the save dialog answered by the
// flow) and the files are checked by qpdf, pdftotext and epubcheck. Photographs into the
// artifacts.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { TARGET, closeTargets, shotsDir, startApp } from "./target.mjs";

const shots = shotsDir("deckaro-book");
const ACCOUNT = { email: "lea@example.com", displayName: "Léa", password: "correct horse battery" };
after(closeTargets);

async function photograph(page, name) {
  await mkdir(shots, { recursive: true });
  await page.screenshot({ path: join(shots, `${name}.png`), fullPage: true });
}

const text = (value) => ({ type: "text", text: value });
const paragraph = (value) => ({ type: "paragraph", content: [text(value)] });
const heading = (level, value) => ({ type: "heading", attrs: { level }, content: [text(value)] });
const cell = (value) => ({ type: "tableCell", content: [paragraph(value)] });
const CONTENT = {
  type: "doc",
  content: [
    heading(1, "Contexte"),
    paragraph("Le projet relie trois équipes autour d'un même calendrier."),
    { type: "table", content: [{ type: "tableRow", content: [cell("Équipe"), cell("Jalon")] }, { type: "tableRow", content: [cell("Nord"), cell("Mars")] }] },
    paragraph("Chaque équipe rend compte chaque mois."),
    heading(1, "Lexique"),
    paragraph("Le mot grec λόγος ouvre le lexique."),
  ],
};

const run = (program, ...args) => execFileSync(program, args, { encoding: "utf8" });
const toast = (page, value) => page.locator("[data-sonner-toast]").filter({ hasText: value }).waitFor();

/** Answers the next save dialog with `file`, made and granted beforehand as the shell would. */
async function saveTo(app, page, file) {
  await writeFile(file, "");
  assert.ok("ok" in (await app.invoke("cmd_fs_grant", { path: file })));
  await page.unroute(`**/invoke/${encodeURIComponent("plugin:dialog|save")}`);
  await page.route(`**/invoke/${encodeURIComponent("plugin:dialog|save")}`, (route) => route.fulfill({ json: { ok: file } }));
}

describe("decks from documents", () => {
  it("makes a deck from a document, shows the document as slides and as a book, exports the book", async () => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const outside = await mkdtemp(join(tmpdir(), "varelix-e2e-book-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      const created = await app.invoke("cmd_scriva_create_document", { input: { title: "Plan commun", content_json: JSON.stringify(CONTENT) } });
      assert.ok(created.ok, JSON.stringify(created));
      await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "deckaro"));
      await page.reload();
      await page.getByTestId("deck-list").waitFor();

      // The deck: a title slide, the text before the table, the table, the text after it, the lexicon.
      await page.getByRole("button", { name: "Depuis un document" }).click();
      await page.getByTestId("deck-from-document").getByRole("button", { name: "Plan commun" }).click();
      await page.getByTestId("deck-editor").waitFor();
      await page.getByText("Présentation créée à partir du document (5 diapositives). Elle est indépendante : modifier le document ne la change plus. Chaque tableau a sa propre diapositive.").waitFor();
      assert.equal(await page.getByTestId("slide-thumb").count(), 5);
      const decks = (await app.invoke("cmd_deckaro_list_decks", {})).ok;
      assert.deepEqual(decks.map((d) => d.name), ["Plan commun"]);
      const deck = JSON.parse((await app.invoke("cmd_deckaro_get_deck", { id: decks[0].id })).ok.deck_json);
      assert.deepEqual(deck.slides[2].elements.find((e) => e.kind === "table").cells, [["Équipe", "Jalon"], ["Nord", "Mars"]]);
      await photograph(page, "deck-from-document");
      await page.getByRole("button", { name: "Toutes les présentations" }).click();

      // The document view: two slides, then the book in the "roman" theme.
      await page.getByRole("button", { name: "Choisir un document…" }).click();
      await page.getByTestId("view-slides").waitFor();
      await page.getByTestId("view-count").filter({ hasText: "2 slides" }).waitFor();
      await page.getByTestId("view-slides").getByText("Lexique", { exact: true }).waitFor();
      await photograph(page, "document-view-slides");
      await page.getByLabel("Auteur / Livre").click();
      await page.getByRole("button", { name: "Roman" }).click();
      await page.getByTestId("view-book").getByText("λόγος", { exact: false }).waitFor();
      await page.getByTestId("view-count").filter({ hasText: "2 chapitres" }).waitFor();
      await photograph(page, "document-view-book");

      if (TARGET === "harness") {
        const pdf = join(outside, "livre.pdf");
        await saveTo(app, page, pdf);
        await page.getByRole("button", { name: "Exporter le livre en PDF" }).click();
        await toast(page, "PDF exporté.");
        assert.match(run("qpdf", "--check", pdf), /No syntax or stream encoding errors/);
        const pages = run("pdftotext", "-layout", pdf, "-").split("\f");
        assert.match(pages[0], /Plan commun/);
        assert.match(pages[1], /Contexte\s+1\n/);
        assert.match(pages[3], /λόγος/);

        const epub = join(outside, "livre.epub");
        await saveTo(app, page, epub);
        await page.getByRole("button", { name: "Exporter le livre en ePub" }).click();
        await toast(page, "ePub exporté.");
        assert.match(run("java", "-jar", "/usr/share/java/epubcheck.jar", epub), /No errors or warnings/);
      }
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
      await rm(outside, { recursive: true, force: true });
    }
  });
});
