// @vitest-environment jsdom
// The document import: what the readers' HTML becomes in the editor (tables, notes, page
// breaks, links and pictures), and files that cannot be read or must not be, which say why
// and give nothing. Files the office suite makes are read in roundTrip.test.ts.
import JSZip from "jszip";
import { describe, expect, it } from "vitest";
import { htmlToDocument, readDocumentFile, UnreadableDocument } from "./readDocument";

type Json = { type: string; attrs?: Record<string, unknown>; content?: Json[]; text?: string; marks?: { type: string; attrs?: Record<string, unknown> }[] };

const blocksOf = (b: Json): string => `${b.type}${b.attrs?.level ? String(b.attrs.level) : ""}`;
const texts = (node: Json): string => (node.text ?? "") + (node.content ?? []).map(texts).join("");
const find = (node: Json, test: (n: Json) => boolean): Json[] => [...(test(node) ? [node] : []), ...(node.content ?? []).flatMap((c) => find(c, test))];

describe("html into the editor's schema", () => {
  it("keeps tables with their header cells and merged cells", () => {
    const { doc } = htmlToDocument('<table><tr><th>a</th><th>b</th></tr><tr><td colspan="2"><p>1</p></td></tr></table>');
    const table = (doc.toJSON() as Json).content![0]!;
    expect(table.content!.map((row) => row.content!.map((c) => [c.type, c.attrs?.colspan, texts(c)]))).toEqual([
      [
        ["table_header", 1, "a"],
        ["table_header", 1, "b"],
      ],
      [["table_cell", 2, "1"]],
    ]);
  });

  it("puts a note's text where the DOCX reader's numbered call was, and drops the list at the end", () => {
    const { doc } = htmlToDocument('<p>Texte<sup><a href="#footnote-1" id="footnote-ref-1">[1]</a></sup> suite</p><ol><li id="footnote-1"><p>La <strong>note</strong> <a href="#footnote-ref-1">↑</a></p></li></ol>');
    const json = doc.toJSON() as Json;
    expect(json.content!.map(blocksOf)).toEqual(["paragraph"]);
    const note = find(json, (n) => n.type === "footnote");
    expect(note.map(texts)).toEqual(["La note"]);
    expect(find(note[0]!, (n) => n.marks?.some((m) => m.type === "strong") ?? false).map(texts)).toEqual(["note"]);
    expect(texts(json)).toBe("TexteLa note suite");
  });

  it.each([
    ["<p>avant<span data-page-break-here></span>après</p>", [["paragraph", "avant"], ["page_break", ""], ["paragraph", "après"]]],
    ["<p><span data-page-break-here></span></p><p>suite</p>", [["page_break", ""], ["paragraph", "suite"]]],
    ["<h1>Titre<span data-page-break-here></span></h1>", [["heading", "Titre"], ["page_break", ""]]],
  ])("splits %s at its page break", (html, expected) => {
    expect(((htmlToDocument(html).doc.toJSON() as Json).content ?? []).map((b) => [b.type, texts(b)])).toEqual(expected);
  });

  it("keeps only links a reader may follow, and never an image to fetch", () => {
    const hrefs = ["https://example.org/", "mailto:a@example.org", "javascript:alert(1)", " JaVaScRiPt:alert(1)", "java\tscript:alert(1)", "vbscript:x", "data:text/html,<script>", "file:///etc/passwd"];
    const { doc, dropped } = htmlToDocument(`<p>${hrefs.map((h, i) => `<a href="${h}">l${i}</a>`).join(" ")}<img src="https://example.org/x.png"><img src="file:///tmp/x.png"></p>`);
    const json = doc.toJSON() as Json;
    expect(find(json, (n) => n.marks?.some((m) => m.type === "link") ?? false).map((n) => n.marks![0]!.attrs!.href)).toEqual(["https://example.org/", "mailto:a@example.org"]);
    expect(find(json, (n) => n.type === "image")).toEqual([]);
    expect(dropped).toEqual({ images: 2 });
  });
});

describe("the page style of a file", () => {
  const flat = (master: string) =>
    new TextEncoder().encode(
      `<?xml version="1.0"?><office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"><office:master-styles><style:master-page style:name="Standard">${master}</style:master-page></office:master-styles><office:body><office:text><text:p>x</text:p></office:text></office:body></office:document>`,
    );
  it.each([
    ["<style:header><text:p>Rapport</text:p></style:header>", { header: "Rapport", footer: "", pageNumbers: false }, {}],
    ['<style:footer><text:p>Page <text:page-number>3</text:page-number> sur <text:page-count>9</text:page-count></text:p></style:footer>', { header: "", footer: "", pageNumbers: true }, { pageFields: 1 }],
    ['<style:footer><text:p>Confidentiel | p. <text:page-number/></text:p></style:footer>', { header: "", footer: "Confidentiel", pageNumbers: true }, {}],
    ['<style:header><text:p>Titre</text:p><text:p><text:date>1 mai</text:date></text:p></style:header><style:footer><text:p>Interne – <text:page-number/></text:p></style:footer>', { header: "Titre", footer: "Interne", pageNumbers: true }, { pageFields: 1 }],
    ['<style:header><text:p><text:page-number/></text:p></style:header>', { header: "", footer: "", pageNumbers: true }, { pageFields: 1 }],
    ["", null, {}],
  ])("reads %s", async (master, page, dropped) => {
    const read = await readDocumentFile(flat(master), "a.fodt");
    expect(read.page).toEqual(page);
    expect(read.dropped).toEqual(dropped);
  });
});

it("reads a file's script links as text and never fetches its remote pictures", async () => {
  const fodt = `<?xml version="1.0"?><office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:xlink="http://www.w3.org/1999/xlink"><office:body><office:text><text:p><text:a xlink:href="&#x6A;avascript:alert(1)">piège</text:a> <text:a xlink:href="https://example.org/">sûr</text:a><draw:frame><draw:image xlink:href="https://example.org/x.png"/></draw:frame></text:p></office:text></office:body></office:document>`;
  const { doc, dropped } = await readDocumentFile(new TextEncoder().encode(fodt), "a.fodt");
  const json = doc.toJSON() as Json;
  expect(texts(json)).toBe("piège sûr");
  expect(find(json, (n) => n.marks?.some((m) => m.type === "link") ?? false).map(texts)).toEqual(["sûr"]);
  expect(dropped).toEqual({ images: 1 });
});

describe("files that cannot be read", () => {
  it.each([
    ["rapport.txt", new Uint8Array([1]), /unsupported/],
    ["vide.docx", new Uint8Array(), /empty/],
    ["faux.docx", new TextEncoder().encode("pas une archive"), /not a DOCX/],
    ["faux.odt", new Uint8Array([0x50, 0x4b, 3, 4, 0, 0]), /archive cannot be read/],
    ["faux.fodt", new TextEncoder().encode("<office:document"), /damaged/],
    ["entite.fodt", new TextEncoder().encode('<?xml version="1.0"?><!DOCTYPE x [<!ENTITY a "b">]><x/>'), /refused/],
  ])("%s says why", async (name, bytes, message) => {
    const read = readDocumentFile(bytes, name);
    await expect(read).rejects.toBeInstanceOf(UnreadableDocument);
    await expect(read).rejects.toThrow(message);
  });
});

describe("files that never end", () => {
  const CONTENT = `<?xml version="1.0"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:text><text:p>Bonjour</text:p></office:text></office:body></office:document-content>`;
  const odt = async (parts: Record<string, Uint8Array | string>) => {
    const zip = new JSZip();
    zip.file("mimetype", "application/vnd.oasis.opendocument.text", { compression: "STORE" });
    for (const [name, data] of Object.entries(parts)) zip.file(name, data);
    return zip.generateAsync({ type: "uint8array", compression: "DEFLATE" });
  };

  it("reads a sound package", async () => {
    expect(texts((await readDocumentFile(await odt({ "content.xml": CONTENT }), "a.odt")).doc.toJSON() as Json)).toBe("Bonjour");
  });

  it.each([
    // An unreferenced picture and a style part that say they inflate to 300 MB each.
    ["declared beyond the limits", async () => declareSize(declareSize(await odt({ "content.xml": CONTENT, "styles.xml": "<x/>", "Pictures/big.png": "x" }), "styles.xml", 300e6), "Pictures/big.png", 300e6), /styles\.xml inflates to 286 MB, more than the 64 MB/],
    // 48 MiB of spaces that claim to be 1 KiB.
    ["larger than it declares", async () => declareSize(await odt({ "content.xml": CONTENT.replace("Bonjour", "Bonjour".padEnd(48 << 20)) }), "content.xml", 1024), /content\.xml inflates to more than the 1 KB it declares/],
    ["nested without end", async () => odt({ "content.xml": CONTENT.replace("Bonjour", "<text:span>".repeat(5000) + "x" + "</text:span>".repeat(5000)) }), /nests its elements deeper than 200 levels/],
  ])("refuses a package %s, before reading its text", async (_, make, message) => {
    await expect(readDocumentFile(await make(), "bombe.odt")).rejects.toThrow(message);
  });

  it("refuses a DOCX whose parts inflate beyond what they declare before its reader opens it", async () => {
    const zip = new JSZip();
    zip.file("word/document.xml", "<w:document/>".padEnd(8 << 20));
    const bytes = declareSize(await zip.generateAsync({ type: "uint8array", compression: "DEFLATE" }), "word/document.xml", 100);
    await expect(readDocumentFile(bytes, "bombe.docx")).rejects.toThrow(/document\.xml inflates to more than/);
  });
});

/** Rewrites the size the package's directory declares for `name`. */
function declareSize(zip: Uint8Array, name: string, size: number): Uint8Array {
  const view = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
  const wanted = new TextEncoder().encode(name);
  for (let i = 0; i + 46 < zip.length; i++) {
    if (view.getUint32(i, true) !== 0x02014b50) continue;
    const length = view.getUint16(i + 28, true);
    if (length === wanted.length && wanted.every((b, k) => zip[i + 46 + k] === b)) {
      view.setUint32(i + 24, size, true);
      return zip;
    }
  }
  throw new Error(`${name} is not in the package`);
}
