// @vitest-environment jsdom
import JSZip from "jszip";
import { describe, expect, it, vi } from "vitest";

// The fonts' own tests check the embedding (jsdom has no decompression stream for the font files).
vi.mock("../fonts", () => ({ embedFonts: async (bytes: Uint8Array) => bytes }));
import { docText } from "../model/text";
import type { DeckDocument, SlideElement } from "../model/types";
import { deckFileName, documentFileName } from "./fileNames";
import { deckNameOfFile, isOdpName } from "./importFile";
import { lengthPx } from "./odfStyles";
import { cm, odfText } from "./odfWrite";
import { boxOf } from "./odpElements";
import { odpToDeck } from "./odpReader";
import { buildOdpParts, deckToOdp } from "./odpWriter";
import { pptxToDeck } from "./pptxReader";
import { deckToPptx } from "./pptxWriter";
import { docToRuns } from "./pptxRuns";
import { exchangeDeck } from "./testDeck";
import { readEntryBytes, ZipLimitError } from "./zipRead";

const texts = (deck: DeckDocument) => deck.slides.map((s) => s.elements.map((e) => ("doc" in e && e.doc ? docText(e.doc) : e.kind === "table" ? e.cells.flat().join(" ") : "")).join(" | "));
const ofKind = <K extends SlideElement["kind"]>(deck: DeckDocument, kind: K) => deck.slides.flatMap((s) => s.elements).filter((e): e is Extract<SlideElement, { kind: K }> => e.kind === kind);

describe("OpenDocument round trip through our own reader", () => {
  it("keeps texts, lists, shape kinds, rotation, lines, tables, images, notes and hidden slides", async () => {
    const { deck, report } = await odpToDeck(await deckToOdp(exchangeDeck(), { title: "Plan" }));
    expect(report).toMatchObject({ slides: 2, images: 1, tables: 1, lines: 1, shapes: 1, skipped: { tables: 0, charts: 0, media: 0, images: 0, other: 0 } });
    expect(texts(deck)[0]).toContain("Cap sur 2026");
    expect(texts(deck)[0]).toContain("Premier point\nSecond point");
    const [shape] = ofKind(deck, "shape");
    expect(shape).toMatchObject({ shape: "diamond", rotation: 30, stroke: { dash: "dashed" } });
    expect(shape.x).toBeCloseTo(900, 1);
    expect(shape.y).toBeCloseTo(100, 1);
    expect(ofKind(deck, "text")[1].doc.content?.[0].type).toBe("bulletList");
    expect(ofKind(deck, "line")[0]).toMatchObject({ from: { arrow: true }, routing: "straight" });
    expect(ofKind(deck, "table")[0].cells).toEqual([["Mois", "Ventes"], ["Janvier", "12"]]);
    expect(ofKind(deck, "image")[0]).toMatchObject({ alt: "Carré rouge", src: expect.stringMatching(/^data:image\/png;base64,/) });
    expect(deck.slides.map((s) => [s.notes, s.skipped])).toEqual([["Notes de l'orateur", undefined], ["", true]]);
  });

  it("writes one empty page for a deck without slides and a portrait page layout for a portrait deck", () => {
    const parts = buildOdpParts({ ...exchangeDeck(), slides: [], size: { w: 720, h: 1280 } }, { title: "Vide" });
    expect(parts.content).toContain('<draw:page draw:name="Diapositive 1"');
    expect(parts.styles).toContain('style:print-orientation="portrait"');
  });
});

describe("PowerPoint round trip through our own reader", () => {
  it("keeps texts, the table, the image, notes and the hidden slide", async () => {
    const blob = await deckToPptx(exchangeDeck(), "Plan");
    const { deck, report } = await pptxToDeck(new Uint8Array(await blob.arrayBuffer()));
    expect(report).toMatchObject({ slides: 2, images: 1, tables: 1 });
    expect(texts(deck)[0]).toContain("Cap sur 2026");
    expect(texts(deck)[0]).toContain("Premier point");
    expect(ofKind(deck, "shape")[0]).toMatchObject({ shape: "diamond", rotation: 30 });
    expect(ofKind(deck, "table")[0].cells).toEqual([["Mois", "Ventes"], ["Janvier", "12"]]);
    expect(deck.slides.map((s) => [s.notes, s.skipped])).toEqual([["Notes de l'orateur", undefined], ["", true]]);
  });

  it("leaves out elements of layers that are hidden or not printed", async () => {
    const source = exchangeDeck();
    const deck = { ...source, layers: source.layers.map((l) => (l.id === "contenu" ? { ...l, print: false } : l)) };
    await expect(pptxToDeck(new Uint8Array(await (await deckToPptx(deck, "x")).arrayBuffer()))).resolves.toMatchObject({ report: { texts: 0, shapes: 0, images: 0 } });
  });
});

async function zipOf(files: Record<string, string>): Promise<Uint8Array> {
  const zip = new JSZip();
  for (const [name, text] of Object.entries(files)) zip.file(name, text);
  return zip.generateAsync({ type: "uint8array", compression: "DEFLATE" });
}

describe("refused files", () => {
  const doctype = '<?xml version="1.0"?><!DOCTYPE x [<!ENTITY a "aaaa">]><x>&a;</x>';
  it.each([
    ["PowerPoint with a document type", () => zipOf({ "ppt/presentation.xml": doctype }).then(pptxToDeck), "Ce fichier n'est pas une présentation PowerPoint lisible."],
    ["OpenDocument with a document type", () => zipOf({ "content.xml": doctype }).then(odpToDeck), "Ce fichier n'est pas une présentation OpenDocument lisible."],
    ["PowerPoint that is not a zip", () => pptxToDeck(new TextEncoder().encode("bonjour")), "Ce fichier n'est pas une présentation PowerPoint lisible."],
    ["OpenDocument without pages", () => zipOf({ "content.xml": '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"><office:body><office:presentation/></office:body></office:document-content>' }).then(odpToDeck), "Aucune diapositive lisible dans ce fichier."],
  ])("%s", async (_name, read, message) => {
    await expect(read()).rejects.toThrow(message);
  });

  it("stops inflating an entry past its budget", async () => {
    const zip = await JSZip.loadAsync(await zipOf({ "big.xml": "a".repeat(200_000) }));
    await expect(readEntryBytes(zip, "big.xml", 100_000)).rejects.toBeInstanceOf(ZipLimitError);
    await expect(readEntryBytes(zip, "big.xml", 300_000)).resolves.toHaveLength(200_000);
  });
});

describe("mappings", () => {
  it.each([
    ["2cm", 75.59], ["10 mm", 37.8], ["1in", 96], ["12pt", 16], ["1pc", 16], ["-3px", -3], ["3", undefined], ["2 em", undefined],
  ])("lengthPx(%s)", (text, px) => expect(lengthPx(text)).toBe(px));

  it("reads a frame's box, and a rotated frame's box and angle", () => {
    const frame = (a: string) => new DOMParser().parseFromString(`<f xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" svg:width="10cm" svg:height="5cm" ${a}/>`, "application/xml").documentElement;
    expect(boxOf(frame('svg:x="2cm" svg:y="1cm"'))).toEqual({ x: 75.59, y: 37.8, w: 377.95, h: 188.98 });
    const rotated = boxOf(frame('draw:transform="rotate (0.5235988) translate (2cm 8cm)"'))!;
    expect(rotated.rotation).toBe(330);
    const t = (-30 * Math.PI) / 180, cx = rotated.x + rotated.w / 2, cy = rotated.y + rotated.h / 2;
    // The frame's rotated top-left corner lands on the translation.
    expect(cx - (rotated.w / 2) * Math.cos(t) + (rotated.h / 2) * Math.sin(t)).toBeCloseTo(75.59, 1);
    expect(cy - (rotated.w / 2) * Math.sin(t) - (rotated.h / 2) * Math.cos(t)).toBeCloseTo(302.36, 1);
  });

  it.each([
    ["a     b", 'a <text:s text:c="4"/>b'], ["   a", '<text:s text:c="3"/>a'], ["a  b", "a <text:s/>b"], ["x\ty\nz\r<&>", "x<text:tab/>y<text:line-break/>z&lt;&amp;&gt;"],
  ])("odfText(%j)", (text, xml) => expect(odfText(text)).toBe(xml));

  it("writes a 1280-pixel width as centimetres", () => expect(cm(1280)).toBe("33.867cm"));

  it.each([
    ['Bilan:T1//T2*"final"', "pptx", "Bilan T1 T2 final.pptx"], ["???", "odp", "presentation.odp"],
  ])("deck file name of %j", (name, ext, file) => expect(deckFileName(name, ext)).toBe(file));

  it("makes document file names without the refused characters", () => expect(documentFileName("  Rapport:  annuel  ", "pptx")).toBe("Rapport annuel.pptx"));

  it.each([
    ["Plan.PPTX", false, "Plan"], ["notes.odp.pptx", false, "notes.odp"], ["Revue.OdP", true, "Revue"],
  ])("file %s", (name, odp, deckName) => {
    expect(isOdpName(name)).toBe(odp);
    expect(deckNameOfFile(name)).toBe(deckName);
  });

  it("turns rich text into runs with bullets, marks and one break between paragraphs", () => {
    const runs = docToRuns({ type: "doc", content: [
      { type: "paragraph", attrs: { textAlign: "center" }, content: [{ type: "text", text: "Titre", marks: [{ type: "bold" }, { type: "textStyle", attrs: { color: "#0f766e", fontSize: "18.5pt" } }] }] },
      { type: "orderedList", content: [{ type: "listItem", content: [{ type: "paragraph", content: [{ type: "text", text: "Un" }] }, { type: "bulletList", content: [{ type: "listItem", content: [{ type: "paragraph", content: [{ type: "text", text: "Sous" }] }] }] }] }] },
      { type: "paragraph" },
    ] });
    expect(runs).toEqual([
      { text: "Titre", options: { align: "center", bold: true, color: "0F766E", fontSize: 18.5, breakLine: true } },
      { text: "Un", options: { bullet: { type: "number" }, indentLevel: 0, breakLine: true } },
      { text: "Sous", options: { bullet: { code: "2022" }, indentLevel: 1, breakLine: true } },
      { text: "", options: {} },
    ]);
  });
});
