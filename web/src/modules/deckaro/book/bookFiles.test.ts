// The book files checked by independent readers: qpdf and pdftotext for the PDF, epubcheck
// for the EPUB. The fonts are the files the build ships, read from the installed packages.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { documentSections, readDocumentNodes } from "./documentNodes";
import { bullets, code, doc, h, p, quote, table } from "./documentFixture";
import { renderBookToEpub } from "./epubBook";
import { renderBookToPdf } from "./pdfBook";
import { MANUSCRIPT_THEMES, manuscriptThemeById } from "./themes";

const FONTSOURCE = join(__dirname, "../../../../node_modules/@fontsource");
const readFont = async (file: string) => new Uint8Array(readFileSync(join(FONTSOURCE, file)));
const folder = mkdtempSync(join(tmpdir(), "varelix-book-"));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

const run = (program: string, ...args: string[]) => execFileSync(program, args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });

const CONTENT = doc(
  p("Avant-propos : café, œuvre & « guillemets »."),
  h(1, "Premier chapitre"),
  p("Un paragraphe assez long pour être justifié sur plusieurs lignes, avec des mots en grec λόγος et en russe слово."),
  bullets("premier point", "second point"),
  quote("Une citation."),
  code("const x = 1;\nreturn x;", "ts"),
  table(["A", "B"], ["1", "2"]),
  h(1, "Deuxième chapitre"),
  h(2, "Une section"),
  p("Texte <balise> & \"guillemets\" 'apostrophes'."),
  h(1, ""),
  p("Fin."),
);

const chapters = documentSections(readDocumentNodes(CONTENT, "Mon livre").nodes, "Mon livre");

describe("book files", () => {
  it.each(MANUSCRIPT_THEMES.map((t) => t.id))("PDF in the %s theme passes qpdf and holds the text, non-Latin scripts included", async (id) => {
    const bytes = await renderBookToPdf(chapters, manuscriptThemeById(id), "Mon livre", readFont);
    const file = join(folder, `${id}.pdf`);
    writeFileSync(file, bytes);
    expect(run("qpdf", "--check", file)).toContain("No syntax or stream encoding errors");
    const pages = run("pdftotext", "-layout", file, "-").split("\f");
    expect(pages[0]).toContain("Mon livre");
    expect(pages[1]).toContain("Sommaire");
    expect(pages[1]).toMatch(/Mon livre\s+1\nPremier chapitre\s+2\n/);
    expect(pages[2]).toContain("Avant-propos");
    expect(pages[2]).toMatch(/\n\s+1\s*$/);
    expect(pages[3]).toContain("λόγος");
    expect(pages[3]).toContain("слово");
    expect(pages.join("")).toContain("œuvre");
    expect(pages.join("")).toContain("Sans titre");
    expect(run("pdfinfo", file)).toMatch(/Creator:\s+VARELIX Deckaro/);
  });

  it("keeps every contents entry of a long book, numbering from the page after the contents", async () => {
    const many = Array.from({ length: 70 }, (_, i) => ({ title: [{ text: `Chapitre numéro ${i + 1}` }], content: [] }));
    const file = join(folder, "long.pdf");
    writeFileSync(file, await renderBookToPdf(many, MANUSCRIPT_THEMES[0], "Long", readFont));
    const pages = run("pdftotext", "-layout", file, "-").split("\f");
    const contents = pages.slice(1, 4).join("\n");
    for (const i of [1, 35, 70]) expect(contents).toContain(`Chapitre numéro ${i}`);
    const firstChapterPage = pages.findIndex((page) => /^\s*Chapitre numéro 1\n/.test(page));
    expect(firstChapterPage).toBeGreaterThan(2);
    expect(pages[firstChapterPage]).toMatch(/\n\s+1\s*$/);
    expect(contents).toMatch(/Chapitre numéro 70\s+70/);
  });

  it("reports a font that cannot be read by its file", async () => {
    await expect(renderBookToPdf(chapters, MANUSCRIPT_THEMES[0], "Mon livre", () => Promise.reject(new Error("gone")))).rejects.toMatchObject({ file: "lora/files/lora-latin-400-normal.woff" });
  });

  it("EPUB passes epubcheck, twelve chapters numbered 01 to 12", async () => {
    const twelve = Array.from({ length: 12 }, (_, i) => ({ title: i === 3 ? [] : [{ text: `Chapitre <${i + 1}> & 'co'` }], content: chapters[1].content }));
    const file = join(folder, "book.epub");
    writeFileSync(file, await renderBookToEpub(twelve, MANUSCRIPT_THEMES[1], "Livre & co"));
    const listing = run("unzip", "-Z1", file).split("\n");
    expect(listing[0]).toBe("mimetype");
    expect(listing).toContain("OEBPS/chapters/ch01.xhtml");
    expect(listing).toContain("OEBPS/chapters/ch12.xhtml");
    expect(run("unzip", "-p", file, "OEBPS/chapters/ch04.xhtml")).toContain("<h1>Chapitre 4</h1>");
    // The Debian package installs a jar that not every shell can start by itself.
    expect(run("java", "-jar", "/usr/share/java/epubcheck.jar", file)).toContain("No errors or warnings");
  }, 60_000);
});
