// The TrueType data of a family's style, converted once per export.
import { fontFile, type EmbeddableFamily, type FontStyle } from "./families";
import { shippedFont, type FontReader } from "./fontFiles";
import { woffToTtf } from "./woff";

export type StyleFiles = (family: EmbeddableFamily, style: FontStyle) => Promise<Uint8Array>;

export function styleFiles(read: FontReader = shippedFont): StyleFiles {
  const converted = new Map<string, Promise<Uint8Array>>();
  return (family, style) => {
    const file = fontFile(family.pkg, style);
    let ttf = converted.get(file);
    if (!ttf) {
      ttf = read(file).then(woffToTtf);
      converted.set(file, ttf);
    }
    return ttf;
  };
}

export interface UsedStyles {
  bold: boolean;
  italic: boolean;
  boldItalic: boolean;
}

/** The styles to embed for a family: regular always, the others when used and carried. */
export function stylesToEmbed(family: EmbeddableFamily, used: UsedStyles): FontStyle[] {
  return family.styles.filter((style) => style === "regular" || used[style]);
}
