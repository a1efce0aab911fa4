// Files saved from PDFs that another program made (the office suite, one as PDF/A with an
// outline, the other rewritten by qpdf), read back by poppler and qpdf: each mark on its own
// page, nothing left of a deleted page or of a text under a cover, the same properties in
// the Info dictionary and in the XMP metadata.
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { PDFArray, PDFDict, PDFDocument, PDFName, PDFNumber, PDFRawStream, decodePDFRawStream } from "pdf-lib";
import { convertAll, officeAvailable } from "../../../test/office";
import { sanitizeAddition } from "../model/additions";
import { appendPages, deletePages, extractPages, movePages } from "../model/pages";
import type { PdfAddition, PdfWorkingDocument } from "../model/types";
import { contentTextShowCount } from "./contentCount";
import { scanTextShows } from "./contentScan";
import { locateCorrection } from "./locateCorrection";
import { openFiles } from "./openFiles";
import { openWithPdfJs } from "./pdfjs";
import { pageTextItems, type TextItem } from "./textItems";
import { pageRuns } from "./textRuns";
import { writeWorkingDocument } from "./writeDocument";
const writeWithReport = async (...a: Parameters<typeof writeWorkingDocument>) => ({ bytes: await writeWorkingDocument(...a), coveredLeft: [] });

const folder = mkdtempSync(join(tmpdir(), "varelix-pdf-saved-"));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

const NS =
  'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" ' +
  'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" ' +
  'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0"';

/** A text document with one heading and its lines per page. */
function fodt(pages: readonly (readonly string[])[]): string {
  const body = pages
    .map(([heading, ...lines], i) => `<text:h text:outline-level="1"${i > 0 ? ' text:style-name="B"' : ""}>${heading}</text:h>${lines.map((l) => `<text:p>${l}</text:p>`).join("")}`)
    .join("");
  return (
    `<?xml version="1.0" encoding="UTF-8"?><office:document ${NS} office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">` +
    "<office:meta><dc:title>Titre source</dc:title><dc:subject>Sujet source</dc:subject><meta:keyword>motsource</meta:keyword><meta:initial-creator>Auteur source</meta:initial-creator></office:meta>" +
    '<office:automatic-styles><style:style style:name="B" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/></style:style></office:automatic-styles>' +
    `<office:body><office:text>${body}</office:text></office:body></office:document>`
  );
}

const SIX = [
  ["Chapitre un", "PAGE UN SALAIRE CONFIDENTIEL 98765"],
  ["Chapitre deux", "PAGE DEUX publique", "Ligne secrete DEUXCACHE"],
  ["Chapitre trois", "PAGE TROIS texte", "ancien montant 100 euros"],
  ["Chapitre quatre", "PAGE QUATRE texte"],
  ["Chapitre cinq", "PAGE CINQ texte"],
  ["Chapitre six", "PAGE SIX texte"],
];
const OTHER = [
  ["Annexe un", "AUTRE PAGE GARDEE"],
  ["Annexe deux", "AUTRE RETIREE 4242"],
];

function run(command: string, args: readonly string[]): string {
  return execFileSync(command, args, { encoding: "latin1", timeout: 120_000, maxBuffer: 64 * 1024 * 1024 });
}

let count = 0;
function saved(bytes: Uint8Array): string {
  const file = join(folder, `out-${++count}.pdf`);
  writeFileSync(file, bytes);
  return file;
}

let six: Uint8Array;
let other: Uint8Array;

beforeAll(() => {
  if (!officeAvailable) return;
  const pdfA = 'pdf:writer_pdf_Export:{"SelectPdfVersion":{"type":"long","value":"2"},"ExportBookmarks":{"type":"boolean","value":"true"}}';
  const made = convertAll({ "six.fodt": fodt(SIX), "other.fodt": fodt(OTHER) }, pdfA);
  six = made["six.fodt"]!;
  writeFileSync(join(folder, "other.pdf"), made["other.fodt"]!);
  // The second file as qpdf rewrites it: object streams and a cross-reference stream.
  run("qpdf", ["--object-streams=generate", join(folder, "other.pdf"), join(folder, "other-qpdf.pdf")]);
  other = new Uint8Array(readFileSync(join(folder, "other-qpdf.pdf")));
}, 180_000);

/**
 * Every text the file holds: the file as qpdf writes it uncompressed, and each text operand of
 * every stream object of the saved file (qpdf leaves out what nothing references, pdf-lib reads
 * it all), decoded with each ToUnicode map of the file. With the number of page objects.
 */
async function everyText(file: string): Promise<{ text: string; pageObjects: number; elementsOffPage: number }> {
  const qdf = join(folder, `qdf-${++count}.pdf`);
  run("qpdf", ["--qdf", "--object-streams=disable", file, qdf]);
  const doc = await PDFDocument.load(readFileSync(file), { updateMetadata: false });
  const streams: Uint8Array[] = [];
  let pageObjects = 0;
  let elementsOffPage = 0;
  const pages = new Set(doc.getPages().map((p) => p.ref));
  for (const [, obj] of doc.context.enumerateIndirectObjects()) {
    if (obj instanceof PDFDict && obj.get(PDFName.of("Type")) === PDFName.of("Page")) pageObjects++;
    // A structure element holding marked content of its own must name a written page for it.
    if (obj instanceof PDFDict && obj.get(PDFName.of("Type")) === PDFName.of("StructElem")) {
      const kids = obj.get(PDFName.of("K"));
      const content = kids instanceof PDFNumber || (kids instanceof PDFArray && kids.asArray().some((k) => k instanceof PDFNumber));
      if (content && !pages.has(obj.get(PDFName.of("Pg")) as never)) elementsOffPage++;
    }
    if (!(obj instanceof PDFRawStream)) continue;
    try {
      streams.push(decodePDFRawStream(obj).decode());
    } catch {
      // Image and font data that pdf-lib cannot decode holds no text operator.
    }
  }
  const maps = streams
    .map((s) => new TextDecoder("latin1").decode(s))
    .filter((s) => s.includes("beginbfchar"))
    .map((cmap) => new Map([...cmap.matchAll(/<([0-9A-Fa-f]{2})>\s*<([0-9A-Fa-f]{4})>/g)].map((m) => [parseInt(m[1], 16), String.fromCharCode(parseInt(m[2], 16))])));
  const texts = [readFileSync(qdf).toString("latin1")];
  for (const stream of streams) {
    for (const show of scanTextShows(stream) ?? []) {
      const bytes = show.parts.flatMap((p) => ("bytes" in p ? [...p.bytes] : []));
      texts.push(String.fromCharCode(...bytes), ...maps.map((map) => bytes.map((b) => map.get(b) ?? "\0").join("")));
    }
  }
  return { text: texts.join("\n"), pageObjects, elementsOffPage };
}

const pageText = (file: string, n: number) => run("pdftotext", ["-f", String(n), "-l", String(n), file, "-"]);

/** The working page whose file page shows `marker`, with that line's text item. */
async function findLine(doc: PdfWorkingDocument, marker: string): Promise<{ at: number; item: TextItem }> {
  for (const [at, entry] of doc.pages.entries()) {
    if (!entry.sourceId) continue;
    const pdf = await openWithPdfJs(doc.sources.get(entry.sourceId)!.bytes);
    const items = await pageTextItems(await pdf.getPage(entry.index + 1), entry.rotation);
    await pdf.destroy();
    const item = items.find((i) => i.text.includes(marker));
    if (item) return { at, item };
  }
  throw new Error(`no page shows ${marker}`);
}

const runsOf = async (source: { bytes: Uint8Array }, index: number) => {
  const pdf = await openWithPdfJs(source.bytes);
  return pageRuns(await pdf.getPage(index + 1), 0);
};

function add(doc: PdfWorkingDocument, at: number, addition: unknown): PdfWorkingDocument {
  const pages = doc.pages.map((p, i) => (i === at ? { ...p, additions: [...p.additions, sanitizeAddition(addition) as PdfAddition] } : p));
  return { ...doc, pages };
}

/** A cover over "DEUXCACHE", a text on "PAGE QUATRE"'s page, a correction of "100 euros", numbers and a watermark. */
async function marked(doc: PdfWorkingDocument): Promise<PdfWorkingDocument> {
  let out: PdfWorkingDocument = { ...doc, dress: { numbers: { position: "bottom-center", start: 1, total: true, size: 10 }, watermark: { text: "FILIGRANE", color: "#888888", opacity: 0.3, size: 40 } } };
  const secret = await findLine(out, "DEUXCACHE").catch(() => null);
  if (secret) out = add(out, secret.at, { kind: "cover", x: secret.item.x - 2, y: secret.item.y - 2, w: secret.item.w + 4, h: secret.item.h + 4, color: "#ffffff" });
  const fourth = await findLine(out, "PAGE QUATRE").catch(() => null);
  if (fourth) out = add(out, fourth.at, { kind: "text", x: 60, y: 700, text: "AJOUT SUR QUATRE", size: 14 });
  const amount = await findLine(out, "ancien montant").catch(() => null);
  if (amount) {
    const entry = out.pages[amount.at];
    const source = out.sources.get(entry.sourceId!)!;
    const pdf = await openWithPdfJs(source.bytes);
    const page = await pdf.getPage(entry.index + 1);
    const [items, runs] = await Promise.all([pageTextItems(page, 0), pageRuns(page, 0)]);
    await pdf.destroy();
    const located = locateCorrection(items, runs, await contentTextShowCount(source, entry.index), amount.item.x + 5, amount.item.y + amount.item.h / 2, 0);
    if (!located.ok) throw new Error(located.message);
    out = add(out, amount.at, { ...located.correction, text: "nouveau montant 250 euros" });
  }
  return out;
}

const without = (doc: PdfWorkingDocument, ...numbers: number[]) => {
  const outcome = deletePages(doc, new Set(numbers.map((n) => doc.pages[n - 1].id)));
  if (!outcome.ok) throw new Error(outcome.error);
  return outcome.doc;
};

interface Mode {
  readonly name: string;
  readonly build: () => Promise<PdfWorkingDocument>;
  /** The line that each written page shows, in order. */
  readonly pages: readonly string[];
  /** Texts of pages left out. */
  readonly gone: readonly string[];
  /** Outline entries left. */
  readonly outline: readonly string[];
}

const openSix = () => openFiles([{ name: "six.pdf", bytes: six }]);

const MODES: readonly Mode[] = [
  {
    name: "one file, written on a copy",
    build: async () => without(await openSix(), 1),
    pages: ["PAGE DEUX", "PAGE TROIS", "PAGE QUATRE", "PAGE CINQ", "PAGE SIX"],
    gone: ["SALAIRE", "98765"],
    outline: ["Chapitre deux", "Chapitre trois", "Chapitre quatre", "Chapitre cinq", "Chapitre six"],
  },
  {
    name: "one file, its pages reordered",
    build: async () => {
      const doc = without(await openSix(), 1);
      return movePages(doc, new Set([doc.pages[4].id]), 0);
    },
    pages: ["PAGE SIX", "PAGE DEUX", "PAGE TROIS", "PAGE QUATRE", "PAGE CINQ"],
    gone: ["SALAIRE", "98765"],
    outline: [],
  },
  {
    name: "two files",
    build: async () => appendPages(without(await openSix(), 1), without(await openFiles([{ name: "other.pdf", bytes: other }]), 2)),
    pages: ["PAGE DEUX", "PAGE TROIS", "PAGE QUATRE", "PAGE CINQ", "PAGE SIX", "AUTRE PAGE GARDEE"],
    gone: ["SALAIRE", "98765", "AUTRE RETIREE", "4242"],
    outline: [],
  },
  {
    // The export of chosen pages as images renders this same written extract.
    name: "an extract",
    build: async () => {
      const doc = await marked(without(await openSix(), 1));
      return extractPages(doc, new Set([doc.pages[1].id, doc.pages[3].id]), "extrait");
    },
    pages: ["PAGE TROIS", "PAGE CINQ"],
    gone: ["SALAIRE", "98765", "PAGE DEUX", "DEUXCACHE", "PAGE QUATRE", "AJOUT SUR QUATRE", "PAGE SIX"],
    outline: ["Chapitre trois", "Chapitre cinq"],
  },
];

describe.runIf(officeAvailable)("files saved from PDFs made by other programs", () => {
  it.each(MODES)("$name: each mark on its page, nothing of what was removed", async (mode) => {
    const built = await mode.build();
    const doc = mode.name === "an extract" ? built : await marked(built);
    const meta = { ...doc.meta, title: "Nouveau titre & <plan>", subject: "", keywords: "" };
    const written = await writeWithReport({ ...doc, meta }, { runs: runsOf });
    expect(written.coveredLeft).toEqual([]);
    const file = saved(written.bytes);

    expect(spawnSync("qpdf", ["--check", file], { encoding: "utf-8" }).status).toBe(0);
    const total = mode.pages.length;
    mode.pages.forEach((line, i) => {
      const text = pageText(file, i + 1).replace(/\s+/g, " ");
      expect(text).toContain(line);
      // The watermark runs diagonally: pdftotext reads it in pieces.
      const squeezed = text.replace(/\s/g, "");
      expect(squeezed).toContain(`${i + 1}/${total}`);
      expect(squeezed).toContain("FILIGRANE");
      expect(text.includes("AJOUT SUR QUATRE")).toBe(line === "PAGE QUATRE");
      expect(text.includes("nouveau montant 250 euros")).toBe(line === "PAGE TROIS");
      expect(text).not.toContain("100 euros");
      expect(text).not.toContain("DEUXCACHE");
    });

    const everything = await everyText(file);
    expect(everything.pageObjects).toBe(total);
    expect(everything.elementsOffPage).toBe(0);
    for (const text of [...mode.gone, "DEUXCACHE", "100 euros"]) expect(everything.text, text).not.toContain(text);

    const pdf = await openWithPdfJs(written.bytes);
    expect(((await pdf.getOutline()) ?? []).map((entry) => entry.title)).toEqual(mode.outline);
    await pdf.destroy();

    const info = run("pdfinfo", [file]);
    // A file written on a copy keeps its tags for the pages it kept.
    expect(info).toMatch(mode.outline.length > 0 ? /^Tagged:\s+yes$/m : /^Tagged:\s+no$/m);
    const xmp = run("pdfinfo", ["-meta", file]);
    expect(info).toMatch(/^Title:\s+Nouveau titre & <plan>$/m);
    expect(info).toMatch(/^Author:\s+Auteur source$/m);
    expect(info).toMatch(/^Producer:\s+VARELIX Desktop$/m);
    expect(info).not.toMatch(/^(Subject|Keywords):/m);
    expect(xmp).toContain("Nouveau titre &amp; &lt;plan&gt;");
    expect(spawnSync("xmllint", ["--noout", "-"], { input: xmp }).status).toBe(0);
    expect(xmp).toContain("Auteur source");
    expect(xmp).toContain("VARELIX Desktop");
    for (const old of ["Titre source", "Sujet source", "motsource", "LibreOffice", "pdfaid"]) expect(xmp).not.toContain(old);
  });
});
