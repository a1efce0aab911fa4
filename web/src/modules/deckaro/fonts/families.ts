// The typefaces the program carries (Latin subset, WOFF) and the styles of each.
export type FontStyle = "regular" | "bold" | "italic" | "boldItalic";
export const STYLE_ORDER: readonly FontStyle[] = ["regular", "bold", "italic", "boldItalic"];

export interface EmbeddableFamily {
  readonly name: string;
  /** The @fontsource package that ships it. */
  readonly pkg: string;
  readonly styles: readonly FontStyle[];
}

const ALL = STYLE_ORDER;
const UPRIGHT: readonly FontStyle[] = ["regular", "bold"];

export const EMBEDDABLE_FAMILIES: readonly EmbeddableFamily[] = [
  { name: "Atkinson Hyperlegible", pkg: "atkinson-hyperlegible", styles: ALL },
  { name: "Inter", pkg: "inter", styles: ALL },
  { name: "Lato", pkg: "lato", styles: ALL },
  { name: "Manrope", pkg: "manrope", styles: UPRIGHT },
  { name: "DM Sans", pkg: "dm-sans", styles: ALL },
  { name: "Lora", pkg: "lora", styles: ALL },
  { name: "Merriweather", pkg: "merriweather", styles: ALL },
  { name: "Playfair Display", pkg: "playfair-display", styles: ALL },
  { name: "JetBrains Mono", pkg: "jetbrains-mono", styles: ALL },
  { name: "Fira Code", pkg: "fira-code", styles: UPRIGHT },
  { name: "IBM Plex Mono", pkg: "ibm-plex-mono", styles: ALL },
  { name: "Bebas Neue", pkg: "bebas-neue", styles: ["regular"] },
  { name: "Oswald", pkg: "oswald", styles: UPRIGHT },
];

/** The family a font name found in a file stands for: trimmed, one quote off each end, any case. */
export function matchFamily(name: string): EmbeddableFamily | undefined {
  let key = name.trim();
  if (/^["']/.test(key)) key = key.slice(1);
  if (/["']$/.test(key)) key = key.slice(0, -1);
  key = key.toLowerCase();
  return EMBEDDABLE_FAMILIES.find((f) => f.name.toLowerCase() === key);
}

const STYLE_FILE: Record<FontStyle, string> = { regular: "400-normal", bold: "700-normal", italic: "400-italic", boldItalic: "700-italic" };

/** A font file under @fontsource, e.g. "inter/files/inter-latin-700-italic.woff". */
export const fontFile = (pkg: string, style: FontStyle, subset = "latin") => `${pkg}/files/${pkg}-${subset}-${STYLE_FILE[style]}.woff`;
