// Building rich text from imported paragraphs: list items of one type join one list, and a
// text with no words at all counts as no text.
import type { RichTextNode } from "../model/types";

export type Mark = NonNullable<RichTextNode["marks"]>[number];
export type ListType = "bulletList" | "orderedList";

export interface ImportedParagraph {
  readonly node: RichTextNode;
  /** The list it is an item of, when any. */
  readonly list?: ListType;
}

const paragraphHasText = (p: RichTextNode) => (p.content ?? []).some((n) => n.type === "text" && (n.text ?? "") !== "");

/** Consecutive items of the same type make one list; an empty paragraph or a type change ends it. */
export function joinParagraphs(paragraphs: readonly ImportedParagraph[]): RichTextNode[] {
  const blocks: RichTextNode[] = [];
  let open: { type: ListType; items: RichTextNode[] } | null = null;
  const close = () => {
    if (open) blocks.push({ type: open.type, content: open.items });
    open = null;
  };
  for (const p of paragraphs) {
    if (p.list && paragraphHasText(p.node)) {
      if (open && open.type !== p.list) close();
      open ??= { type: p.list, items: [] };
      open.items.push({ type: "listItem", content: [p.node] });
    } else {
      close();
      blocks.push(p.node);
    }
  }
  close();
  return blocks;
}

export const sameMarks = (a: readonly Mark[] = [], b: readonly Mark[] = []) => JSON.stringify(a) === JSON.stringify(b);

/** Adjacent text nodes with the same marks become one. */
export function mergeTextNodes(nodes: readonly RichTextNode[]): RichTextNode[] {
  const out: RichTextNode[] = [];
  for (const n of nodes) {
    const last = out[out.length - 1];
    if (n.type === "text" && last?.type === "text" && sameMarks(last.marks, n.marks)) out[out.length - 1] = { ...last, text: (last.text ?? "") + (n.text ?? "") };
    else out.push(n);
  }
  return out;
}

export function textNode(text: string, marks: readonly Mark[]): RichTextNode {
  return marks.length ? { type: "text", text, marks } : { type: "text", text };
}

export function paragraphNode(content: readonly RichTextNode[], textAlign?: string): RichTextNode {
  return { type: "paragraph", ...(textAlign && { attrs: { textAlign } }), ...(content.length && { content }) };
}

export const docOf = (blocks: readonly RichTextNode[]): RichTextNode => ({ type: "doc", content: blocks.length ? blocks : [{ type: "paragraph" }] });

/** Whether any block holds text other than white space. */
export function blocksHaveText(blocks: readonly RichTextNode[]): boolean {
  const walk = (n: RichTextNode): boolean => (n.type === "text" ? (n.text ?? "").trim() !== "" : (n.content ?? []).some(walk));
  return blocks.some(walk);
}
