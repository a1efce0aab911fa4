// A DrawingML text body to the deck's rich text: runs with their marks, alignment, lists.
import type { RichTextNode } from "../model/types";
import { hexColor, solidFillColor } from "./pptxStyle";
import { docOf, joinParagraphs, paragraphNode, textNode, type ImportedParagraph, type ListType, type Mark } from "./richText";
import { attr, child, childElements, children, isElement } from "./xml";

const ALIGN: Readonly<Record<string, string>> = { ctr: "center", r: "right", just: "justify" };

function runMarks(rPr: Element | null): Mark[] {
  if (!rPr) return [];
  const marks: Mark[] = [];
  if (attr(rPr, "b") === "1") marks.push({ type: "bold" });
  if (attr(rPr, "i") === "1") marks.push({ type: "italic" });
  const u = attr(rPr, "u");
  if (u !== null && u !== "none") marks.push({ type: "underline" });
  const strike = attr(rPr, "strike");
  if (strike !== null && strike !== "noStrike") marks.push({ type: "strike" });
  const style: Record<string, string> = {};
  const sz = Number(attr(rPr, "sz"));
  if (attr(rPr, "sz") !== null && Number.isFinite(sz) && sz > 0) style.fontSize = `${Math.round(sz / 10) / 10}pt`;
  const color = hexColor(solidFillColor(rPr));
  if (color) style.color = color;
  if (Object.keys(style).length) marks.push({ type: "textStyle", attrs: style });
  return marks;
}

function paragraphOf(p: Element, bodyRole: boolean): ImportedParagraph {
  const content: RichTextNode[] = [];
  for (const run of childElements(p)) {
    if (isElement(run, "a:br")) content.push({ type: "hardBreak" });
    else if (isElement(run, "a:r") || isElement(run, "a:fld")) {
      const text = child(run, "a:t")?.textContent ?? "";
      if (text !== "") content.push(textNode(text, runMarks(child(run, "a:rPr"))));
    }
  }
  const pPr = child(p, "a:pPr");
  const node = paragraphNode(content, ALIGN[attr(pPr, "algn") ?? ""]);
  const numbered = child(pPr, "a:buAutoNum") !== null;
  const bulleted = child(pPr, "a:buChar") !== null;
  const hasText = content.some((n) => n.type === "text");
  let list: ListType | undefined;
  if (hasText && child(pPr, "a:buNone") === null && (numbered || bulleted || bodyRole)) list = numbered ? "orderedList" : "bulletList";
  return { node, list };
}

/** The body's rich text, or undefined when it has no paragraph. */
export function textBodyToDoc(txBody: Element | null, bodyRole: boolean): RichTextNode | undefined {
  const paragraphs = children(txBody, "a:p");
  if (paragraphs.length === 0) return undefined;
  return docOf(joinParagraphs(paragraphs.map((p) => paragraphOf(p, bodyRole))));
}

/** Plain text of a body: paragraphs joined by line feeds, runs concatenated. */
export function textBodyPlain(txBody: Element | null): string {
  return children(txBody, "a:p")
    .map((p) => childElements(p).filter((r) => isElement(r, "a:r") || isElement(r, "a:fld")).map((r) => child(r, "a:t")?.textContent ?? "").join(""))
    .join("\n");
}
