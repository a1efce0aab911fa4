// @vitest-environment jsdom
// Document exports: what the office suite prints of DOCX and ODT, with the page settings,
// and DOCX read back by our own import unchanged in content.
import { describe, expect, it } from "vitest";
import { convert, officeAvailable, pdfText } from "../../../test/office";
import { readDocumentFile } from "./readDocument";
import { htmlToDocument } from "./readDocument";
import { DEFAULT_PAGE_PROPERTIES, readPageProperties, writePageProperties } from "./pageProperties";
import { PIXEL_PNG } from "./testing/fixtureDocument";
import { documentToDocx, documentToOdt, pictureOf } from "./writeDocument";

const SOURCE = htmlToDocument(
  `<h1>Rapport annuel</h1><p>Un texte <strong>gras</strong>, <em>italique</em>, <u>souligné</u> et un <a href="https://example.org/">lien</a>.</p>` +
    `<h2>Objectifs</h2><ul><li><p>Premier point</p><ol><li><p>Sous-point</p></li></ol></li><li><p>Second point</p></li></ul>` +
    `<blockquote><p>Une citation</p></blockquote><p><img src="data:image/png;base64,${PIXEL_PNG}"></p>` +
    `<table><tr><th><p>A</p></th><th><p>B</p></th><th><p>C</p></th></tr><tr><td rowspan="2"><p>fusion</p></td><td colspan="2"><p>large</p></td></tr><tr><td><p>x</p></td><td><p>y</p></td></tr></table>` +
    `<p><s>barré</s> avec note<sup data-footnote="">La <em>note</em>.</sup></p><div data-page-break=""></div><p>Fin du texte.</p>`,
).doc;
const PAGE = { header: "Société Exemple", footer: "Confidentiel", pageNumbers: true, view: "page" as const };

describe("page settings", () => {
  it.each([
    [null, DEFAULT_PAGE_PROPERTIES],
    ["not json", DEFAULT_PAGE_PROPERTIES],
    ['{"header":"En-tête\\nsur deux lignes","pageNumbers":true,"view":"continuous"}', { header: "En-tête sur deux lignes", footer: "", pageNumbers: true, view: "continuous" }],
    ['{"header":42,"view":"other","pageNumbers":"yes"}', DEFAULT_PAGE_PROPERTIES],
  ])("reads %j", (text, expected) => {
    expect(readPageProperties(text)).toEqual(expected);
  });

  it("keeps members it does not know when it writes", () => {
    expect(JSON.parse(writePageProperties('{"zoom":1.5,"header":"a"}', { ...DEFAULT_PAGE_PROPERTIES, footer: "b" }))).toEqual({ zoom: 1.5, header: "", footer: "b", pageNumbers: false, view: "page" });
  });

  it("measures pictures from their headers", () => {
    expect(pictureOf(`data:image/png;base64,${PIXEL_PNG}`)).toMatchObject({ type: "png", width: 1, height: 1 });
    expect(pictureOf("data:image/svg+xml;base64,PHN2Zy8+")).toBeNull();
  });
});

describe("document exports", () => {
  it("reads its own DOCX back unchanged in content", async () => {
    const back = await readDocumentFile(await documentToDocx(SOURCE, "Rapport", PAGE), "Rapport.docx");
    expect(back.doc.toJSON()).toEqual(SOURCE.toJSON());
  });

  it("reads its own ODT back unchanged in content", async () => {
    const back = await readDocumentFile(await documentToOdt(SOURCE, "Rapport", PAGE), "Rapport.odt");
    expect(back.doc.toJSON()).toEqual(SOURCE.toJSON());
  });

  describe.runIf(officeAvailable)("printed by the office suite", () => {
    it.each(["docx", "odt"] as const)("%s shows the text, the header, the footer and the page number", async (format) => {
      const bytes = format === "docx" ? await documentToDocx(SOURCE, "Rapport", PAGE) : await documentToOdt(SOURCE, "Rapport", PAGE);
      const text = pdfText(convert(`rapport.${format}`, bytes, ["pdf"]).pdf!).replace(/\s+/g, " ");
      for (const words of ["Rapport annuel", "gras", "souligné", "Objectifs", "Premier point", "Sous-point", "Une citation", "Fin du texte.", "Société Exemple"]) expect(text).toContain(words);
      expect(text).toMatch(/Confidentiel — 1/);
    });
  });
});
