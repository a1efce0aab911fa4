// A document's page settings, kept as JSON text in the document record: a header and a
// footer line, page numbers, and the view (pages or one continuous sheet). A text that is
// not such JSON reads as the defaults; members this page does not know are kept as they are.
export interface PageProperties {
  readonly header: string;
  readonly footer: string;
  readonly pageNumbers: boolean;
  readonly view: "page" | "continuous";
}

export const DEFAULT_PAGE_PROPERTIES: PageProperties = { header: "", footer: "", pageNumbers: false, view: "page" };

/** The longest header or footer kept: one line of a page. */
export const PAGE_LINE_MAX = 200;

const line = (v: unknown) => (typeof v === "string" ? v.replace(/[\r\n]+/g, " ").slice(0, PAGE_LINE_MAX) : "");

function parseObject(text: string | null): Record<string, unknown> {
  if (!text) return {};
  try {
    const v = JSON.parse(text) as unknown;
    return v !== null && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

export function readPageProperties(text: string | null): PageProperties {
  const o = parseObject(text);
  return { header: line(o.header), footer: line(o.footer), pageNumbers: o.pageNumbers === true, view: o.view === "continuous" ? "continuous" : "page" };
}

/** The stored text after a change, keeping what other versions of the page wrote beside it. */
export function writePageProperties(previous: string | null, next: PageProperties): string {
  return JSON.stringify({ ...parseObject(previous), header: line(next.header), footer: line(next.footer), pageNumbers: next.pageNumbers, view: next.view });
}
