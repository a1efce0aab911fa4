// A stored deck made once from a document: its headings cut the slides, long sections run on
// over continuation slides, each table gets a slide of its own and an image sits to the right
// of the text it follows. The deck owes nothing to the document afterwards.
import { newDeck, newSlide } from "../model/layouts";
import { normalizeCells } from "../model/normalize";
import type { DeckDocument, DeckTheme, ImageElement, RichTextNode, Slide, SlideElement, TableElement, TextElement } from "../model/types";
import { newId } from "../model/ids";
import { readDocumentNodes, runsText, type DocumentNode, type TextRun } from "./documentNodes";

export interface DeckFromDocumentNotes {
  readonly tables: number;
  readonly imagesSkipped: number;
  readonly continued: number;
}

const IMAGE_DATA_URL = /^data:image\/(png|jpeg|gif|webp|svg\+xml);base64,/i;
const SAFE_LINK = /^(https?:\/\/|mailto:)/;
const SLIDE_WEIGHT = 12;
const CHARACTERS_PER_LINE = 78;

export const isEmbeddableImage = (src: string) => IMAGE_DATA_URL.test(src);

type Entry =
  | { readonly kind: "block"; readonly node: RichTextNode; readonly weight: number }
  | { readonly kind: "table"; readonly rows: string[][] }
  | { readonly kind: "image"; readonly src: string; readonly alt?: string };

const textWeight = (text: string) => Math.max(1, Math.ceil(text.length / CHARACTERS_PER_LINE));

function textNode(run: TextRun, extra?: "bold" | "italic" | "code"): RichTextNode | null {
  if (run.text === "") return null;
  const marks: { type: string; attrs?: Record<string, unknown> }[] = [];
  if (run.bold || extra === "bold") marks.push({ type: "bold" });
  if (run.italic || extra === "italic") marks.push({ type: "italic" });
  if (run.strike) marks.push({ type: "strike" });
  if (run.code || extra === "code") marks.push({ type: "code" });
  if (run.link && SAFE_LINK.test(run.link)) marks.push({ type: "link", attrs: { href: run.link } });
  return marks.length > 0 ? { type: "text", text: run.text, marks } : { type: "text", text: run.text };
}

function paragraph(runs: readonly TextRun[], extra?: "bold" | "italic" | "code"): RichTextNode {
  const content = runs.map((r) => textNode(r, extra)).filter((n): n is RichTextNode => n !== null);
  return content.length > 0 ? { type: "paragraph", content } : { type: "paragraph" };
}

const block = (node: RichTextNode, weight: number): Entry => ({ kind: "block", node, weight });

function nodeEntries(node: DocumentNode): Entry[] {
  switch (node.kind) {
    case "paragraph": {
      const text = runsText(node.runs);
      return text.trim() === "" ? [] : [block(paragraph(node.runs), textWeight(text))];
    }
    case "heading":
      return [block(paragraph(node.runs, "bold"), textWeight(runsText(node.runs)) + 0.5)];
    case "quote":
      return [block(paragraph(node.runs, "italic"), textWeight(runsText(node.runs)))];
    case "code":
      return node.text.split("\n").map((line) => block(paragraph([{ text: line }], "code"), textWeight(line)));
    case "list":
      return node.items.map((item) => {
        const own = item.flatMap(nodeEntries).filter((e): e is Extract<Entry, { kind: "block" }> => e.kind === "block");
        const weight = Math.max(1, own.reduce((sum, e) => sum + e.weight, 0));
        const content = own.length > 0 ? own.map((e) => e.node) : [{ type: "paragraph" }];
        return block({ type: node.ordered ? "orderedList" : "bulletList", content: [{ type: "listItem", content }] }, weight);
      });
    case "table":
      return [{ kind: "table", rows: node.rows.map((row) => row.map(runsText)) }];
    case "image":
      return isEmbeddableImage(node.src) ? [{ kind: "image", src: node.src, ...(node.alt !== undefined && { alt: node.alt }) }] : [];
    case "hr":
    case "pageBreak":
      return [];
  }
}

/** Adjacent lists of the same kind become one, so numbering runs on. */
function mergeLists(blocks: readonly RichTextNode[]): RichTextNode[] {
  const merged: RichTextNode[] = [];
  for (const node of blocks) {
    const last = merged[merged.length - 1];
    const isList = node.type === "bulletList" || node.type === "orderedList";
    if (isList && last && last.type === node.type) merged[merged.length - 1] = { ...last, content: [...(last.content ?? []), ...(node.content ?? [])] };
    else merged.push(node);
  }
  return merged;
}

interface RawSection {
  readonly title: readonly TextRun[];
  readonly nodes: DocumentNode[];
}

function splitSections(nodes: readonly DocumentNode[], level: number, deckTitle: string): RawSection[] {
  const sections: RawSection[] = [];
  for (const node of nodes) {
    if (node.kind === "heading" && node.level <= level) sections.push({ title: node.runs, nodes: [] });
    else {
      if (sections.length === 0) sections.push({ title: [{ text: deckTitle }], nodes: [] });
      sections[sections.length - 1].nodes.push(node);
    }
  }
  return sections;
}

const withDoc = (element: SlideElement, doc: RichTextNode): SlideElement => (element.kind === "text" ? { ...element, doc } : element);
const docOf = (...blocks: RichTextNode[]): RichTextNode => ({ type: "doc", content: blocks.length > 0 ? blocks : [{ type: "paragraph" }] });

/** Builds the deck; nothing is stored here. */
export function scrivaToDeck(contentJson: string, title: string, theme?: DeckTheme, continuationLabel = "(suite)"): { deck: DeckDocument; notes: DeckFromDocumentNotes } {
  const base = theme ? newDeck(theme) : newDeck();
  const { w: W } = base.size;
  let { nodes } = readDocumentNodes(contentJson, title);
  const imagesSkipped = nodes.filter((n) => n.kind === "image" && !isEmbeddableImage(n.src)).length;

  const level1 = nodes.filter((n) => n.kind === "heading" && n.level === 1);
  const first = nodes[0];
  let deckTitle = title;
  let level = 1;
  if (level1.length === 1 && first === level1[0] && first.kind === "heading" && nodes.some((n) => n.kind === "heading" && n.level === 2)) {
    deckTitle = runsText(first.runs);
    level = 2;
    nodes = nodes.slice(1);
  }
  const titleText = deckTitle.trim() === "" ? " " : deckTitle;
  const titleSlide: Slide = { ...base.slides[0], elements: base.slides[0].elements.map((e) => (e.kind === "text" && e.role === "title" ? withDoc(e, docOf(paragraph([{ text: titleText }]))) : e)) };

  const slides: Slide[] = [titleSlide];
  let tables = 0;
  let continued = 0;

  for (const section of splitSections(nodes, level, deckTitle)) {
    let blocks: RichTextNode[] = [];
    let weight = 0;
    let image: Extract<Entry, { kind: "image" }> | null = null;
    let made = 0;

    const sectionSlide = (): Slide => {
      const slide = newSlide("titleContent", base.size);
      const titleRuns = made > 0 ? [...section.title, { text: ` ${continuationLabel}` }] : section.title;
      if (made > 0) continued += 1;
      made += 1;
      return { ...slide, elements: slide.elements.map((e) => (e.kind === "text" && e.role === "title" ? withDoc(e, docOf(paragraph(titleRuns))) : e)) };
    };

    const flush = () => {
      const slide = sectionSlide();
      const elements: SlideElement[] = [];
      for (const element of slide.elements) {
        if (element.kind !== "text" || element.role !== "body") {
          elements.push(element);
          continue;
        }
        const body: TextElement = { ...element, doc: docOf(...mergeLists(blocks)) };
        if (!image) {
          elements.push(body);
          continue;
        }
        const narrowed: TextElement = { ...body, w: Math.round(body.w * 0.52) };
        const x = narrowed.x + narrowed.w + Math.round(0.03 * W);
        const picture: ImageElement = { id: newId("e"), layerId: body.layerId, kind: "image", x, y: body.y, w: Math.max(1, W - Math.round(0.07 * W) - x), h: body.h, src: image.src, fit: "contain", ...(image.alt !== undefined && { alt: image.alt }) };
        elements.push(narrowed, picture);
      }
      slides.push({ ...slide, elements });
      blocks = [];
      weight = 0;
      image = null;
    };

    const tableSlide = (rows: string[][]) => {
      const slide = sectionSlide();
      const cells = normalizeCells(rows.length > 0 ? rows : [[""]]);
      const elements = slide.elements.map((e): SlideElement => {
        if (e.kind !== "text" || e.role !== "body") return e;
        const table: TableElement = { id: newId("e"), layerId: e.layerId, kind: "table", x: e.x, y: e.y, w: e.w, h: Math.min(e.h, Math.max(60, 44 * cells.length)), cells, header: true, banded: true, sizePt: cells.length > 9 ? 11 : 14 };
        return table;
      });
      slides.push({ ...slide, elements });
      tables += 1;
    };

    for (const entry of section.nodes.flatMap(nodeEntries)) {
      if (entry.kind === "block") {
        if (weight > 0 && weight + entry.weight > SLIDE_WEIGHT) flush();
        blocks.push(entry.node);
        weight += entry.weight;
      } else if (entry.kind === "image") {
        if (image) flush();
        image = entry;
      } else {
        if (blocks.length > 0 || image) flush();
        tableSlide(entry.rows);
      }
    }
    if (blocks.length > 0 || image || made === 0) flush();
  }

  return { deck: { ...base, slides }, notes: { tables, imagesSkipped, continued } };
}
