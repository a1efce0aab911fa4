// The rich text of slide boxes as a ProseMirror schema whose node and mark names are those of
// the stored documents, so a box's text goes in and comes out without translation. Headings,
// quotes, code blocks and rules are left out: slides do not offer them.
import { Schema, type Node as ProseNode } from "prosemirror-model";
import { docOfLines, docText } from "../../model/text";
import type { RichTextDoc } from "../../model/types";
import { normalizeDoc } from "../../model/normalize";

const SAFE_LINK = /^(https?:\/\/|mailto:)/i;

export const slideTextSchema = new Schema({
  nodes: {
    doc: { content: "block+" },
    paragraph: {
      group: "block",
      content: "inline*",
      attrs: { textAlign: { default: null } },
      parseDOM: [{ tag: "p", getAttrs: (dom: HTMLElement) => ({ textAlign: ["center", "right", "justify"].includes(dom.style.textAlign) ? dom.style.textAlign : null }) }],
      toDOM: (node) => ["p", node.attrs.textAlign ? { style: `text-align: ${node.attrs.textAlign as string}` } : {}, 0],
    },
    bulletList: { group: "block", content: "listItem+", parseDOM: [{ tag: "ul" }], toDOM: () => ["ul", 0] },
    orderedList: {
      group: "block",
      content: "listItem+",
      attrs: { start: { default: 1 } },
      parseDOM: [{ tag: "ol", getAttrs: (dom: HTMLElement) => ({ start: Number(dom.getAttribute("start") ?? 1) || 1 }) }],
      toDOM: (node) => ["ol", node.attrs.start === 1 ? {} : { start: node.attrs.start as number }, 0],
    },
    listItem: { content: "paragraph block*", defining: true, parseDOM: [{ tag: "li" }], toDOM: () => ["li", 0] },
    text: { group: "inline" },
    hardBreak: { inline: true, group: "inline", selectable: false, parseDOM: [{ tag: "br" }], toDOM: () => ["br"] },
  },
  marks: {
    bold: { parseDOM: [{ tag: "strong" }, { tag: "b" }], toDOM: () => ["strong", 0] },
    italic: { parseDOM: [{ tag: "em" }, { tag: "i" }], toDOM: () => ["em", 0] },
    underline: { parseDOM: [{ tag: "u" }], toDOM: () => ["u", 0] },
    strike: { parseDOM: [{ tag: "s" }, { tag: "del" }], toDOM: () => ["s", 0] },
    code: { parseDOM: [{ tag: "code" }], toDOM: () => ["code", 0] },
    link: {
      attrs: { href: {} },
      inclusive: false,
      // Only web and mail addresses survive a paste; anything else stays plain text.
      parseDOM: [{ tag: "a[href]", getAttrs: (dom: HTMLElement) => (SAFE_LINK.test(dom.getAttribute("href") ?? "") ? { href: dom.getAttribute("href") } : false) }],
      toDOM: () => ["span", { class: "deck-link" }, 0],
    },
    textStyle: {
      attrs: { color: { default: null }, fontSize: { default: null }, fontFamily: { default: null } },
      parseDOM: [{ tag: "span[data-text-style]" }],
      toDOM: (mark) => {
        const a = mark.attrs as { color: string | null; fontSize: string | null; fontFamily: string | null };
        const style = [a.color && `color: ${a.color}`, a.fontSize && `font-size: ${a.fontSize}`, a.fontFamily && `font-family: ${a.fontFamily}`].filter(Boolean).join("; ");
        return ["span", { "data-text-style": "", style }, 0];
      },
    },
    highlight: {
      attrs: { color: { default: null } },
      parseDOM: [{ tag: "mark" }],
      toDOM: (mark) => ["mark", mark.attrs.color && String(mark.attrs.color).startsWith("#") ? { style: `background: ${mark.attrs.color as string}` } : {}, 0],
    },
  },
});

/** A stored box text as an editor document; text the schema cannot hold keeps its words as paragraphs. */
export function toProse(doc: RichTextDoc | undefined): ProseNode {
  if (doc) {
    try {
      const node = slideTextSchema.nodeFromJSON(doc);
      node.check();
      return node;
    } catch {
      return slideTextSchema.nodeFromJSON(docOfLines(docText(doc)));
    }
  }
  return slideTextSchema.nodeFromJSON(docOfLines(""));
}

/** The editor's document in the stored form, cleaned like any document read from storage. */
export const fromProse = (node: ProseNode): RichTextDoc => normalizeDoc(node.toJSON());
