// Fonts embedded into a PPTX package: each of the program's families the slides use, in the
// styles they use, as Embedded OpenType parts listed in the presentation part.
import JSZip from "jszip";
import { ttfToFntdata } from "./eot";
import { EMBEDDABLE_FAMILIES, matchFamily, type EmbeddableFamily, type FontStyle } from "./families";
import type { FontReader } from "./fontFiles";
import { styleFiles, stylesToEmbed, type UsedStyles } from "./styleFiles";
import { decodeEntities, escapeXmlText } from "./xmlText";

const SCANNED_FOLDERS = ["ppt/slides/", "ppt/slideLayouts/", "ppt/slideMasters/", "ppt/notesSlides/"];
const FONT_RELATIONSHIP = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/font";
const EMPTY_RELATIONSHIPS = `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"></Relationships>`;
const STYLE_ELEMENT: Record<FontStyle, string> = { regular: "p:regular", bold: "p:bold", italic: "p:italic", boldItalic: "p:boldItalic" };

const directlyInside = (path: string) => SCANNED_FOLDERS.some((folder) => path.startsWith(folder) && !path.slice(folder.length).includes("/"));

function usedFamilies(parts: readonly string[]): EmbeddableFamily[] {
  const found = new Set<EmbeddableFamily>();
  for (const part of parts) for (const m of part.matchAll(/\btypeface="([^"]*)"/g)) {
    const family = matchFamily(decodeEntities(m[1]));
    if (family) found.add(family);
  }
  return EMBEDDABLE_FAMILIES.filter((f) => found.has(f)).sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
}

function usedStyles(parts: readonly string[]): UsedStyles {
  const used: UsedStyles = { bold: false, italic: false, boldItalic: false };
  for (const part of parts) for (const m of part.matchAll(/<a:(?:rPr|defRPr|endParaRPr)\b[^>]*>/g)) {
    const bold = /\sb="1"/.test(m[0]), italic = /\si="1"/.test(m[0]);
    used.bold ||= bold;
    used.italic ||= italic;
    used.boldItalic ||= bold && italic;
  }
  return used;
}

function insertAfter(xml: string, element: string, inserted: string): string | null {
  const start = xml.search(new RegExp(`<${element}[\\s/>]`));
  if (start < 0) return null;
  const open = xml.indexOf(">", start);
  if (open < 0) return null;
  let end = open + 1;
  if (xml[open - 1] !== "/") {
    const close = xml.indexOf(`</${element}>`, open);
    if (close < 0) return null;
    end = close + element.length + 3;
  }
  return xml.slice(0, end) + inserted + xml.slice(end);
}

function withPresentationFlags(xml: string): string {
  return xml.replace(/<p:presentation\b[^>]*>/, (tag) => {
    let out = tag;
    for (const flag of ["embedTrueTypeFonts", "saveSubsetFonts"]) {
      if (!new RegExp(`\\s${flag}=`).test(out)) out = out.replace(/^<p:presentation/, `<p:presentation ${flag}="1"`);
    }
    return out;
  });
}

/** The package with its fonts; the input itself when there is nothing to embed. */
export async function embedPptxFonts(bytes: Uint8Array, read?: FontReader): Promise<Uint8Array> {
  const zip = await JSZip.loadAsync(bytes);
  const presentation = await zip.file("ppt/presentation.xml")?.async("string");
  if (presentation === undefined || presentation.includes("<p:embeddedFontLst")) return bytes;
  const parts = await Promise.all(
    Object.values(zip.files)
      .filter((f) => !f.dir && directlyInside(f.name))
      .map((f) => f.async("string")),
  );
  const families = usedFamilies(parts);
  if (families.length === 0) return bytes;
  const used = usedStyles(parts);
  const ttfOf = styleFiles(read);

  let relationships = (await zip.file("ppt/_rels/presentation.xml.rels")?.async("string")) ?? EMPTY_RELATIONSHIPS;
  const nextId = () => {
    let n = 1;
    while (relationships.includes(`Id="rIdFont${n}"`)) n += 1;
    return `rIdFont${n}`;
  };
  let fontNumber = 0;
  const entries: string[] = [];
  for (const family of families) {
    const styleRefs: string[] = [];
    for (const style of stylesToEmbed(family, used)) {
      const data = ttfToFntdata(await ttfOf(family, style));
      fontNumber += 1;
      zip.file(`ppt/fonts/font${fontNumber}.fntdata`, data, { createFolders: false });
      const id = nextId();
      relationships = relationships.replace("</Relationships>", `<Relationship Id="${id}" Type="${FONT_RELATIONSHIP}" Target="fonts/font${fontNumber}.fntdata"/></Relationships>`);
      styleRefs.push(`<${STYLE_ELEMENT[style]} r:id="${id}"/>`);
    }
    if (styleRefs.length > 0) entries.push(`<p:embeddedFont><p:font typeface="${escapeXmlText(family.name)}" charset="0"/>${styleRefs.join("")}</p:embeddedFont>`);
  }
  if (entries.length === 0) return bytes;
  const list = `<p:embeddedFontLst>${entries.join("")}</p:embeddedFontLst>`;
  const placed = insertAfter(presentation, "p:notesSz", list) ?? insertAfter(presentation, "p:sldSz", list);
  if (placed === null) return bytes;

  zip.file("ppt/presentation.xml", withPresentationFlags(placed));
  zip.file("ppt/_rels/presentation.xml.rels", relationships);
  const types = await zip.file("[Content_Types].xml")?.async("string");
  if (types !== undefined && !/Extension="fntdata"/i.test(types)) {
    zip.file("[Content_Types].xml", types.replace("</Types>", `<Default Extension="fntdata" ContentType="application/x-fontdata"/></Types>`));
  }
  return zip.generateAsync({ type: "uint8array", compression: "DEFLATE" });
}
