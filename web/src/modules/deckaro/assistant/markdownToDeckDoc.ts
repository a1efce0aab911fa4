// Markdown from the model made into the rich text a slide can show: headings become bold
// paragraphs, quotes their own blocks, code one paragraph per line, tables one line per row.
import { markdownToDoc, type MdMark, type MdNode } from "../../mindra";
import { normalizeDoc } from "../model/normalize";
import type { RichTextDoc, RichTextNode } from "../model/types";

const KEPT = new Set(["paragraph", "bulletList", "orderedList", "listItem"]);

const plainText = (node: MdNode): string => (node.type === "text" ? (node.text ?? "") : (node.content ?? []).map(plainText).join(""));

const boldTexts = (nodes: readonly MdNode[]): MdNode[] =>
  nodes.map((n) => (n.type === "text" ? { ...n, marks: [...(n.marks ?? []).filter((m) => m.type !== "bold"), { type: "bold" } as MdMark] } : { ...n, content: boldTexts(n.content ?? []) }));

const line = (text: string, marks?: readonly MdMark[]): RichTextNode =>
  text === "" ? { type: "paragraph" } : { type: "paragraph", content: [{ type: "text", text, ...(marks && { marks }) }] };

function convert(node: MdNode): RichTextNode[] {
  if (KEPT.has(node.type)) return [{ ...node, content: (node.content ?? []).flatMap((c) => (c.type === "text" ? [c] : convert(c))) }];
  switch (node.type) {
    case "heading":
      return [{ type: "paragraph", content: boldTexts(node.content ?? []) }];
    case "blockquote":
      return (node.content ?? []).flatMap(convert);
    case "codeBlock":
      return plainText(node).split("\n").map((l) => line(l, [{ type: "code" }]));
    case "table":
      return (node.content ?? []).map((row) => line((row.content ?? []).map(plainText).join("  |  ") || " "));
    default:
      return [];
  }
}

export function markdownToDeckDoc(markdown: string): RichTextDoc {
  const blocks = (markdownToDoc(markdown).content ?? []).flatMap(convert);
  return normalizeDoc({ type: "doc", content: blocks.length ? blocks : [{ type: "paragraph" }] });
}
