// The shape of a document in the editor: the common blocks (paragraphs, headings, quotes,
// lists, code, rules, tables with header cells and merged cells, page breaks), five marks,
// footnotes (the note's text sits where it is called, numbered on the page) and inline images. Images live inside the document as
// `data:image/…` URLs, so a document is complete on its own and never reaches the network;
// links keep only addresses a reader may safely follow.
import OrderedMap from "orderedmap";
import { Schema, type MarkSpec, type NodeSpec } from "prosemirror-model";
import { marks as basicMarks, nodes as basicNodes } from "prosemirror-schema-basic";
import { addListNodes } from "prosemirror-schema-list";
import { tableNodes } from "prosemirror-tables";

/** True for an image source the editor may show: an inline image, never an address to fetch. */
export function isInlineImageSource(src: unknown): src is string {
  return typeof src === "string" && /^data:image\/[a-z0-9.+-]+[;,]/i.test(src);
}

/** True for a link a click may follow: web and mail addresses only (no script, no file). */
export function isSafeLinkTarget(href: unknown): href is string {
  return typeof href === "string" && /^(https?:|mailto:)/i.test(href.trim());
}

const image: NodeSpec = {
  ...basicNodes.image,
  parseDOM: [
    {
      tag: "img[src]",
      getAttrs(dom: HTMLElement) {
        const src = dom.getAttribute("src");
        // A pasted picture that points elsewhere is left out rather than fetched.
        return isInlineImageSource(src) ? { src, alt: dom.getAttribute("alt"), title: dom.getAttribute("title") } : false;
      },
    },
  ],
  toDOM(node) {
    const { src, alt, title } = node.attrs as { src: string; alt: string | null; title: string | null };
    return ["img", { src: isInlineImageSource(src) ? src : "", alt, title }];
  },
};

const link: MarkSpec = {
  ...basicMarks.link,
  parseDOM: [
    {
      tag: "a[href]",
      getAttrs(dom: HTMLElement) {
        const href = dom.getAttribute("href");
        return isSafeLinkTarget(href) ? { href, title: dom.getAttribute("title") } : false;
      },
    },
  ],
  toDOM(mark) {
    const { href, title } = mark.attrs as { href: string; title: string | null };
    return ["a", isSafeLinkTarget(href) ? { href, title, rel: "noopener noreferrer" } : { title }, 0];
  },
};

const underline: MarkSpec = {
  parseDOM: [{ tag: "u" }, { style: "text-decoration=underline" }],
  toDOM: () => ["u", 0],
};

const strike: MarkSpec = {
  parseDOM: [{ tag: "s" }, { tag: "strike" }, { tag: "del" }, { style: "text-decoration=line-through" }, { style: "text-decoration-line=line-through" }],
  toDOM: () => ["s", 0],
};

/** Where a new page starts, in print and in the exported files. */
const page_break: NodeSpec = {
  group: "block",
  atom: true,
  selectable: true,
  parseDOM: [{ tag: "div[data-page-break]" }],
  toDOM: () => ["div", { "data-page-break": "", class: "page-break" }],
};

/**
 * A footnote: its text where it is called, shown small and numbered, edited as a whole (the
 * toolbar's note button on the selected note), never typed into, so the caret cannot be caught
 * inside it; print puts the notes at the foot of their page.
 */
const footnote: NodeSpec = {
  group: "inline",
  inline: true,
  atom: true,
  selectable: true,
  content: "text*",
  marks: "strong em underline strike link",
  parseDOM: [{ tag: "sup[data-footnote]" }],
  toDOM: () => ["sup", { "data-footnote": "", class: "footnote", contenteditable: "false" }, 0],
};

const baseNodes = { ...basicNodes, image, page_break, footnote };

const tables = tableNodes({ tableGroup: "block", cellContent: "block+", cellAttributes: {} });

export const documentSchema = new Schema({
  nodes: addListNodes(OrderedMap.from(baseNodes), "paragraph block*", "block").append(tables),
  marks: { ...basicMarks, link, underline, strike },
});
