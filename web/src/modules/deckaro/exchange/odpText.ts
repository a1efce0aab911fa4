// OpenDocument text (paragraphs, lists, spans, links, spaces) to the deck's rich text.
import type { RichTextNode } from "../model/types";
import type { OdfStyleRegistry } from "./odfStyles";
import { odfColor } from "./odfStyles";
import { blocksHaveText, docOf, mergeTextNodes, paragraphNode, textNode, type ListType, type Mark } from "./richText";
import { attr, childElements, isElement } from "./xml";

const MAX_DEPTH = 8;
const ALIGN: Readonly<Record<string, string>> = { center: "center", end: "right", right: "right", justify: "justify" };
const LINK = /^(https?:|mailto:)/i;

/** Marks of text properties. */
function marksOf(props: Map<string, string>): Mark[] {
  const marks: Mark[] = [];
  if (props.get("font-weight") === "bold") marks.push({ type: "bold" });
  if (props.get("font-style") === "italic") marks.push({ type: "italic" });
  const underline = props.get("text-underline-style");
  if (underline !== undefined && underline !== "none") marks.push({ type: "underline" });
  const strike = props.get("text-line-through-style");
  if (strike !== undefined && strike !== "none") marks.push({ type: "strike" });
  const style: Record<string, string> = {};
  const color = odfColor(props.get("color"));
  if (color) style.color = color;
  const size = /^(\d+(?:\.\d+)?)pt$/.exec(props.get("font-size") ?? "");
  if (size && Number(size[1]) > 0 && Number(size[1]) < 1000) style.fontSize = `${Number(size[1])}pt`;
  if (Object.keys(style).length) marks.push({ type: "textStyle", attrs: style });
  return marks;
}

/** One mark per type; an inner text style's attributes over the outer's. */
function mergeMarks(outer: readonly Mark[], inner: readonly Mark[]): Mark[] {
  const out = [...outer];
  for (const m of inner) {
    const at = out.findIndex((o) => o.type === m.type);
    if (at < 0) out.push(m);
    else out[at] = m.type === "textStyle" ? { type: "textStyle", attrs: { ...out[at].attrs, ...m.attrs } } : m;
  }
  return out;
}

export class OdpTextReader {
  constructor(private readonly styles: OdfStyleRegistry) {}

  private inline(el: Element, marks: readonly Mark[], depth: number, out: RichTextNode[]): void {
    if (depth > MAX_DEPTH) return;
    for (const node of Array.from(el.childNodes)) {
      if (node.nodeType === 3) {
        const text = (node.nodeValue ?? "").replace(/[\t\r\n]+/g, " ");
        if (text) out.push(textNode(text, marks));
        continue;
      }
      if (node.nodeType !== 1) continue;
      const c = node as Element;
      if (isElement(c, "text:line-break")) out.push({ type: "hardBreak" });
      else if (isElement(c, "text:tab")) out.push(textNode("\t", marks));
      else if (isElement(c, "text:s")) {
        const n = Number(attr(c, "text:c") ?? 1);
        out.push(textNode(" ".repeat(Number.isInteger(n) && n >= 1 ? Math.min(n, 100) : 1), marks));
      } else if (isElement(c, "text:span")) this.inline(c, mergeMarks(marks, marksOf(this.styles.resolve("text", attr(c, "text:style-name"), "text"))), depth + 1, out);
      else if (isElement(c, "text:a")) {
        const href = attr(c, "xlink:href") ?? "";
        this.inline(c, LINK.test(href) ? mergeMarks(marks, [{ type: "link", attrs: { href } }]) : marks, depth + 1, out);
      }
    }
  }

  paragraph(el: Element): RichTextNode {
    const name = attr(el, "text:style-name");
    const align = ALIGN[this.styles.resolve("paragraph", name, "paragraph").get("text-align") ?? ""];
    const content: RichTextNode[] = [];
    this.inline(el, marksOf(this.styles.resolve("paragraph", name, "text")), 1, content);
    return paragraphNode(mergeTextNodes(content), align);
  }

  blocks(el: Element, depth: number, enclosing: ListType = "bulletList"): RichTextNode[] {
    const out: RichTextNode[] = [];
    if (depth > MAX_DEPTH) return out;
    let lastList: { type: ListType; node: RichTextNode } | null = null;
    for (const c of childElements(el)) {
      if (isElement(c, "text:p") || isElement(c, "text:h")) {
        out.push(this.paragraph(c));
        lastList = null;
      } else if (isElement(c, "text:list")) {
        const style = attr(c, "text:style-name");
        const type: ListType = style ? (this.styles.isNumberedList(style) ? "orderedList" : "bulletList") : enclosing;
        const items = childElements(c)
          .filter((i) => isElement(i, "text:list-item"))
          .map((i) => this.blocks(i, depth + 1, type))
          .filter((b) => b.length > 0)
          .map((content) => ({ type: "listItem", content }));
        if (items.length === 0) continue;
        if (lastList && lastList.type === type && attr(c, "text:continue-numbering") !== "false") {
          const joined: RichTextNode = { ...lastList.node, content: [...(lastList.node.content ?? []), ...items] };
          out[out.length - 1] = joined;
          lastList = { type, node: joined };
        } else {
          const node: RichTextNode = { type, content: items };
          out.push(node);
          lastList = { type, node };
        }
      }
    }
    return out;
  }

  /** The rich text of a text box or shape, or undefined when it holds no text. */
  docOf(el: Element): RichTextNode | undefined {
    const blocks = this.blocks(el, 1);
    return blocks.length && blocksHaveText(blocks) ? docOf(blocks) : undefined;
  }
}

/** Plain text of an element's paragraphs, one line each. */
export function plainText(el: Element): string {
  const lines: string[] = [];
  const walk = (e: Element) => {
    for (const c of childElements(e)) {
      if (isElement(c, "text:p") || isElement(c, "text:h")) lines.push(inlinePlain(c));
      else walk(c);
    }
  };
  walk(el);
  return lines.join("\n");
}

/** Plain text of one paragraph. */
export function inlinePlain(el: Element): string {
  let out = "";
  for (const node of Array.from(el.childNodes)) {
    if (node.nodeType === 3) out += (node.nodeValue ?? "").replace(/[\t\r\n]+/g, " ");
    else if (node.nodeType === 1) {
      const c = node as Element;
      if (isElement(c, "text:line-break")) out += "\n";
      else if (isElement(c, "text:tab")) out += "\t";
      else if (isElement(c, "text:s")) out += " ".repeat(Math.min(100, Math.max(1, Number(attr(c, "text:c") ?? 1) || 1)));
      else out += inlinePlain(c);
    }
  }
  return out;
}
