// Reading a word-processing file as HTML that the editor's schema parses, with the page
// settings the file's page style holds (header, footer, page number). It uses no page DOM,
// so it runs in a worker: DOCX through the mammoth library, ODT and FODT through the reader
// below. Packages are read through the checked ZIP reader, so a part that inflates beyond
// its limit is refused before it fills the memory, and XML nested beyond a bound is refused
// before any reader recurses into it.
//
// The HTML carries what the editor holds: tables (header cells as <th>, merged cells as
// colspan and rowspan), footnotes as <sup data-footnote> holding the note's text, struck
// text as <s>, page breaks as <div data-page-break>.
import { DOMParser as XmlParser } from "@xmldom/xmldom";
import { looksLikeZip, sizeText, OFFICE_ZIP_LIMITS, ZipPackage, ZipRefused } from "../../../ui/zipArchive";

export type DocumentFormat = "docx" | "odt" | "fodt";

export const formatOfDocumentName = (name: string): DocumentFormat | null => {
  const ext = /\.([A-Za-z]+)$/.exec(name)?.[1]?.toLowerCase();
  return ext === "docx" || ext === "odt" || ext === "fodt" ? ext : null;
};

export class UnreadableDocument extends Error {}

/** What a file holds that the document does not keep, counted for the notice. */
export type DroppedPart = "images" | "pageFields" | "other";
export type Dropped = Partial<Record<DroppedPart, number>>;

/** The page settings a file brings; null members were not in the file. */
export interface ImportedPage {
  readonly header: string;
  readonly footer: string;
  readonly pageNumbers: boolean;
}

export interface DocumentHtml {
  readonly html: string;
  readonly dropped: Dropped;
  readonly page: ImportedPage | null;
}

/** The largest flat file read, and the deepest nesting of elements in any XML part. */
export const FLAT_FILE_LIMIT = 64 * 1024 * 1024;
export const XML_DEPTH_LIMIT = 200;

function escapeHtml(s: string): string {
  return s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

/** Refuses XML whose elements nest deeper than the bound, by one pass over the text. */
export function checkXmlDepth(text: string, part: string): void {
  let depth = 0;
  for (let i = text.indexOf("<"); i >= 0; i = text.indexOf("<", i + 1)) {
    const next = text.charCodeAt(i + 1);
    if (next === 0x2f /* / */) {
      depth--;
      continue;
    }
    if (next === 0x21 /* ! */ || next === 0x3f /* ? */) {
      const close = text.startsWith("<!--", i) ? text.indexOf("-->", i) : text.startsWith("<![CDATA[", i) ? text.indexOf("]]>", i) : text.indexOf(">", i);
      if (close < 0) return;
      i = close;
      continue;
    }
    // The tag's end, stepping over quoted attribute values, which may hold ">".
    let j = i + 1;
    let quote = 0;
    for (; j < text.length; j++) {
      const c = text.charCodeAt(j);
      if (quote) {
        if (c === quote) quote = 0;
      } else if (c === 0x22 || c === 0x27) quote = c;
      else if (c === 0x3e) break;
    }
    if (text.charCodeAt(j - 1) !== 0x2f && ++depth > XML_DEPTH_LIMIT) throw new UnreadableDocument(`${part} nests its elements deeper than ${XML_DEPTH_LIMIT} levels`);
    i = j;
  }
}

function parseXml(text: string, part: string): Document {
  if (/<!DOCTYPE/i.test(text)) throw new UnreadableDocument("document type declarations are refused");
  checkXmlDepth(text, part);
  let failed = false;
  const fail = () => {
    failed = true;
  };
  const doc = new XmlParser({ errorHandler: { warning: () => undefined, error: fail, fatalError: fail } }).parseFromString(text, "text/xml") as unknown as Document;
  if (failed || !doc?.documentElement) throw new UnreadableDocument("the document's XML is damaged");
  return doc;
}

// ---- small helpers over any DOM (the worker's has no `children` nor `parentElement`) -----

const elements = (node: Node): Element[] => {
  const out: Element[] = [];
  for (let c = node.firstChild; c; c = c.nextSibling) if (c.nodeType === 1) out.push(c as Element);
  return out;
};
const attr = (el: Element, ns: string, name: string): string | null => (el.hasAttributeNS(ns, name) ? el.getAttributeNS(ns, name) : null);
const firstNS = (node: Document | Element, ns: string, name: string): Element | undefined => node.getElementsByTagNameNS(ns, name)[0] ?? undefined;

// ---- OpenDocument text -------------------------------------------------------------------

const TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
const STYLE = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
const FO = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
const TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
const DRAW = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
const XLINK = "http://www.w3.org/1999/xlink";
const OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";

interface OdfStyle {
  bold?: boolean;
  italic?: boolean;
  underline?: boolean;
  strike?: boolean;
  breakBefore?: boolean;
  breakAfter?: boolean;
  /** The page style a paragraph starts; its header and footer are those of the document. */
  masterPage?: string;
}

function odfStyles(docs: readonly Document[]): Map<string, OdfStyle> {
  const out = new Map<string, OdfStyle>();
  for (const doc of docs) {
    for (const el of Array.from(doc.getElementsByTagNameNS(STYLE, "style"))) {
      const st: OdfStyle = {};
      const parent = out.get(attr(el, STYLE, "parent-style-name") ?? "");
      if (parent) Object.assign(st, parent, { masterPage: undefined });
      const master = attr(el, STYLE, "master-page-name");
      if (master) st.masterPage = master;
      for (const props of elements(el)) {
        if (props.localName === "text-properties") {
          const weight = attr(props, FO, "font-weight");
          if (weight) st.bold = weight === "bold" || Number(weight) >= 600;
          const style = attr(props, FO, "font-style");
          if (style) st.italic = style === "italic" || style === "oblique";
          const under = attr(props, STYLE, "text-underline-style");
          if (under) st.underline = under !== "none";
          const through = attr(props, STYLE, "text-line-through-style");
          if (through) st.strike = through !== "none";
        } else if (props.localName === "paragraph-properties" || props.localName === "table-properties") {
          if (attr(props, FO, "break-before") === "page") st.breakBefore = true;
          if (attr(props, FO, "break-after") === "page") st.breakAfter = true;
        }
      }
      out.set(attr(el, STYLE, "name") ?? "", st);
    }
  }
  return out;
}

const PAGE_BREAK = '<div data-page-break=""></div>';

class OdtToHtml {
  readonly dropped: Dropped = {};
  private listStyles = new Map<string, boolean>();
  firstMasterPage: string | undefined;
  private inLink = false;

  constructor(
    private readonly styles: Map<string, OdfStyle>,
    private readonly pictures: (href: string) => string | null,
  ) {}

  drop(kind: DroppedPart): void {
    this.dropped[kind] = (this.dropped[kind] ?? 0) + 1;
  }

  private style(el: Element): OdfStyle {
    return this.styles.get(attr(el, TEXT, "style-name") ?? attr(el, TABLE, "style-name") ?? "") ?? {};
  }

  private children(el: Element, each: (c: Node) => string): string {
    let out = "";
    for (let c = el.firstChild; c; c = c.nextSibling) out += each(c);
    return out;
  }

  inline(node: Node): string {
    if (node.nodeType === 3) return escapeHtml(node.nodeValue ?? "");
    if (node.nodeType !== 1) return "";
    const el = node as Element;
    const inner = () => this.children(el, (c) => this.inline(c));
    if (el.namespaceURI === TEXT) {
      switch (el.localName) {
        case "s":
          return " ".repeat(Math.min(Number(attr(el, TEXT, "c") ?? 1) || 1, 100));
        case "tab":
          return "\t";
        case "line-break":
          return "<br>";
        case "span": {
          const st = this.style(el);
          let html = inner();
          if (st.strike) html = `<s>${html}</s>`;
          if (st.bold) html = `<strong>${html}</strong>`;
          if (st.italic) html = `<em>${html}</em>`;
          // A link's text is underlined as a link is; that is not an underline of its own.
          if (st.underline && !this.inLink) html = `<u>${html}</u>`;
          return html;
        }
        case "a": {
          this.inLink = true;
          const text = inner();
          this.inLink = false;
          return `<a href="${escapeHtml(attr(el, XLINK, "href") ?? "")}">${text}</a>`;
        }
        case "note": {
          const body = firstNS(el, TEXT, "note-body");
          const text = body ? elements(body).map((p) => this.inline(p)).join(" ") : "";
          return `<sup data-footnote="">${text}</sup>`;
        }
        case "note-citation":
        case "soft-page-break":
        case "bookmark":
        case "bookmark-start":
        case "bookmark-end":
          return "";
        default:
          return inner();
      }
    }
    // A frame's own text is the file's indentation, not the document's.
    if (el.namespaceURI === DRAW && el.localName === "frame") return elements(el).map((c) => this.inline(c)).join("");
    if (el.namespaceURI === DRAW && el.localName === "image") {
      const data = this.pictures(attr(el, XLINK, "href") ?? "") ?? binaryImage(el);
      if (data) return `<img src="${data}">`;
      this.drop("images");
      return "";
    }
    if (el.namespaceURI === DRAW && el.localName === "text-box") return elements(el).map((c) => this.inline(c)).join(" ");
    return "";
  }

  blocks(parent: Element): string {
    return elements(parent)
      .map((c) => this.block(c))
      .join("");
  }

  /** A block with the page breaks its style puts before and after it. */
  private broken(el: Element, html: string): string {
    const st = this.style(el);
    if (st.masterPage && this.firstMasterPage === undefined) this.firstMasterPage = st.masterPage;
    return (st.breakBefore ? PAGE_BREAK : "") + html + (st.breakAfter ? PAGE_BREAK : "");
  }

  block(el: Element): string {
    if (el.namespaceURI === TEXT && (el.localName === "p" || el.localName === "h")) {
      const html = this.inline(el);
      if (el.localName === "h") {
        const level = Math.min(6, Math.max(1, Number(attr(el, TEXT, "outline-level") ?? 1) || 1));
        return this.broken(el, `<h${level}>${html}</h${level}>`);
      }
      const name = attr(el, TEXT, "style-name") ?? "";
      return this.broken(el, /quot/i.test(name) ? `<blockquote><p>${html}</p></blockquote>` : `<p>${html}</p>`);
    }
    if (el.namespaceURI === TEXT && el.localName === "list") {
      const items = elements(el)
        .filter((c) => c.localName === "list-item" || c.localName === "list-header")
        .map((item) => `<li>${this.blocks(item) || "<p></p>"}</li>`)
        .join("");
      return this.isOrdered(el) ? `<ol>${items}</ol>` : `<ul>${items}</ul>`;
    }
    if (el.namespaceURI === TEXT && el.localName === "section") return this.blocks(el);
    if (el.namespaceURI === TABLE && el.localName === "table") return this.broken(el, this.table(el));
    return "";
  }

  private table(table: Element): string {
    const rows: string[] = [];
    const addRows = (parent: Element, header: boolean) => {
      for (const c of elements(parent)) {
        if (c.namespaceURI !== TABLE) continue;
        if (c.localName === "table-row") {
          const cells = elements(c)
            .filter((cell) => cell.localName === "table-cell")
            .map((cell) => {
              const tag = header ? "th" : "td";
              const cols = Number(attr(cell, TABLE, "number-columns-spanned") ?? 1) || 1;
              const span = Number(attr(cell, TABLE, "number-rows-spanned") ?? 1) || 1;
              const spans = (cols > 1 ? ` colspan="${Math.min(cols, 1000)}"` : "") + (span > 1 ? ` rowspan="${Math.min(span, 10000)}"` : "");
              return `<${tag}${spans}>${this.blocks(cell) || "<p></p>"}</${tag}>`;
            });
          rows.push(`<tr>${cells.join("")}</tr>`);
        } else if (c.localName === "table-header-rows") addRows(c, true);
        else if (c.localName === "table-rows" || c.localName === "table-row-group") addRows(c, header);
      }
    };
    addRows(table, false);
    return `<table>${rows.join("")}</table>`;
  }

  setListStyles(docs: readonly Document[]): void {
    for (const doc of docs)
      for (const el of Array.from(doc.getElementsByTagNameNS(TEXT, "list-style"))) {
        const first = elements(el)[0];
        this.listStyles.set(attr(el, STYLE, "name") ?? "", first?.localName === "list-level-style-number");
      }
  }

  private isOrdered(list: Element): boolean {
    for (let at: Node | null = list; at && at.nodeType === 1; at = at.parentNode) {
      const name = attr(at as Element, TEXT, "style-name");
      if (name && this.listStyles.has(name)) return this.listStyles.get(name)!;
    }
    return false;
  }
}

function binaryImage(el: Element): string | null {
  const bin = firstNS(el, OFFICE, "binary-data")?.textContent?.replace(/\s+/g, "");
  if (!bin) return null;
  const type = imageType(atob(bin.slice(0, 16)));
  return type ? `data:${type};base64,${bin}` : null;
}

/** The picture's type from its first bytes (as a binary string); null for kinds the page does not show. */
function imageType(head: string): string | null {
  return head.startsWith("\x89PNG") ? "image/png" : head.startsWith("\xff\xd8") ? "image/jpeg" : head.startsWith("GIF8") ? "image/gif" : null;
}

function base64(bytes: Uint8Array): string {
  let s = "";
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

/**
 * The text of a header or footer, its page number marked \u0000 and its page count \u0001:
 * the number goes with the words and separators around it ("Page 3 sur 9", "— 3"), since
 * the page writes it back after the text.
 */
function pageLine(paragraphs: readonly string[], hasPageNumber: boolean): string {
  let text = paragraphs.filter((p) => p.trim() !== "").join(" ");
  if (hasPageNumber) text = text.replace(/[\s\u2014\u2013\-|/:]*(?:\b(?:page|p\.)\s*)?\u0000(?:\s*(?:sur|of|de|\/)\s*\u0001)?[\s\u2014\u2013\-|/:]*/gi, " ");
  return text.replace(/[\u0000\u0001]/g, "").replace(/\s+/g, " ").trim();
}

function odtPage(parts: readonly Document[], masterName: string | undefined, reader: OdtToHtml): ImportedPage | null {
  const masters = parts.flatMap((d) => Array.from(d.getElementsByTagNameNS(STYLE, "master-page")));
  const master = masters.find((m) => attr(m, STYLE, "name") === masterName) ?? masters.find((m) => attr(m, STYLE, "name") === "Standard") ?? masters[0];
  if (!master) return null;
  let pageNumbers = false;
  const lineOf = (kind: "header" | "footer"): string => {
    const holder = elements(master).find((c) => c.namespaceURI === STYLE && c.localName === kind && attr(c, STYLE, "display") !== "false");
    if (!holder) return "";
    const paragraphs = elements(holder).map((p) => {
      const walk = (n: Node): string => {
        if (n.nodeType === 3) return n.nodeValue ?? "";
        if (n.nodeType !== 1) return "";
        const el = n as Element;
        if (el.namespaceURI === TEXT && el.localName === "page-number") {
          pageNumbers = true;
          return "\u0000";
        }
        if (el.namespaceURI === TEXT && el.localName === "page-count") {
          reader.drop("pageFields");
          return "\u0001";
        }
        if (el.namespaceURI === TEXT && ["date", "time", "chapter", "file-name", "title", "author-name", "sender-firstname"].includes(el.localName ?? "")) {
          reader.drop("pageFields");
          return "";
        }
        if (el.namespaceURI === TEXT && el.localName === "tab") return " ";
        if (el.namespaceURI === TEXT && el.localName === "s") return " ";
        let s = "";
        for (let c = el.firstChild; c; c = c.nextSibling) s += walk(c);
        return s;
      };
      return walk(p);
    });
    const had = paragraphs.some((p) => p.includes("\u0000"));
    if (had && kind === "header") reader.drop("pageFields");
    return pageLine(paragraphs, had);
  };
  const header = lineOf("header");
  const footer = lineOf("footer");
  return header || footer || pageNumbers ? { header, footer, pageNumbers } : null;
}

const IMAGE_TYPES: Readonly<Record<string, string>> = { png: "image/png", jpg: "image/jpeg", jpeg: "image/jpeg", gif: "image/gif" };

function openPackage(bytes: Uint8Array, format: string): ZipPackage {
  if (!looksLikeZip(bytes)) throw new UnreadableDocument(`not a ${format} file`);
  try {
    return new ZipPackage(bytes, OFFICE_ZIP_LIMITS);
  } catch (error) {
    throw error instanceof ZipRefused ? new UnreadableDocument(error.message) : error;
  }
}

function partText(zip: ZipPackage, name: string): string | null {
  try {
    return zip.textOf(name);
  } catch (error) {
    throw error instanceof ZipRefused ? new UnreadableDocument(error.message) : error;
  }
}

function odtHtml(bytes: Uint8Array, flat: boolean): DocumentHtml {
  const parts: Document[] = [];
  let pictures: (href: string) => string | null = () => null;
  if (flat) {
    if (bytes.length > FLAT_FILE_LIMIT) throw new UnreadableDocument(`the file is larger than ${sizeText(FLAT_FILE_LIMIT)}`);
    parts.push(parseXml(new TextDecoder().decode(bytes), "the document"));
  } else {
    const zip = openPackage(bytes, "OpenDocument text");
    const content = partText(zip, "content.xml");
    if (content === null) throw new UnreadableDocument("not an OpenDocument text (no content.xml)");
    const styles = partText(zip, "styles.xml");
    if (styles !== null) parts.push(parseXml(styles, "styles.xml"));
    parts.push(parseXml(content, "content.xml"));
    // Only the pictures the text shows are read; others in the package are never inflated.
    pictures = (href) => {
      const type = IMAGE_TYPES[href.slice(href.lastIndexOf(".") + 1).toLowerCase()];
      if (!type || !zip.has(href)) return null;
      let data: Uint8Array | null;
      try {
        data = zip.bytesOf(href);
      } catch (error) {
        throw error instanceof ZipRefused ? new UnreadableDocument(error.message) : error;
      }
      const head = data ? String.fromCharCode(...data.subarray(0, 8)) : "";
      return data && imageType(head) ? `data:${imageType(head)};base64,${base64(data)}` : null;
    };
  }
  const body = parts.map((d) => firstNS(d, OFFICE, "text")).find(Boolean);
  if (!body) throw new UnreadableDocument("not an OpenDocument text (no text body)");
  const reader = new OdtToHtml(odfStyles(parts), pictures);
  reader.setListStyles(parts);
  const html = reader.blocks(body);
  const page = odtPage(parts, reader.firstMasterPage, reader);
  return { html, dropped: reader.dropped, page };
}

// ---- DOCX --------------------------------------------------------------------------------

const W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const PKG_RELS = "http://schemas.openxmlformats.org/package/2006/relationships";

/** The text of a DOCX header or footer part, its PAGE field marked, and whether it had one. */
function wordPageLine(xml: string, part: string, dropped: Dropped): { text: string; pageNumber: boolean } {
  const doc = parseXml(xml, part);
  let pageNumber = false;
  const paragraphs = Array.from(doc.getElementsByTagNameNS(W, "p")).map((p) => {
    let out = "";
    // Inside a complex field: its instruction, then (after "separate") its shown result, which is skipped.
    let field: { instr: string; shown: boolean } | null = null;
    const fieldKind = (instr: string) => instr.trim().split(/\s+/)[0]?.toUpperCase() ?? "";
    const walk = (n: Node) => {
      if (n.nodeType !== 1) return;
      const el = n as Element;
      if (el.namespaceURI === W) {
        switch (el.localName) {
          case "fldSimple": {
            const kind = fieldKind(attr(el, W, "instr") ?? "");
            if (kind === "PAGE") {
              pageNumber = true;
              out += "\u0000";
            } else {
              if (kind === "NUMPAGES") out += "\u0001";
              dropped.pageFields = (dropped.pageFields ?? 0) + 1;
            }
            return;
          }
          case "fldChar": {
            const type = attr(el, W, "fldCharType");
            if (type === "begin") field = { instr: "", shown: false };
            else if (type === "separate" && field) field.shown = true;
            else if (type === "end" && field) {
              if (fieldKind(field.instr) === "PAGE") {
                pageNumber = true;
                out += "\u0000";
              } else {
                if (fieldKind(field.instr) === "NUMPAGES") out += "\u0001";
                dropped.pageFields = (dropped.pageFields ?? 0) + 1;
              }
              field = null;
            }
            return;
          }
          case "instrText":
            if (field) field.instr += el.textContent ?? "";
            return;
          case "t":
            if (!field) out += el.textContent ?? "";
            return;
          case "tab":
            if (!field) out += " ";
            return;
        }
      }
      for (let c = el.firstChild; c; c = c.nextSibling) walk(c);
    };
    walk(p);
    return out;
  });
  return { text: pageLine(paragraphs, pageNumber), pageNumber };
}

function docxPage(zip: ZipPackage, dropped: Dropped): ImportedPage | null {
  const documentXml = partText(zip, "word/document.xml");
  const relsXml = partText(zip, "word/_rels/document.xml.rels");
  if (!documentXml || !relsXml) return null;
  const doc = parseXml(documentXml, "word/document.xml");
  const sections = Array.from(doc.getElementsByTagNameNS(W, "sectPr"));
  const section = sections[sections.length - 1];
  if (!section) return null;
  const rels = parseXml(relsXml, "word/_rels/document.xml.rels");
  const target = (id: string | null) => {
    const rel = Array.from(rels.getElementsByTagNameNS(PKG_RELS, "Relationship")).find((r) => r.getAttribute("Id") === id);
    const to = rel?.getAttribute("Target");
    return to ? (to.startsWith("/") ? to.slice(1) : `word/${to}`) : null;
  };
  const lineOf = (kind: "headerReference" | "footerReference") => {
    const refs = elements(section).filter((c) => c.namespaceURI === W && c.localName === kind);
    const ref = refs.find((r) => attr(r, W, "type") === "default") ?? refs[0];
    const part = ref ? target(attr(ref, R, "id")) : null;
    const xml = part ? partText(zip, part) : null;
    return xml && part ? wordPageLine(xml, part, dropped) : { text: "", pageNumber: false };
  };
  const header = lineOf("headerReference");
  const footer = lineOf("footerReference");
  if (header.pageNumber) dropped.pageFields = (dropped.pageFields ?? 0) + 1;
  return header.text || footer.text || header.pageNumber || footer.pageNumber ? { header: header.text, footer: footer.text, pageNumbers: header.pageNumber || footer.pageNumber } : null;
}

async function docxHtml(bytes: Uint8Array): Promise<DocumentHtml> {
  const zip = openPackage(bytes, "DOCX");
  // Every part is inflated once within its limit before the library, which trusts the
  // package, reads it: a part that gives more than it declares is refused here first.
  for (const name of zip.entries.keys()) {
    let data: Uint8Array | null;
    try {
      data = zip.bytesOf(name);
    } catch (error) {
      throw error instanceof ZipRefused ? new UnreadableDocument(error.message) : error;
    }
    if (data && /\.(xml|rels)$/i.test(name)) checkXmlDepth(new TextDecoder().decode(data), name);
  }
  if (!zip.has("word/document.xml")) throw new UnreadableDocument("not a readable Word document (no word/document.xml)");
  const dropped: Dropped = {};
  const page = docxPage(zip, dropped);
  const mammoth = (await import("mammoth")).default;
  const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
  let html: string;
  try {
    // The library's default keeps pictures inline as data URLs; page breaks become <hr>, which it writes for nothing else.
    // The library's browser build takes an ArrayBuffer, its Node build (the tests) a Buffer.
    const input = typeof globalThis.Buffer === "function" ? { buffer: globalThis.Buffer.from(buffer) } : { arrayBuffer: buffer };
    html = (await mammoth.convertToHtml(input as { arrayBuffer: ArrayBuffer }, { styleMap: ["p[style-name='Quote'] => blockquote > p:fresh", "p[style-name='Intense Quote'] => blockquote > p:fresh", "p[style-name='Quotations'] => blockquote > p:fresh", "br[type='page'] => hr", "b => strong", "i => em", "u => u", "strike => s"] })).value;
  } catch (error) {
    throw new UnreadableDocument(`not a readable Word document (${error instanceof Error ? error.message.split("\n")[0] : String(error)})`);
  }
  // A page break sits inside a paragraph; the page splits the paragraph there.
  return { html: html.replace(/<hr\s*\/?>/g, '<span data-page-break-here=""></span>'), dropped, page };
}

/** The file's text as HTML for the editor, its dropped parts and its page settings. */
export async function documentHtml(bytes: Uint8Array, fileName: string): Promise<DocumentHtml> {
  const format = formatOfDocumentName(fileName);
  if (!format) throw new UnreadableDocument(`unsupported file type (${fileName})`);
  if (bytes.length === 0) throw new UnreadableDocument("empty file");
  return format === "docx" ? docxHtml(bytes) : odtHtml(bytes, format === "fodt");
}
