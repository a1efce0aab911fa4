// Reading a word-processing file into an editor document. DOCX goes through the mammoth
// library, ODT and FODT through the reader below; both give HTML, which the editor's own
// schema parses, so a file can only bring in what the editor holds. What the schema has no
// place for is counted for the notice: tables become one paragraph per row (cells separated
// by tabs), footnotes become a numbered list at the end, struck text keeps its text.
import { DOMParser as ProseParser, type Node as ProseNode } from "prosemirror-model";
import JSZip from "jszip";
import { documentSchema, isInlineImageSource } from "../editor/schema";

export type DocumentFormat = "docx" | "odt" | "fodt";

export const formatOfDocumentName = (name: string): DocumentFormat | null => {
  const ext = /\.([A-Za-z]+)$/.exec(name)?.[1]?.toLowerCase();
  return ext === "docx" || ext === "odt" || ext === "fodt" ? ext : null;
};

export const documentTitleOfFile = (name: string) => (name.split(/[\\/]/).pop() ?? name).replace(/\.(docx|odt|fodt)$/i, "").trim().slice(0, 200) || "Document importé";

export class UnreadableDocument extends Error {}

export type DroppedPart = "tables" | "strike" | "pageBreaks" | "images" | "other";

export interface ImportedDocument {
  readonly doc: ProseNode;
  readonly dropped: Partial<Record<DroppedPart, number>>;
}

const PART_LIMIT = 64 * 1024 * 1024;

function escapeHtml(s: string): string {
  return s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

// ---- OpenDocument text -------------------------------------------------------------------

const TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
const STYLE = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
const FO = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
const TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
const DRAW = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
const XLINK = "http://www.w3.org/1999/xlink";
const OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";

interface SpanStyle {
  bold?: boolean;
  italic?: boolean;
  underline?: boolean;
  strike?: boolean;
  pageBreak?: boolean;
}

function parseXml(text: string): Document {
  if (/<!DOCTYPE/i.test(text)) throw new UnreadableDocument("document type declarations are refused");
  const doc = new DOMParser().parseFromString(text, "application/xml");
  if (doc.getElementsByTagName("parsererror").length > 0) throw new UnreadableDocument("the document's XML is damaged");
  return doc;
}

function odfStyles(docs: readonly Document[]): Map<string, SpanStyle> {
  const out = new Map<string, SpanStyle>();
  for (const doc of docs) {
    for (const el of Array.from(doc.getElementsByTagNameNS(STYLE, "style"))) {
      const st: SpanStyle = {};
      const parent = out.get(el.getAttributeNS(STYLE, "parent-style-name") ?? "");
      if (parent) Object.assign(st, parent);
      const text = Array.from(el.children).find((c) => c.localName === "text-properties");
      if (text?.getAttributeNS(FO, "font-weight") === "bold") st.bold = true;
      if (text?.getAttributeNS(FO, "font-style") === "italic") st.italic = true;
      const under = text?.getAttributeNS(STYLE, "text-underline-style");
      if (under && under !== "none") st.underline = true;
      const through = text?.getAttributeNS(STYLE, "text-line-through-style");
      if (through && through !== "none") st.strike = true;
      const para = Array.from(el.children).find((c) => c.localName === "paragraph-properties");
      if (para?.getAttributeNS(FO, "break-before") === "page" || para?.getAttributeNS(FO, "break-after") === "page") st.pageBreak = true;
      out.set(el.getAttributeNS(STYLE, "name") ?? "", st);
    }
  }
  return out;
}

class OdtToHtml {
  readonly notes: string[] = [];
  readonly dropped: Partial<Record<DroppedPart, number>> = {};

  constructor(
    private readonly styles: Map<string, SpanStyle>,
    private readonly pictures: Map<string, string>,
  ) {}

  drop(kind: DroppedPart): void {
    this.dropped[kind] = (this.dropped[kind] ?? 0) + 1;
  }

  inline(node: Node): string {
    if (node.nodeType === 3) return escapeHtml(node.textContent ?? "");
    if (node.nodeType !== 1) return "";
    const el = node as Element;
    const inner = () => Array.from(el.childNodes).map((c) => this.inline(c)).join("");
    if (el.namespaceURI === TEXT) {
      switch (el.localName) {
        case "s":
          return " ".repeat(Math.min(Number(el.getAttributeNS(TEXT, "c") ?? 1), 100));
        case "tab":
          return "\t";
        case "line-break":
          return "<br>";
        case "span": {
          const st = this.styles.get(el.getAttributeNS(TEXT, "style-name") ?? "") ?? {};
          let html = inner();
          if (st.strike) this.drop("strike");
          if (st.bold) html = `<strong>${html}</strong>`;
          if (st.italic) html = `<em>${html}</em>`;
          if (st.underline) html = `<u>${html}</u>`;
          return html;
        }
        case "a":
          return `<a href="${escapeHtml(el.getAttributeNS(XLINK, "href") ?? "")}">${inner()}</a>`;
        case "note": {
          const body = Array.from(el.getElementsByTagNameNS(TEXT, "note-body"))[0];
          this.notes.push(body ? Array.from(body.children).map((c) => this.inline(c)).join(" ") : "");
          return `<sup>[${this.notes.length}]</sup>`;
        }
        case "p":
        case "h":
          return inner();
        case "soft-page-break":
          return "";
        default:
          return inner();
      }
    }
    if (el.namespaceURI === DRAW && el.localName === "frame") return Array.from(el.childNodes).map((c) => this.inline(c)).join("");
    if (el.namespaceURI === DRAW && el.localName === "image") {
      const href = el.getAttributeNS(XLINK, "href") ?? "";
      const data = this.pictures.get(href) ?? binaryImage(el);
      if (data) return `<img src="${data}">`;
      this.drop("images");
      return "";
    }
    if (el.namespaceURI === DRAW && el.localName === "text-box") return Array.from(el.children).map((c) => this.inline(c)).join(" ");
    return "";
  }

  blocks(parent: Element): string {
    return Array.from(parent.children).map((c) => this.block(c)).join("");
  }

  block(el: Element): string {
    if (el.namespaceURI === TEXT && (el.localName === "p" || el.localName === "h")) {
      const st = this.styles.get(el.getAttributeNS(TEXT, "style-name") ?? "") ?? {};
      if (st.pageBreak) this.drop("pageBreaks");
      const html = this.inline(el);
      if (el.localName === "h") {
        const level = Math.min(6, Math.max(1, Number(el.getAttributeNS(TEXT, "outline-level") ?? 1)));
        return `<h${level}>${html}</h${level}>`;
      }
      const name = el.getAttributeNS(TEXT, "style-name") ?? "";
      if (/quot/i.test(name)) return `<blockquote><p>${html}</p></blockquote>`;
      return `<p>${html}</p>`;
    }
    if (el.namespaceURI === TEXT && el.localName === "list") {
      const ordered = this.isOrdered(el);
      const items = Array.from(el.children)
        .filter((c) => c.localName === "list-item" || c.localName === "list-header")
        .map((item) => `<li>${this.blocks(item) || "<p></p>"}</li>`)
        .join("");
      return ordered ? `<ol>${items}</ol>` : `<ul>${items}</ul>`;
    }
    if (el.namespaceURI === TEXT && el.localName === "section") return this.blocks(el);
    if (el.namespaceURI === TABLE && el.localName === "table") {
      this.drop("tables");
      return Array.from(el.getElementsByTagNameNS(TABLE, "table-row"))
        .map((row) => {
          const cells = Array.from(row.children).filter((c) => c.localName === "table-cell");
          return `<p>${cells.map((c) => Array.from(c.children).map((p) => this.inline(p)).join(" ")).join("\t")}</p>`;
        })
        .join("");
    }
    return "";
  }

  private listStyles = new Map<string, boolean>();

  setListStyles(docs: readonly Document[]): void {
    for (const doc of docs)
      for (const el of Array.from(doc.getElementsByTagNameNS(TEXT, "list-style"))) {
        const first = Array.from(el.children)[0];
        this.listStyles.set(el.getAttributeNS(STYLE, "name") ?? "", first?.localName === "list-level-style-number");
      }
  }

  private isOrdered(list: Element): boolean {
    let at: Element | null = list;
    while (at) {
      const name = at.getAttributeNS(TEXT, "style-name");
      if (name && this.listStyles.has(name)) return this.listStyles.get(name)!;
      at = at.parentElement;
    }
    return false;
  }
}

function binaryImage(el: Element): string | null {
  const bin = Array.from(el.getElementsByTagNameNS(OFFICE, "binary-data"))[0]?.textContent?.replace(/\s+/g, "");
  if (!bin) return null;
  const head = atob(bin.slice(0, 16));
  const type = head.startsWith("\x89PNG") ? "image/png" : head.startsWith("\xff\xd8") ? "image/jpeg" : head.startsWith("GIF") ? "image/gif" : null;
  return type ? `data:${type};base64,${bin}` : null;
}

const IMAGE_TYPES: Readonly<Record<string, string>> = { png: "image/png", jpg: "image/jpeg", jpeg: "image/jpeg", gif: "image/gif", webp: "image/webp", svg: "image/svg+xml" };

function base64(bytes: Uint8Array): string {
  let s = "";
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

async function odtHtml(bytes: Uint8Array, flat: boolean): Promise<{ html: string; dropped: Partial<Record<DroppedPart, number>> }> {
  const parts: Document[] = [];
  const pictures = new Map<string, string>();
  if (flat) parts.push(parseXml(new TextDecoder().decode(bytes)));
  else {
    let zip: JSZip;
    try {
      zip = await JSZip.loadAsync(bytes);
    } catch {
      throw new UnreadableDocument("not an OpenDocument text (the archive cannot be read)");
    }
    const content = zip.file("content.xml");
    if (!content) throw new UnreadableDocument("not an OpenDocument text (no content.xml)");
    const styles = zip.file("styles.xml");
    if (styles) parts.push(parseXml(await styles.async("string")));
    const text = await content.async("string");
    if (text.length > PART_LIMIT) throw new UnreadableDocument("content.xml is too large");
    parts.push(parseXml(text));
    for (const name of Object.keys(zip.files)) {
      const type = IMAGE_TYPES[name.slice(name.lastIndexOf(".") + 1).toLowerCase()];
      if (name.startsWith("Pictures/") && type) pictures.set(name, `data:${type};base64,${base64(await zip.file(name)!.async("uint8array"))}`);
    }
  }
  const body = parts.map((d) => d.getElementsByTagNameNS(OFFICE, "text")[0]).find(Boolean);
  if (!body) throw new UnreadableDocument("not an OpenDocument text (no text body)");
  const reader = new OdtToHtml(odfStyles(parts), pictures);
  reader.setListStyles(parts);
  let html = reader.blocks(body);
  if (reader.notes.length > 0) html += `<ol>${reader.notes.map((n) => `<li><p>${n}</p></li>`).join("")}</ol>`;
  return { html, dropped: reader.dropped };
}

// ---- DOCX --------------------------------------------------------------------------------

async function docxHtml(bytes: Uint8Array): Promise<{ html: string; dropped: Partial<Record<DroppedPart, number>> }> {
  const mammoth = (await import("mammoth")).default;
  const dropped: Partial<Record<DroppedPart, number>> = {};
  const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
  let html: string;
  try {
    // The library's default keeps pictures inline as data URLs; page breaks become <hr> so they can be counted.
    // The library's browser build takes an ArrayBuffer, its Node build (the tests) a Buffer.
    const input = typeof globalThis.Buffer === "function" ? { buffer: globalThis.Buffer.from(buffer) } : { arrayBuffer: buffer };
    html = (await mammoth.convertToHtml(input as { arrayBuffer: ArrayBuffer }, { styleMap: ["p[style-name='Quote'] => blockquote > p:fresh", "p[style-name='Intense Quote'] => blockquote > p:fresh", "p[style-name='Quotations'] => blockquote > p:fresh", "br[type='page'] => hr", "b => strong", "i => em", "u => u", "strike => s"] })).value;
  } catch (error) {
    throw new UnreadableDocument(`not a readable Word document (${error instanceof Error ? error.message.split("\n")[0] : String(error)})`);
  }
  const breaks = html.match(/<hr\s*\/?>/g)?.length ?? 0;
  if (breaks > 0) dropped.pageBreaks = breaks;
  return { html: html.replace(/<hr\s*\/?>/g, ""), dropped };
}

// ---- HTML to the editor's document --------------------------------------------------------

/** Rewrites what the schema has no place for, counting it, then parses with the schema. */
export function htmlToDocument(html: string, dropped: Partial<Record<DroppedPart, number>> = {}): ImportedDocument {
  const page = new DOMParser().parseFromString(`<body>${html}</body>`, "text/html");
  const body = page.body;
  const count = (kind: DroppedPart, n: number) => {
    if (n > 0) dropped[kind] = (dropped[kind] ?? 0) + n;
  };
  const tables = Array.from(body.querySelectorAll("table")).filter((t) => !t.parentElement?.closest("table"));
  count("tables", tables.length);
  for (const table of tables) {
    const rows = Array.from(table.querySelectorAll("tr")).map((tr) => {
      const p = page.createElement("p");
      p.textContent = Array.from(tr.children).map((c) => c.textContent?.trim() ?? "").join("\t");
      return p;
    });
    table.replaceWith(...rows);
  }
  const struck = body.querySelectorAll("s, strike, del");
  count("strike", struck.length);
  // Footnote references and their way back: the numbers stay as text, the "↑" links go.
  for (const a of Array.from(body.querySelectorAll('a[href^="#footnote-ref"], a[href^="#endnote-ref"]'))) a.remove();
  for (const a of Array.from(body.querySelectorAll('a[href^="#footnote"], a[href^="#endnote"]'))) a.replaceWith(page.createTextNode(a.textContent ?? ""));
  const images = Array.from(body.querySelectorAll("img"));
  count("images", images.filter((img) => !isInlineImageSource(img.getAttribute("src"))).length);
  // Whitespace as written: the tabs between a table's cells and the spaces of the text.
  const doc = ProseParser.fromSchema(documentSchema).parse(body, { preserveWhitespace: true });
  return { doc, dropped };
}

export async function readDocumentFile(bytes: Uint8Array, fileName: string): Promise<ImportedDocument> {
  const format = formatOfDocumentName(fileName);
  if (!format) throw new UnreadableDocument(`unsupported file type (${fileName})`);
  if (bytes.length === 0) throw new UnreadableDocument("empty file");
  if (format !== "fodt" && !(bytes[0] === 0x50 && bytes[1] === 0x4b)) throw new UnreadableDocument(`not a ${format.toUpperCase()} file`);
  const { html, dropped } = format === "docx" ? await docxHtml(bytes) : await odtHtml(bytes, format === "fodt");
  return htmlToDocument(html, { ...dropped });
}
