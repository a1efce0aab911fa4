// XML parts of the office packages, read where the page's own parser does not exist (the
// reader's worker). A part with a document type declaration is refused: entity expansion is
// the classic way to make a small part blow up in memory.
import { DOMParser } from "@xmldom/xmldom";

/**
 * An attribute of an element, or null when the element lacks it. The parser's own
 * `getAttribute` answers "" for both, where the readers must tell them apart ("absent, so 1"
 * is not "empty, so 0"): every reader of the parts reads its attributes through these.
 */
export const attr = (el: Element | null | undefined, name: string): string | null => el?.getAttributeNode(name)?.value ?? null;

/** A namespaced attribute of an element, or null when the element lacks it. */
export const attrNS = (el: Element | null | undefined, ns: string, local: string): string | null => el?.getAttributeNodeNS(ns, local)?.value ?? null;

export function parsePart(text: string): Document | null {
  if (/<!DOCTYPE/i.test(text)) return null;
  let failed = false;
  const fail = () => {
    failed = true;
  };
  const doc = new DOMParser({ errorHandler: { warning: () => {}, error: fail, fatalError: fail } }).parseFromString(text, "application/xml");
  if (failed || !doc?.documentElement) return null;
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
