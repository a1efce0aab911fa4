// Plain text of rich text, as the editor's emptiness checks and the clipboard read it.
import type { RichTextNode } from "./types";

const LINE_PARENTS = new Set(["doc", "bulletList", "orderedList", "listItem"]);

export function docText(node: RichTextNode | undefined | null): string {
  if (!node) return "";
  if (node.type === "text") return node.text ?? "";
  return (node.content ?? []).map(docText).join(LINE_PARENTS.has(node.type) ? "\n" : "");
}

export const isDocEmpty = (doc: RichTextNode) => docText(doc).trim() === "";

/** A document of one paragraph per line of `text`. */
export function docOfLines(text: string): RichTextNode {
  return {
    type: "doc",
    content: text.split("\n").map((line) => (line === "" ? { type: "paragraph" } : { type: "paragraph", content: [{ type: "text", text: line }] })),
  };
}
