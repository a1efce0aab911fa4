// Font embedding over small packages written here, with the font files the build ships.
import fontkit from "@pdf-lib/fontkit";
import JSZip from "jszip";
import { describe, expect, it } from "vitest";
import { embedFonts } from "./index";
import { readFontFile } from "../../../test/fontFiles";
import { ttfToFntdata } from "./eot";
import { fontChecksum, woffToTtf } from "./woff";

const readFont = readFontFile;
const interWoff = () => readFont("inter/files/inter-latin-700-italic.woff");

describe("woffToTtf", () => {
  it("gives a font readers accept whose whole-font checksum follows the TrueType rule", async () => {
    const ttf = await woffToTtf(await interWoff());
    expect(fontChecksum(ttf)).toBe(0xb1b0afba);
    const font = fontkit.create(ttf);
    expect(font.familyName).toBe("Inter");
    expect(font.hasGlyphForCodePoint("é".codePointAt(0)!)).toBe(true);
    const tags = Array.from({ length: new DataView(ttf.buffer).getUint16(4) }, (_, i) => String.fromCharCode(...ttf.subarray(12 + 16 * i, 16 + 16 * i)));
    expect(tags).toEqual([...tags].sort());
    expect(tags).not.toContain("DSIG");
  });

  it.each([
    ["too short", new Uint8Array(43)],
    ["another signature", (b: Uint8Array) => (b.set([0x77, 0x4f, 0x46, 0x32]), b)],
    ["a table of the wrong length", (b: Uint8Array) => (new DataView(b.buffer).setUint32(44 + 12, 999_999), b)],
  ] as const)("refuses a file that is %s", async (_, damage) => {
    const bytes = typeof damage === "function" ? damage((await interWoff()).slice()) : damage;
    await expect(woffToTtf(bytes)).rejects.toThrow("Police WOFF invalide.");
  });
});

describe("ttfToFntdata", () => {
  it("wraps the font after a header that states its sizes, style and names", async () => {
    const ttf = await woffToTtf(await interWoff());
    const eot = ttfToFntdata(ttf);
    const view = new DataView(eot.buffer);
    expect(view.getUint32(0, true)).toBe(eot.length);
    expect(view.getUint32(4, true)).toBe(ttf.length);
    expect(view.getUint32(8, true)).toBe(0x00020001);
    expect(view.getUint8(27)).toBe(1); // italic
    expect(view.getUint32(28, true)).toBe(700);
    expect(view.getUint16(34, true)).toBe(0x504c);
    const familySize = view.getUint16(82, true);
    expect(new TextDecoder("utf-16le").decode(eot.subarray(84, 84 + familySize))).toBe("Inter");
    expect(eot.subarray(eot.length - ttf.length)).toEqual(ttf);
  });

  it("refuses a font without its name table", () => {
    const bare = new Uint8Array(12);
    expect(() => ttfToFntdata(bare)).toThrow("Police TrueType incomplète.");
  });
});

const slide = (runs: string) => `<p:sld xmlns:a="a" xmlns:p="p"><p:cSld><p:spTree>${runs}</p:spTree></p:cSld></p:sld>`;
const run = (typeface: string, attrs = "") => `<a:r><a:rPr lang="fr-FR"${attrs}><a:latin typeface="${typeface}"/></a:rPr><a:t>x</a:t></a:r>`;

async function pptx(slides: string[], relationships = "") {
  const zip = new JSZip();
  zip.file("[Content_Types].xml", `<?xml version="1.0"?><Types xmlns="t"><Default Extension="xml" ContentType="application/xml"/></Types>`);
  zip.file("ppt/presentation.xml", `<?xml version="1.0"?><p:presentation xmlns:p="p" xmlns:r="r"><p:sldSz cx="1" cy="1"/><p:notesSz cx="1" cy="1"/><p:defaultTextStyle/></p:presentation>`);
  zip.file("ppt/_rels/presentation.xml.rels", `<?xml version="1.0"?><Relationships xmlns="x">${relationships}</Relationships>`);
  slides.forEach((s, i) => zip.file(`ppt/slides/slide${i + 1}.xml`, s));
  return zip.generateAsync({ type: "uint8array" });
}

async function embeddedList(bytes: Uint8Array) {
  const zip = await JSZip.loadAsync(bytes);
  const presentation = (await zip.file("ppt/presentation.xml")!.async("string"))!;
  return { zip, presentation, list: /<p:embeddedFontLst>.*<\/p:embeddedFontLst>/.exec(presentation)?.[0] ?? "" };
}

describe("embedFonts in a PPTX", () => {
  it.each([
    ["no bold: regular files only", [run("Manrope"), run("Inter")], { Inter: ["regular"], Manrope: ["regular"] }],
    ["bold text: bold files too", [run("Manrope", ' b="1"'), run("Inter")], { Inter: ["regular", "bold"], Manrope: ["regular", "bold"] }],
    ["Manrope bold italic: no italic file exists", [run("Manrope", ' b="1" i="1"')], { Manrope: ["regular", "bold"] }],
    ["a quoted name", [run("&quot;DM Sans&quot;"), run("Liberation Sans")], { "DM Sans": ["regular"] }],
  ] as const)("%s", async (_, runs, expected) => {
    const out = await embedFonts(await pptx([slide(runs.join(""))]), "pptx", readFont);
    const { zip, presentation, list } = await embeddedList(out);
    const found = Object.fromEntries([...list.matchAll(/<p:embeddedFont><p:font typeface="([^"]+)" charset="0"\/>(.*?)<\/p:embeddedFont>/g)].map((m) => [m[1], [...m[2].matchAll(/<p:(\w+) r:id/g)].map((s) => s[1])]));
    expect(found).toEqual(expected);
    expect(presentation).toMatch(/<p:notesSz cx="1" cy="1"\/><p:embeddedFontLst>/);
    expect(presentation).toMatch(/<p:presentation (?=.*embedTrueTypeFonts="1")(?=.*saveSubsetFonts="1")/);
    const count = Object.values(expected).flat().length;
    expect(zip.file(`ppt/fonts/font${count}.fntdata`)).not.toBeNull();
    expect(await zip.file("[Content_Types].xml")!.async("string")).toContain(`<Default Extension="fntdata" ContentType="application/x-fontdata"/>`);
  });

  it("gives the first font the first relationship id not already taken", async () => {
    const out = await embedFonts(await pptx([slide(run("Inter"))], `<Relationship Id="rIdFont1" Type="x" Target="y"/>`), "pptx", readFont);
    const { zip, list } = await embeddedList(out);
    expect(list).toContain(`<p:regular r:id="rIdFont2"/>`);
    expect(await zip.file("ppt/_rels/presentation.xml.rels")!.async("string")).toContain(`Id="rIdFont2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/font" Target="fonts/font1.fntdata"`);
  });

  it("leaves a package alone that uses none of the program's fonts", async () => {
    const input = await pptx([slide(run("Liberation Sans") + run("Consolas"))]);
    expect(await embedFonts(input, "pptx", readFont)).toBe(input);
  });

  it("passes a conversion failure on", async () => {
    await expect(embedFonts(await pptx([slide(run("Inter"))]), "pptx", async () => new Uint8Array(10))).rejects.toThrow("Police WOFF invalide.");
  });
});

async function odp(fontFace: string, textProperties: string) {
  const zip = new JSZip();
  zip.file("mimetype", "application/vnd.oasis.opendocument.presentation", { compression: "STORE" });
  zip.file("content.xml", `<?xml version="1.0"?><office:document-content xmlns:office="o" xmlns:style="s" xmlns:fo="f" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink"><office:font-face-decls>${fontFace}</office:font-face-decls><office:automatic-styles><style:style><style:text-properties ${textProperties}/></style:style></office:automatic-styles></office:document-content>`);
  zip.file("styles.xml", `<?xml version="1.0"?><office:document-styles xmlns:office="o" xmlns:style="s"/>`);
  zip.file("META-INF/manifest.xml", `<?xml version="1.0"?><manifest:manifest xmlns:manifest="m"><manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.presentation"/></manifest:manifest>`);
  return zip.generateAsync({ type: "uint8array" });
}

describe("embedFonts in an ODP", () => {
  it("adds the used styles of the program's families as TrueType files with their declarations", async () => {
    const out = await JSZip.loadAsync(await embedFonts(await odp(`<style:font-face style:name="Inter" svg:font-family="Inter"/>`, `fo:font-weight="700" fo:font-style="italic"`), "odp", readFont));
    expect(Object.keys(out.files)[0]).toBe("mimetype");
    expect(Object.keys(out.files).filter((f) => f.startsWith("Fonts/")).sort()).toEqual(["Fonts/Inter-bold.ttf", "Fonts/Inter-boldItalic.ttf", "Fonts/Inter-italic.ttf", "Fonts/Inter-regular.ttf"]);
    const content = await out.file("content.xml")!.async("string");
    expect(content).toContain(`<svg:font-face-uri xlink:href="Fonts/Inter-boldItalic.ttf" xlink:type="simple" loext:font-style="italic" loext:font-weight="bold"><svg:font-face-format svg:string="truetype"/></svg:font-face-uri>`);
    expect(content).toContain(`xmlns:loext="urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0"`);
    const manifest = await out.file("META-INF/manifest.xml")!.async("string");
    expect(manifest).toContain(`manifest:full-path="Fonts/Inter-regular.ttf" manifest:media-type="application/x-font-ttf"`);
    expect(manifest).toContain(`manifest:full-path="settings.xml" manifest:media-type="text/xml"`);
    expect(await out.file("settings.xml")!.async("string")).toContain(`config:name="EmbedFonts" config:type="boolean">true`);
  });

  it("adds nothing to a presentation that uses Liberation Sans only", async () => {
    const input = await odp(`<style:font-face style:name="Liberation Sans"/>`, `fo:font-weight="bold"`);
    expect(await embedFonts(input, "odp", readFont)).toBe(input);
  });
});
