// XML parts of the office packages, read where the page's own parser does not exist (the
// reader's worker). A part with a document type declaration is refused: entity expansion is
// the classic way to make a small part blow up in memory.
import { DOMParser } from "@xmldom/xmldom";

let standardAttributes = false;

/**
 * The parser's elements answer "" for an attribute they lack where the page's DOM answers null,
 * and the readers tell the two apart ("absent, so 1"): its elements are given the DOM's answer.
 */
function answerNullForMissing(el: Element): void {
  if (standardAttributes) return;
  standardAttributes = true;
  const proto = Object.getPrototypeOf(el) as Element;
  const { getAttribute, getAttributeNS } = proto;
  proto.getAttribute = function (this: Element, name: string) {
    return this.hasAttribute(name) ? getAttribute.call(this, name) : null;
  };
  proto.getAttributeNS = function (this: Element, ns: string | null, name: string) {
    return this.hasAttributeNS(ns, name) ? getAttributeNS.call(this, ns, name) : null;
  };
}

export function parsePart(text: string): Document | null {
  if (/<!DOCTYPE/i.test(text)) return null;
  let failed = false;
  const fail = () => {
    failed = true;
  };
  const doc = new DOMParser({ errorHandler: { warning: () => {}, error: fail, fatalError: fail } }).parseFromString(text, "application/xml");
  if (failed || !doc?.documentElement) return null;
  answerNullForMissing(doc.documentElement as unknown as Element);
  return doc as unknown as Document;
}

/** The element children of a node (the parser's elements have no `children`). */
export const childElements = (el: Element): Element[] => Array.from(el.childNodes).filter((n): n is Element => n.nodeType === 1);

/** The parts of a package, each inflated at most once, read as text. */
export interface PartTexts {
  readonly names: readonly string[];
  bytes(name: string): Uint8Array | null;
  text(name: string): string | null;
}

const decoder = new TextDecoder();

/** Parts given whole, by name: inflated bytes or texts. */
export function partTexts(parts: Readonly<Record<string, Uint8Array | string>>): PartTexts {
  const encoder = new TextEncoder();
  return {
    names: Object.keys(parts),
    bytes: (name) => {
      const part = parts[name];
      return part === undefined ? null : typeof part === "string" ? encoder.encode(part) : part;
    },
    text: (name) => {
      const part = parts[name];
      return part === undefined ? null : typeof part === "string" ? part : decoder.decode(part);
    },
  };
}
