// The faces of the PDF book, embedded from the program's own fonts so that every character
// of the text has a glyph: the Latin file first, then the program's files for other scripts,
// loaded only when the text needs them. A character none of them has is drawn as "?".
import fontkit from "@pdf-lib/fontkit";
import type { PDFDocument, PDFFont } from "pdf-lib";
import { fontFile, type FontStyle } from "../fonts/families";
import { shippedFont, type FontReader } from "../fonts/fontFiles";
import { woffToTtf } from "../fonts/woff";
import { BookFontError } from "./bookFontError";
import type { ManuscriptTheme } from "./themes";

export type BookFace = "regular" | "bold" | "italic";


const FACE_STYLE: Record<BookFace, FontStyle> = { regular: "regular", bold: "bold", italic: "italic" };
const SCRIPTS = ["latin", "latin-ext", "vietnamese", "cyrillic", "cyrillic-ext", "greek", "greek-ext"];

/** The files tried for a face, in order: the theme's family, then Inter for what it lacks. */
function candidates(theme: ManuscriptTheme, face: BookFace): string[] {
  const style = FACE_STYLE[face];
  const inter = SCRIPTS.map((s) => fontFile("inter", style, s));
  if (theme.family === "Helvetica") return inter;
  return [...SCRIPTS.slice(0, 5).map((s) => fontFile("lora", style, s)), ...inter];
}

interface Embedded {
  readonly pdf: PDFFont;
  readonly covers: (codePoint: number) => boolean;
}

export interface Segment {
  readonly font: PDFFont;
  readonly text: string;
}

export class FaceSet {
  private constructor(private readonly fonts: readonly Embedded[]) {}

  /** Embeds the files of `face` that `text` needs (at least the first). */
  static async load(doc: PDFDocument, theme: ManuscriptTheme, face: BookFace, text: string, read: FontReader): Promise<FaceSet> {
    const needed = new Set([...text].map((c) => c.codePointAt(0)!).filter((cp) => cp > 0x20));
    const fonts: Embedded[] = [];
    for (const file of candidates(theme, face)) {
      if (fonts.length > 0 && needed.size === 0) break;
      let ttf: Uint8Array;
      try {
        ttf = await woffToTtf(await read(file));
      } catch {
        // Only the first file is essential: without it the book cannot be drawn.
        if (fonts.length === 0) throw new BookFontError(file);
        continue;
      }
      const parsed = fontkit.create(ttf);
      const covered = [...needed].filter((cp) => parsed.hasGlyphForCodePoint(cp));
      if (fonts.length > 0 && covered.length === 0) continue;
      covered.forEach((cp) => needed.delete(cp));
      try {
        const pdf = await doc.embedFont(ttf, { subset: false, features: { liga: false } });
        fonts.push({ pdf, covers: (cp) => parsed.hasGlyphForCodePoint(cp) });
      } catch {
        throw new BookFontError(file);
      }
    }
    return new FaceSet(fonts);
  }

  /** The text cut into runs of one font each. */
  segments(text: string): Segment[] {
    const out: { font: PDFFont; text: string }[] = [];
    for (const char of text) {
      const cp = char.codePointAt(0)!;
      const found = this.fonts.find((f) => f.covers(cp));
      const font = found?.pdf ?? this.fonts[0].pdf;
      const shown = found ? char : "?";
      const last = out[out.length - 1];
      if (last && last.font === font) last.text += shown;
      else out.push({ font, text: shown });
    }
    return out;
  }

  width(text: string, size: number): number {
    return this.segments(text).reduce((sum, s) => sum + s.font.widthOfTextAtSize(s.text, size), 0);
  }
}

export interface BookFaces {
  readonly regular: FaceSet;
  readonly bold: FaceSet;
  readonly italic: FaceSet;
}

export async function loadBookFaces(doc: PDFDocument, theme: ManuscriptTheme, text: string, read: FontReader = shippedFont): Promise<BookFaces> {
  doc.registerFontkit(fontkit);
  return {
    regular: await FaceSet.load(doc, theme, "regular", text, read),
    bold: await FaceSet.load(doc, theme, "bold", text, read),
    italic: await FaceSet.load(doc, theme, "italic", text, read),
  };
}
