// Drawing the user's additions and the page dressing onto a written page.
import type { PDFDocument, PDFFont, PDFImage, PDFPage } from "pdf-lib";
import type { PageDress, PdfAddition, ReplaceAddition, Rotation } from "../model/types";
import { toPdfPoint, type CropBox } from "./coords";
import { correctionLayout, fitFactor } from "./correctionGeometry";
import { PdfError } from "./errors";
import type { PdfLib } from "./libraries";
import { standardFontText } from "./standardText";

/** What a writing shares across its pages: each font variant and each image embedded once. */
export class EmbedCache {
  private readonly fonts = new Map<string, Promise<PDFFont>>();
  private readonly images = new Map<string, Promise<PDFImage>>();
  constructor(
    private readonly lib: PdfLib,
    private readonly doc: PDFDocument,
  ) {}

  font(name: string): Promise<PDFFont> {
    let font = this.fonts.get(name);
    if (!font) this.fonts.set(name, (font = this.doc.embedFont(name)));
    return font;
  }

  image(dataUrl: string): Promise<PDFImage> {
    let image = this.images.get(dataUrl);
    if (!image) {
      const bytes = Uint8Array.from(atob(dataUrl.slice(dataUrl.indexOf(",") + 1)), (c) => c.charCodeAt(0));
      image = (dataUrl.startsWith("data:image/png") ? this.doc.embedPng(bytes) : this.doc.embedJpg(bytes)).catch(() => {
        throw new PdfError("image");
      });
      this.images.set(dataUrl, image);
    }
    return image;
  }

  get helvetica() {
    return this.font(this.lib.StandardFonts.Helvetica);
  }
}

export function rgbOf(lib: PdfLib, color: string) {
  const n = parseInt(color.slice(1), 16);
  return lib.rgb(((n >> 16) & 255) / 255, ((n >> 8) & 255) / 255, (n & 255) / 255);
}

export interface PageFrame {
  readonly page: PDFPage;
  readonly box: CropBox;
  /** The page's own rotation plus the user's. */
  readonly rotation: Rotation;
  /** The page's size as displayed. */
  readonly width: number;
  readonly height: number;
}

const at = (frame: PageFrame, x: number, y: number) => toPdfPoint(frame.box, frame.rotation, x, y);

function fillBox(lib: PdfLib, frame: PageFrame, box: { x: number; y: number; w: number; h: number }, color: string, highlight: boolean) {
  const a = at(frame, box.x, box.y);
  const b = at(frame, box.x + box.w, box.y + box.h);
  frame.page.drawRectangle({
    x: Math.min(a.x, b.x),
    y: Math.min(a.y, b.y),
    width: Math.abs(b.x - a.x),
    height: Math.abs(b.y - a.y),
    color: rgbOf(lib, color),
    ...(highlight ? { opacity: 0.4, blendMode: lib.BlendMode.Multiply } : {}),
  });
}

const CORRECTION_FONTS = {
  sans: ["Helvetica", "HelveticaBold", "HelveticaOblique", "HelveticaBoldOblique"],
  serif: ["TimesRoman", "TimesRomanBold", "TimesRomanItalic", "TimesRomanBoldItalic"],
  mono: ["Courier", "CourierBold", "CourierOblique", "CourierBoldOblique"],
} as const;

async function drawCorrection(lib: PdfLib, frame: PageFrame, c: ReplaceAddition, removed: boolean, cache: EmbedCache, userRotation: Rotation) {
  const layout = correctionLayout(c, userRotation);
  if (!removed) fillBox(lib, frame, layout.cover, c.background, false);
  const text = standardFontText(c.text).replace(/\n/g, " ");
  if (text === "") return;
  const variant = (c.bold ? 1 : 0) + (c.italic ? 2 : 0);
  const font = await cache.font(lib.StandardFonts[CORRECTION_FONTS[c.font][variant]]);
  const f = fitFactor(c, layout.d, (t) => font.widthOfTextAtSize(standardFontText(t), c.size));
  const v = ((frame.rotation - layout.d) * Math.PI) / 180;
  const p = at(frame, layout.start.x, layout.start.y);
  const key = frame.page.node.newFontDictionary(font.name, font.ref);
  const color = rgbOf(lib, c.color);
  frame.page.pushOperators(
    lib.pushGraphicsState(),
    lib.beginText(),
    lib.setFillingRgbColor(color.red, color.green, color.blue),
    lib.setFontAndSize(key, c.size),
    lib.setTextMatrix(f * Math.cos(v), f * Math.sin(v), -Math.sin(v), Math.cos(v), p.x, p.y),
    lib.showText(font.encodeText(text)),
    lib.endText(),
    lib.popGraphicsState(),
  );
}

function addComment(lib: PdfLib, frame: PageFrame, x: number, y: number, text: string, now: Date) {
  const a = at(frame, x, y);
  const b = at(frame, x + 18, y + 18);
  const context = frame.page.doc.context;
  const annotation = context.obj({
    Type: "Annot",
    Subtype: "Text",
    Rect: [Math.min(a.x, b.x), Math.min(a.y, b.y), Math.max(a.x, b.x), Math.max(a.y, b.y)],
    Contents: lib.PDFHexString.fromText(text),
    Name: "Comment",
    C: [1, 0.82, 0],
    M: lib.PDFString.fromDate(now),
    F: 28,
  });
  frame.page.node.addAnnot(context.register(annotation));
}

export interface DrawContext {
  readonly lib: PdfLib;
  readonly cache: EmbedCache;
  readonly now: Date;
  /** The page entry's own (user) rotation, which corrections are laid out against. */
  readonly userRotation: Rotation;
  /** Corrections whose old text was taken out of the content. */
  readonly removed: ReadonlySet<string>;
}

export async function drawAdditions(frame: PageFrame, additions: readonly PdfAddition[], ctx: DrawContext): Promise<void> {
  const { lib, cache } = ctx;
  const rotate = lib.degrees(frame.rotation);
  for (const a of additions) {
    switch (a.kind) {
      case "highlight":
      case "cover":
        fillBox(lib, frame, a, a.color, a.kind === "highlight");
        break;
      case "stroke":
        for (let i = 1; i < a.points.length; i++) {
          frame.page.drawLine({
            start: at(frame, ...a.points[i - 1]),
            end: at(frame, ...a.points[i]),
            thickness: a.width,
            lineCap: lib.LineCapStyle.Round,
            color: rgbOf(lib, a.color),
          });
        }
        break;
      case "text": {
        const font = await cache.helvetica;
        standardFontText(a.text)
          .split("\n")
          .forEach((line, i) => {
            if (line === "") return;
            const p = at(frame, a.x, a.y + 0.92 * a.size + i * 1.2 * a.size);
            frame.page.drawText(line, { x: p.x, y: p.y, size: a.size, font, color: rgbOf(lib, a.color), rotate });
          });
        break;
      }
      case "comment":
        addComment(lib, frame, a.x, a.y, a.text, ctx.now);
        break;
      case "image": {
        const image = await cache.image(a.dataUrl);
        const p = at(frame, a.x, a.y + a.h);
        frame.page.drawImage(image, { x: p.x, y: p.y, width: a.w, height: a.h, rotate });
        break;
      }
      case "replace":
        await drawCorrection(lib, frame, a, ctx.removed.has(a.id), cache, ctx.userRotation);
        break;
    }
  }
}

/** The label of the page at `position` (from 0) among `count` written pages. */
export function pageLabel(numbers: NonNullable<PageDress["numbers"]>, position: number, count: number): string {
  const label = String(numbers.start + position);
  return numbers.total ? `${label} / ${numbers.start + count - 1}` : label;
}

export async function drawDress(frame: PageFrame, dress: PageDress, position: number, count: number, lib: PdfLib, cache: EmbedCache) {
  const font = await cache.helvetica;
  const { width: W, height: H } = frame;
  if (dress.watermark) {
    const { size, color, opacity } = dress.watermark;
    const text = standardFontText(dress.watermark.text).replace(/\n/g, " ");
    const p = font.widthOfTextAtSize(text, size);
    const s = Math.SQRT1_2;
    const point = at(frame, W / 2 - (p / 2) * s + 0.35 * size * s, H / 2 + (p / 2) * s + 0.35 * size * s);
    frame.page.drawText(text, { ...point, size, font, color: rgbOf(lib, color), opacity, rotate: lib.degrees(frame.rotation + 45) });
  }
  if (dress.numbers) {
    const { size, position: where } = dress.numbers;
    const label = pageLabel(dress.numbers, position, count);
    const f = font.widthOfTextAtSize(label, size);
    const x = where === "bottom-center" ? (W - f) / 2 : where === "bottom-left" ? 28 : W - 28 - f;
    const y = where === "top-right" ? 28 + 0.92 * size : H - 28;
    frame.page.drawText(label, { ...at(frame, x, y), size, font, color: lib.rgb(0.2, 0.2, 0.2), rotate: lib.degrees(frame.rotation) });
  }
}
