// Reading the XML parts of presentation packages by namespace, whatever prefixes a writer
// chose. Documents with a document type declaration are refused: entity expansion is the
// classic way to make a small part blow up in memory.
const NAMESPACES: Readonly<Record<string, string>> = {
  a: "http://schemas.openxmlformats.org/drawingml/2006/main",
  p: "http://schemas.openxmlformats.org/presentationml/2006/main",
  r: "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
  rel: "http://schemas.openxmlformats.org/package/2006/relationships",
  office: "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
  style: "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
  text: "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
  table: "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
  draw: "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
  presentation: "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0",
  fo: "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
  xlink: "http://www.w3.org/1999/xlink",
  svg: "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
  anim: "urn:oasis:names:tc:opendocument:xmlns:animation:1.0",
  dc: "http://purl.org/dc/elements/1.1/",
  meta: "urn:oasis:names:tc:opendocument:xmlns:meta:1.0",
  manifest: "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0",
  loext: "urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0",
};

export const namespaceOf = (prefix: string): string => NAMESPACES[prefix] ?? "";

function split(qname: string): [string, string] {
  const colon = qname.indexOf(":");
  return colon < 0 ? ["", qname] : [namespaceOf(qname.slice(0, colon)), qname.slice(colon + 1)];
}

/** The parsed part, or null for text that is not well-formed or declares a document type. */
export function parseXml(text: string): Document | null {
  // Anywhere in the text: padding the prolog with comments must not hide a declaration.
  if (/<!DOCTYPE/i.test(text)) return null;
  const doc = new DOMParser().parseFromString(text, "application/xml");
  if (doc.getElementsByTagName("parsererror").length > 0 || !doc.documentElement) return null;
  return doc;
}

/** Whether `node` is the element `qname` ("a:p"). */
export function isElement(node: Node | null | undefined, qname: string): node is Element {
  if (!node || node.nodeType !== 1) return false;
  const [ns, local] = split(qname);
  const el = node as Element;
  return el.localName === local && (el.namespaceURI ?? "") === ns;
}

export const childElements = (el: Element): Element[] => Array.from(el.children);

export const children = (el: Element | null | undefined, qname: string): Element[] => (el ? childElements(el).filter((c) => isElement(c, qname)) : []);

export const child = (el: Element | null | undefined, qname: string): Element | null => (el ? childElements(el).find((c) => isElement(c, qname)) ?? null : null);

/** The element reached through a path of child names, or null. */
export function path(el: Element | null | undefined, ...qnames: string[]): Element | null {
  let at: Element | null | undefined = el;
  for (const q of qnames) at = child(at, q);
  return at ?? null;
}

export function descendants(el: Element | null | undefined, qname: string): Element[] {
  if (!el) return [];
  const [ns, local] = split(qname);
  return Array.from(el.getElementsByTagNameNS(ns, local));
}

export const descendant = (el: Element | null | undefined, qname: string): Element | null => descendants(el, qname)[0] ?? null;

/** An attribute by qualified name ("r:id") or plain name ("val"); null when absent. */
export function attr(el: Element | null | undefined, qname: string): string | null {
  if (!el) return null;
  if (!qname.includes(":")) return el.getAttribute(qname);
  const [ns, local] = split(qname);
  return el.getAttributeNS(ns, local);
}

export const inNamespace = (el: Element, prefix: string) => (el.namespaceURI ?? "") === namespaceOf(prefix);
