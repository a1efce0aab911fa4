// The styles of an OpenDocument presentation as its reader needs them: named styles with their
// parents and property maps, column widths, numbered list styles, and lengths in pixels.
import { attr, childElements, descendants, isElement } from "./xml";

export type PropertyKind = "graphic" | "paragraph" | "text" | "drawingPage";
type Properties = Record<PropertyKind, Map<string, string>>;

interface StyleEntry {
  readonly parent: string | null;
  readonly props: Properties;
}

const PROPERTY_ELEMENTS: readonly [PropertyKind, string][] = [
  ["graphic", "style:graphic-properties"], ["paragraph", "style:paragraph-properties"], ["text", "style:text-properties"], ["drawingPage", "style:drawing-page-properties"],
];

const UNIT_PX: Readonly<Record<string, number>> = { cm: 96 / 2.54, mm: 96 / 25.4, in: 96, pt: 96 / 72, pc: 16, px: 1 };

/** A length with its unit in pixels at 96 per inch, or undefined. */
export function lengthPx(text: string | null | undefined): number | undefined {
  const m = /^\s*([+-]?(?:\d+\.?\d*|\.\d+))\s*(cm|mm|in|pt|pc|px)\s*$/.exec(text ?? "");
  return m ? Math.round(Number(m[1]) * UNIT_PX[m[2]] * 100) / 100 : undefined;
}

export const odfColor = (v: string | undefined | null) => (v && /^#[0-9a-fA-F]{6}$/.test(v) ? v.toLowerCase() : undefined);

const MAX_PARENTS = 12;

export class OdfStyleRegistry {
  private readonly styles = new Map<string, StyleEntry>();
  private readonly columnWidths = new Map<string, number>();
  private readonly numberedLists = new Set<string>();

  /** Adds the styles of one part; a style already known keeps its first definition. */
  add(doc: Document | null): void {
    const root = doc?.documentElement;
    if (!root) return;
    for (const container of childElements(root).filter((c) => isElement(c, "office:styles") || isElement(c, "office:automatic-styles"))) {
      for (const el of childElements(container)) {
        if (isElement(el, "style:style")) this.addStyle(el);
        else if (isElement(el, "text:list-style")) this.addListStyle(el);
      }
    }
  }

  private addStyle(el: Element): void {
    const family = attr(el, "style:family") ?? "", name = attr(el, "style:name") ?? "";
    const key = `${family}/${name}`;
    if (!this.styles.has(key)) {
      const props = Object.fromEntries(PROPERTY_ELEMENTS.map(([kind]) => [kind, new Map<string, string>()])) as Properties;
      for (const [kind, qname] of PROPERTY_ELEMENTS)
        for (const p of childElements(el).filter((c) => isElement(c, qname))) for (const a of Array.from(p.attributes)) props[kind].set(a.localName, a.value);
      this.styles.set(key, { parent: attr(el, "style:parent-style-name"), props });
    }
    if (family === "table-column" && !this.columnWidths.has(name)) {
      const width = lengthPx(attr(descendants(el, "style:table-column-properties")[0], "style:column-width"));
      if (width !== undefined && width > 0) this.columnWidths.set(name, width);
    }
  }

  private addListStyle(el: Element): void {
    const levels = childElements(el);
    const first = levels.find((l) => attr(l, "text:level") === "1") ?? levels[0];
    if (first && isElement(first, "text:list-level-style-number")) this.numberedLists.add(attr(el, "style:name") ?? "");
  }

  /** The properties of `kind` in force for a style, the nearest definition winning. */
  resolve(family: string, name: string | null, kind: PropertyKind): Map<string, string> {
    const chain: Map<string, string>[] = [];
    let at = name;
    for (let i = 0; at && i < MAX_PARENTS; i++) {
      const entry = this.styles.get(`${family}/${at}`);
      if (!entry) break;
      chain.push(entry.props[kind]);
      at = entry.parent;
    }
    const out = new Map<string, string>();
    for (const props of chain.reverse()) for (const [k, v] of props) out.set(k, v);
    return out;
  }

  columnWidth = (name: string | null) => (name ? this.columnWidths.get(name) : undefined);
  isNumberedList = (name: string) => this.numberedLists.has(name);
}
