// Fonts embedded into an ODF package before it is written: plain TrueType files declared as
// font-face sources in the parts that name the program's families.
import type JSZip from "jszip";
import { matchFamily, type EmbeddableFamily, type FontStyle } from "./families";
import type { FontReader } from "./fontFiles";
import { styleFiles, stylesToEmbed, type UsedStyles } from "./styleFiles";
import { decodeEntities } from "./xmlText";

const PARTS = ["content.xml", "styles.xml"] as const;
const NAMESPACES: Record<string, string> = {
  loext: "urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0",
  svg: "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
  xlink: "http://www.w3.org/1999/xlink",
};
const SETTINGS = `<?xml version="1.0" encoding="UTF-8"?>
<office:document-settings xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0" xmlns:ooo="http://openoffice.org/2004/office" office:version="1.3"><office:settings><config:config-item-set config:name="ooo:configuration-settings"><config:config-item config:name="EmbedFonts" config:type="boolean">true</config:config-item><config:config-item config:name="EmbedOnlyUsedFonts" config:type="boolean">true</config:config-item></config:config-item-set></office:settings></office:document-settings>`;

const fontFaceName = (tag: string) => /\sstyle:name="([^"]*)"/.exec(tag)?.[1];

function usedStyles(parts: readonly string[]): UsedStyles {
  const used: UsedStyles = { bold: false, italic: false, boldItalic: false };
  const isBold = (tag: string) => /\sfo:font-weight="(bold|[6-9]00)"/.test(tag);
  const isItalic = (tag: string) => /\sfo:font-style="(italic|oblique)"/.test(tag);
  for (const part of parts) {
    used.bold ||= isBold(part);
    used.italic ||= isItalic(part);
    for (const m of part.matchAll(/<style:text-properties\b[^>]*>/g)) used.boldItalic ||= isBold(m[0]) && isItalic(m[0]);
  }
  return used;
}

function withNamespaces(xml: string): string {
  return xml.replace(/<office:document(-content|-styles)?\b[^>]*>/, (tag) => {
    let out = tag;
    for (const [prefix, uri] of Object.entries(NAMESPACES)) {
      if (!out.includes(`xmlns:${prefix}=`)) out = out.replace(/\s*(\/?)>$/, ` xmlns:${prefix}="${uri}"$1>`);
    }
    return out;
  });
}

const fileName = (family: EmbeddableFamily, style: FontStyle) => `Fonts/${family.name.replace(/[^A-Za-z0-9]/g, "")}-${style}.ttf`;

function fontFaceUri(path: string, style: FontStyle): string {
  const italic = style === "italic" || style === "boldItalic" ? "italic" : "normal";
  const bold = style === "bold" || style === "boldItalic" ? "bold" : "normal";
  return `<svg:font-face-uri xlink:href="${path}" xlink:type="simple" loext:font-style="${italic}" loext:font-weight="${bold}"><svg:font-face-format svg:string="truetype"/></svg:font-face-uri>`;
}

/** Adds the font files and their declarations to `zip` in place; true when anything was added. */
export async function embedOdfFonts(zip: JSZip, read?: FontReader): Promise<boolean> {
  const texts = await Promise.all(PARTS.map((p) => zip.file(p)?.async("string")));
  const parts = texts.filter((t): t is string => t !== undefined);
  const families = new Set<EmbeddableFamily>();
  for (const part of parts) for (const m of part.matchAll(/<style:font-face\b[^>]*>/g)) {
    const family = matchFamily(decodeEntities(fontFaceName(m[0]) ?? ""));
    if (family) families.add(family);
  }
  if (families.size === 0) return false;
  const used = usedStyles(parts);
  const ttfOf = styleFiles(read);
  const manifestEntries: string[] = [];
  const sources = new Map<EmbeddableFamily, string>();
  for (const family of families) {
    const uris: string[] = [];
    for (const style of stylesToEmbed(family, used)) {
      const path = fileName(family, style);
      zip.file(path, await ttfOf(family, style), { createFolders: false });
      manifestEntries.push(`<manifest:file-entry manifest:full-path="${path}" manifest:media-type="application/x-font-ttf"/>`);
      uris.push(fontFaceUri(path, style));
    }
    if (uris.length > 0) sources.set(family, `<svg:font-face-src>${uris.join("")}</svg:font-face-src>`);
  }
  if (sources.size === 0) return false;

  PARTS.forEach((name, i) => {
    const text = texts[i];
    if (text === undefined) return;
    const declared = text.replace(/<style:font-face\b[^>]*\/>/g, (tag) => {
      const family = matchFamily(decodeEntities(fontFaceName(tag) ?? ""));
      const source = family && sources.get(family);
      return source ? `${tag.replace(/\s*\/>$/, ">")}${source}</style:font-face>` : tag;
    });
    zip.file(name, withNamespaces(declared));
  });
  if (!zip.file("settings.xml")) {
    zip.file("settings.xml", SETTINGS);
    manifestEntries.push(`<manifest:file-entry manifest:full-path="settings.xml" manifest:media-type="text/xml"/>`);
  }
  const manifest = await zip.file("META-INF/manifest.xml")?.async("string");
  if (manifest !== undefined) zip.file("META-INF/manifest.xml", manifest.replace("</manifest:manifest>", `${manifestEntries.join("")}</manifest:manifest>`));
  return true;
}
