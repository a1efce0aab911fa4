// The book as an A4 PDF: a title page, the contents, then one chapter per section, page
// numbers from the first page after the contents. When the contents do not fit one page
// they run on over the next pages (the numbering starts after them), so no entry is lost.
import { PDFDocument, rgb, type PDFPage } from "pdf-lib";
import type { FontReader } from "../fonts/fontFiles";
import { runsText, sectionTitle as chapterTitle, type DocumentNode, type DocumentSection } from "./documentNodes";
import { loadBookFaces, type BookFaces, type FaceSet } from "./pdfFonts";
import type { BookAlign, ManuscriptTheme } from "./themes";

const PAGE_W = 595.276;
const PAGE_H = 841.89;
const CM = 28.3464567;

const colour = (hex: string) => rgb(parseInt(hex.slice(0, 2), 16) / 255, parseInt(hex.slice(2, 4), 16) / 255, parseInt(hex.slice(4, 6), 16) / 255);
const clean = (text: string) => text.replace(/\t/g, "    ").replace(/\r/g, "");


/** Lines of at most `width`, words kept whole; a word wider than the line stands alone. */
export function wrapText(text: string, width: number, measure: (s: string) => number): { words: string[]; last: boolean }[] {
  const lines: { words: string[]; last: boolean }[] = [];
  for (const paragraph of clean(text).split("\n")) {
    const words = paragraph.split(" ").filter((w) => w !== "");
    if (words.length === 0) {
      lines.push({ words: [], last: true });
      continue;
    }
    let current: string[] = [];
    for (const word of words) {
      if (current.length > 0 && measure([...current, word].join(" ")) > width) {
        lines.push({ words: current, last: false });
        current = [];
      }
      current.push(word);
    }
    lines.push({ words: current, last: true });
  }
  return lines;
}

function itemText(nodes: readonly DocumentNode[]): string {
  return nodes
    .map((n) => {
      switch (n.kind) {
        case "paragraph":
        case "heading":
        case "quote":
          return runsText(n.runs);
        case "code":
          return n.text;
        case "list":
          return n.items.map(itemText).join(" ");
        default:
          return "";
      }
    })
    .filter((t) => t.trim() !== "")
    .join(" ");
}

function bookText(title: string, chapters: readonly DocumentSection[]): string {
  const parts = [title, "Sommaire", "0123456789"];
  for (const chapter of chapters) parts.push(runsText(chapter.title), itemText(chapter.content));
  return parts.join(" ");
}

class Layout {
  page!: PDFPage;
  cursor = 0;
  readonly pages: PDFPage[] = [];
  readonly top: number;
  readonly bottom: number;
  readonly left: number;
  readonly right: number;

  constructor(
    readonly doc: PDFDocument,
    readonly theme: ManuscriptTheme,
    readonly faces: BookFaces,
  ) {
    this.top = PAGE_H - theme.margins.top * CM;
    this.bottom = theme.margins.bottom * CM;
    this.left = theme.margins.left * CM;
    this.right = PAGE_W - theme.margins.right * CM;
  }

  get width() {
    return this.right - this.left;
  }

  newPage(): PDFPage {
    this.page = this.doc.addPage([PAGE_W, PAGE_H]);
    if (this.theme.background !== "FFFFFF") this.page.drawRectangle({ x: 0, y: 0, width: PAGE_W, height: PAGE_H, color: colour(this.theme.background) });
    this.pages.push(this.page);
    this.cursor = this.top;
    return this.page;
  }

  ensure(room: number): void {
    if (this.cursor - room < this.bottom) this.newPage();
  }

  draw(text: string, x: number, baseline: number, face: FaceSet, size: number, hex: string, page = this.page): void {
    let at = x;
    for (const segment of face.segments(text)) {
      page.drawText(segment.text, { x: at, y: baseline, size, font: segment.font, color: colour(hex) });
      at += segment.font.widthOfTextAtSize(segment.text, size);
    }
  }

  /** Wrapped text from the cursor down, a new page whenever a line has no room. */
  text(text: string, face: FaceSet, size: number, hex: string, align: BookAlign, indent = 0, step = size * this.theme.lineHeight): void {
    const x0 = this.left + indent, width = this.right - x0;
    for (const line of wrapText(text, width, (s) => face.width(s, size))) {
      this.ensure(step);
      const baseline = this.cursor - size;
      const joined = line.words.join(" ");
      if (align === "justify" && !line.last && line.words.length > 1) {
        const widths = line.words.map((w) => face.width(w, size));
        const gap = (width - widths.reduce((a, b) => a + b, 0)) / (line.words.length - 1);
        let x = x0;
        line.words.forEach((word, i) => {
          this.draw(word, x, baseline, face, size, hex);
          x += widths[i] + gap;
        });
      } else {
        const x = align === "center" ? x0 + (width - face.width(joined, size)) / 2 : x0;
        this.draw(joined, x, baseline, face, size, hex);
      }
      this.cursor -= step;
    }
  }

  gap(points: number): void {
    this.cursor -= points;
  }
}

function paragraphFace(runs: readonly { bold?: true; italic?: true; text: string }[], faces: BookFaces): FaceSet {
  const shown = runs.filter((r) => r.text.trim() !== "");
  if (shown.length > 0 && shown.every((r) => r.bold)) return faces.bold;
  if (shown.length > 0 && shown.every((r) => r.italic)) return faces.italic;
  return faces.regular;
}

function drawNodes(layout: Layout, nodes: readonly DocumentNode[]): void {
  const { theme, faces } = layout;
  const body = theme.bodySize;
  for (const node of nodes) {
    switch (node.kind) {
      case "heading": {
        const size = Math.max(body + 2, theme.titleSize - 6 * node.level);
        layout.ensure(1.5 * size);
        layout.text(runsText(node.runs), faces.bold, size, theme.title, "left", 0, size * 1.2);
        layout.gap(size * 0.6);
        break;
      }
      case "paragraph": {
        const text = runsText(node.runs);
        if (text.trim() === "") break;
        layout.text(text, paragraphFace(node.runs, faces), body, theme.text, theme.bodyAlign);
        layout.gap(0.4 * body);
        break;
      }
      case "list":
        node.items.forEach((item, i) => layout.text(`${node.ordered ? `${i + 1}. ` : "• "}${itemText(item)}`, faces.regular, body, theme.text, "left", 0.5 * CM));
        layout.gap(0.4 * body);
        break;
      case "quote":
        layout.text(runsText(node.runs), faces.italic, body, theme.text, theme.bodyAlign, 0.8 * CM);
        layout.gap(0.5 * body);
        break;
      case "code":
        layout.text(node.text, faces.regular, body - 1, theme.text, "left", 0.4 * CM);
        layout.gap(0.5 * body);
        break;
      case "hr":
        layout.ensure(16);
        layout.page.drawLine({ start: { x: layout.left, y: layout.cursor - 4 }, end: { x: layout.right, y: layout.cursor - 4 }, thickness: 0.5, color: colour(theme.text) });
        layout.gap(16);
        break;
      case "pageBreak":
        layout.newPage();
        break;
      case "image":
      case "table":
        break;
    }
  }
}

/** `untitled` is the title of an untitled chapter, "{n}" standing for its number. */
export interface BookTexts {
  readonly contents: string;
  readonly untitled: string;
}

const FRENCH: BookTexts = { contents: "Sommaire", untitled: "Sans titre" };

function fitted(text: string, width: number, measure: (s: string) => number): string {
  if (measure(text) <= width) return text;
  let kept = [...text];
  while (kept.length > 0 && measure(kept.join("") + "…") > width) kept = kept.slice(0, -1);
  return kept.join("") + "…";
}

export async function renderBookToPdf(chapters: readonly DocumentSection[], theme: ManuscriptTheme, title: string, read?: FontReader, texts: BookTexts = FRENCH): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  doc.setTitle(title);
  doc.setCreator("VARELIX Deckaro");
  doc.setProducer("VARELIX");
  doc.setLanguage("fr");
  const faces = await loadBookFaces(doc, theme, bookText(title, chapters) + texts.untitled, read);
  const layout = new Layout(doc, theme, faces);

  // Title page.
  const titleSize = theme.titleSize + 8;
  layout.newPage();
  layout.cursor = PAGE_H * 0.55 + titleSize;
  layout.text(title, faces.bold, titleSize, theme.title, "center", 0, titleSize * 1.2);

  // Contents pages, kept empty until the chapters' page numbers are known.
  const entrySize = theme.bodySize + 1;
  const entryStep = entrySize * 1.6;
  const firstEntry = layout.top - (theme.titleSize - 4) * 2;
  const perFirstPage = Math.max(1, Math.floor((firstEntry - layout.bottom) / entryStep));
  const perNextPage = Math.max(1, Math.floor((layout.top - layout.bottom) / entryStep));
  const contentsCount = chapters.length <= perFirstPage ? 1 : 1 + Math.ceil((chapters.length - perFirstPage) / perNextPage);
  const contentsPages = Array.from({ length: contentsCount }, () => layout.newPage());
  const firstNumbered = layout.pages.length;

  const chapterStarts: number[] = [];
  chapters.forEach((chapter, i) => {
    layout.newPage();
    chapterStarts.push(layout.pages.length - 1);
    const heading = chapterTitle(chapter, i, texts.untitled);
    layout.text(heading, faces.bold, theme.titleSize, theme.title, theme.titleAlign, 0, theme.titleSize * 1.2);
    layout.gap(theme.titleSize * 0.8);
    drawNodes(layout, chapter.content);
  });

  const numberOf = (pageIndex: number) => pageIndex - firstNumbered + 1;
  layout.pages.slice(firstNumbered).forEach((page, i) => {
    const label = String(i + 1);
    const x = (PAGE_W - faces.regular.width(label, theme.bodySize)) / 2;
    layout.draw(label, x, layout.bottom - theme.bodySize - 4, faces.regular, theme.bodySize, theme.text, page);
  });

  // The contents, now that every chapter's first page number is known.
  const heading = contentsPages[0];
  layout.draw(texts.contents, layout.left, layout.top - (theme.titleSize - 4), faces.bold, theme.titleSize - 4, theme.title, heading);
  let pageAt = 0;
  let y = firstEntry;
  chapters.forEach((chapter, i) => {
    if (y - entryStep < layout.bottom) {
      pageAt += 1;
      y = layout.top;
    }
    const page = contentsPages[pageAt];
    const number = String(numberOf(chapterStarts[i]));
    const numberWidth = faces.regular.width(number, entrySize);
    const measure = (s: string) => faces.regular.width(s, entrySize);
    const entry = fitted(chapterTitle(chapter, i, texts.untitled).replace(/\s+/g, " "), layout.width - numberWidth - entrySize, measure);
    layout.draw(entry, layout.left, y - entrySize, faces.regular, entrySize, theme.text, page);
    layout.draw(number, layout.right - numberWidth, y - entrySize, faces.regular, entrySize, theme.text, page);
    y -= entryStep;
  });
  return doc.save();
}
