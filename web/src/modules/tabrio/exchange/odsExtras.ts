// What the spreadsheet library leaves out of OpenDocument spreadsheets and the workbook can
// keep: cell styles (bold, italic, alignment, colours, borders, number formats), column widths,
// hidden rows and columns, and frozen panes, read from content.xml and settings.xml (or the
// single document of a flat file).
import { type DroppedKind, type ImportedCell, type ImportedWorkbook, type NumberStyle } from "./model";
import { readFormatCode } from "./numberFormats";
import { type OdsCellStyle, REPEAT_CAP } from "./odsCells";
import type { ReadSheet } from "./parseBook";
import { attrNS, childElements, parsePart } from "./xmlPart";

const ODF_TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
const ODF_STYLE = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
const ODF_FO = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
const ODF_NUMBER = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";
const ODF_CONFIG = "urn:oasis:names:tc:opendocument:xmlns:config:1.0";


const byName = (el: Element | Document, ns: string, local: string) => Array.from(el.getElementsByTagNameNS(ns, local));
const childOf = (el: Element, ns: string, local: string) => childElements(el).find((c) => c.localName === local && c.namespaceURI === ns) ?? null;
const hex = (v: string | null | undefined) => (v && /^#[0-9a-f]{6}$/i.test(v) ? v.toLowerCase() : undefined);

const SYMBOLS: Readonly<Record<string, string>> = { "€": "EUR", $: "USD", "£": "GBP", CHF: "CHF", "¥": "JPY", EUR: "EUR", USD: "USD", GBP: "GBP", JPY: "JPY", CAD: "CAD" };

function dataStyles(doc: Document): Map<string, Pick<ImportedCell, "format" | "numberStyle">> {
  const out = new Map<string, Pick<ImportedCell, "format" | "numberStyle">>();
  const decimals = (el: Element): number | undefined => {
    const n = attrNS(byName(el, ODF_NUMBER, "number")[0], ODF_NUMBER, "decimal-places");
    return n === null || n === undefined ? undefined : Math.min(10, Number(n));
  };
  for (const el of byName(doc, ODF_NUMBER, "currency-style")) {
    const symbol = byName(el, ODF_NUMBER, "currency-symbol")[0]?.textContent?.trim() ?? "";
    const style: NumberStyle = { currency: SYMBOLS[symbol] ?? "EUR" };
    const d = decimals(el);
    if (d !== undefined) style.decimals = d;
    out.set(attrNS(el, ODF_STYLE, "name") ?? "", { format: "currency", numberStyle: style });
  }
  for (const el of byName(doc, ODF_NUMBER, "percentage-style")) {
    const d = decimals(el);
    out.set(attrNS(el, ODF_STYLE, "name") ?? "", { format: "percent", numberStyle: d ? { decimals: d } : {} });
  }
  for (const el of [...byName(doc, ODF_NUMBER, "date-style"), ...byName(doc, ODF_NUMBER, "time-style")]) out.set(attrNS(el, ODF_STYLE, "name") ?? "", readFormatCode(dateCode(el)));
  for (const el of byName(doc, ODF_NUMBER, "number-style")) {
    const num = byName(el, ODF_NUMBER, "number")[0];
    if (!num) continue;
    const style: NumberStyle = { decimals: decimals(el) ?? 0 };
    if (attrNS(num, ODF_NUMBER, "grouping") !== "true") style.thousands = false;
    out.set(attrNS(el, ODF_STYLE, "name") ?? "", { format: "number", numberStyle: style });
  }
  return out;
}

/** The format code a date or time style writes out: "dd/mm/yyyy", "hh:mm", "d mmmm yyyy". */
function dateCode(style: Element): string {
  let code = "";
  for (const el of childElements(style)) {
    const long = attrNS(el, ODF_NUMBER, "style") === "long";
    switch (el.localName) {
      case "day":
        code += long ? "dd" : "d";
        break;
      case "day-of-week":
        code += long ? "dddd" : "ddd";
        break;
      case "month":
        code += attrNS(el, ODF_NUMBER, "textual") === "true" ? (long ? "mmmm" : "mmm") : long ? "mm" : "m";
        break;
      case "year":
        code += long ? "yyyy" : "yy";
        break;
      case "hours":
        code += long ? "hh" : "h";
        break;
      case "minutes":
        code += long ? "mm" : "m";
        break;
      case "seconds":
        code += long ? "ss" : "s";
        break;
      case "am-pm":
        code += "AM/PM";
        break;
      case "text":
        {
          const text = el.textContent ?? "";
          code += /^[-/.:, ]*$/.test(text) ? text : `"${text.replace(/"/g, "")}"`;
        }
        break;
    }
  }
  // A time style with no field of its own still shows a time.
  return code === "" && style.localName === "time-style" ? "hh:mm:ss" : code;
}

/** A length of the format ("2in", "2.26cm", "12pt") in screen pixels, 96 to the inch. */
export function lengthPx(v: string | null | undefined): number | null {
  const m = /^([\d.]+)(in|cm|mm|pt|pc|px)$/.exec(v?.trim() ?? "");
  if (!m) return null;
  const per: Record<string, number> = { in: 96, cm: 96 / 2.54, mm: 96 / 25.4, pt: 96 / 72, pc: 16, px: 1 };
  const px = Number(m[1]) * per[m[2]!]!;
  return Number.isFinite(px) ? px : null;
}

/** A side of "fo:border": "0.74pt solid #000000" is a thin black line; "none" is no line. */
function borderSide(v: string | null): Record<string, unknown> | null {
  if (!v || /^none$/i.test(v.trim()) || !/solid|double|dash|dot/i.test(v)) return null;
  const width = lengthPx(/[\d.]+(?:in|cm|mm|pt|px)/.exec(v)?.[0]) ?? 1;
  const style = /double/i.test(v) || width >= 3 ? "thick" : width >= 2 ? "medium" : "thin";
  const color = hex(/#[0-9a-f]{6}/i.exec(v)?.[0]);
  return color && color !== "#000000" ? { style, color } : { style };
}

function cellBorders(props: Element | null): Record<string, unknown> | undefined {
  if (!props) return undefined;
  const all = attrNS(props, ODF_FO, "border");
  const out: Record<string, unknown> = {};
  for (const side of ["top", "bottom", "left", "right"]) {
    const read = borderSide(attrNS(props, ODF_FO, `border-${side}`) ?? all);
    if (read) out[side] = read;
  }
  return Object.keys(out).length > 0 ? out : undefined;
}

/** The document's cell styles by name: the data styles sit in either document. */
export function odsCellStyles(doc: Document, shared: Document | null): Map<string, OdsCellStyle> {
  // Data styles sit in either part: the office suite puts those of the document in styles.xml.
  const numbers = new Map([...(shared ? dataStyles(shared) : []), ...dataStyles(doc)]);
  const out = new Map<string, OdsCellStyle>();
  for (const el of byName(doc, ODF_STYLE, "style")) {
    if (attrNS(el, ODF_STYLE, "family") !== "table-cell") continue;
    const style: OdsCellStyle = {};
    const text = childOf(el, ODF_STYLE, "text-properties");
    if (attrNS(text, ODF_FO, "font-weight") === "bold") style.bold = true;
    if (attrNS(text, ODF_FO, "font-style") === "italic") style.italic = true;
    const color = hex(attrNS(text, ODF_FO, "color"));
    if (color) style.color = color;
    const cellProps = childOf(el, ODF_STYLE, "table-cell-properties");
    const bg = hex(attrNS(cellProps, ODF_FO, "background-color"));
    if (bg) style.background = bg;
    const border = cellBorders(cellProps);
    if (border) style.border = border;
    const align = attrNS(childOf(el, ODF_STYLE, "paragraph-properties"), ODF_FO, "text-align");
    if (align === "center") style.align = "center";
    else if (align === "end" || align === "right") style.align = "right";
    else if (align === "start" || align === "left") style.align = "left";
    const number = numbers.get(attrNS(el, ODF_STYLE, "data-style-name") ?? "");
    if (number) Object.assign(style, number);
    if (Object.keys(style).length > 0) out.set(attrNS(el, ODF_STYLE, "name") ?? "", style);
  }
  return out;
}

/** Frozen rows and columns by sheet name, from the view settings. */
function frozenPanes(doc: Document): Map<string, { rows: number; cols: number }> {
  const out = new Map<string, { rows: number; cols: number }>();
  const tables = byName(doc, ODF_CONFIG, "config-item-map-named").find((m) => attrNS(m, ODF_CONFIG, "name") === "Tables");
  if (!tables) return out;
  for (const entry of childElements(tables)) {
    const item = (name: string) => Number(childElements(entry).find((c) => attrNS(c, ODF_CONFIG, "name") === name)?.textContent ?? 0);
    const rows = item("VerticalSplitMode") === 2 ? item("VerticalSplitPosition") : 0;
    const cols = item("HorizontalSplitMode") === 2 ? item("HorizontalSplitPosition") : 0;
    if (rows > 0 || cols > 0) out.set(attrNS(entry, ODF_CONFIG, "name") ?? "", { rows, cols });
  }
  return out;
}

/** Column widths and hidden columns and rows of a table, as the sheet settings keep them. */
function applyLayout(table: Element, doc: Document, sheet: Pick<ReadSheet, "settings" | "colCount">): void {
  const widths = new Map<string, number>();
  for (const el of byName(doc, ODF_STYLE, "style")) {
    if (attrNS(el, ODF_STYLE, "family") !== "table-column") continue;
    const px = lengthPx(attrNS(childOf(el, ODF_STYLE, "table-column-properties"), ODF_STYLE, "column-width"));
    if (px !== null) widths.set(attrNS(el, ODF_STYLE, "name") ?? "", px);
  }
  const hidden = (el: Element) => {
    const v = attrNS(el, ODF_TABLE, "visibility");
    return v === "collapse" || v === "filter";
  };
  const colWidths: Record<string, number> = {};
  const hiddenCols: Record<string, true> = {};
  let col = 0;
  for (const el of byName(table, ODF_TABLE, "table-column")) {
    const repeat = Number(attrNS(el, ODF_TABLE, "number-columns-repeated") ?? 1) || 1;
    // The empty rest of the sheet is one long run: only the used columns are worth a setting.
    const until = Math.min(col + repeat, Math.max(sheet.colCount, col + 1), col + REPEAT_CAP);
    const px = widths.get(attrNS(el, ODF_TABLE, "style-name") ?? "");
    for (let c = col; c < until; c++) {
      if (hidden(el)) hiddenCols[c] = true;
      else if (px !== undefined && Math.abs(px - 100) > 8 && c < sheet.colCount) colWidths[c] = Math.round(px);
    }
    col += repeat;
  }
  const hiddenRows: Record<string, true> = {};
  let row = 0;
  for (const el of byName(table, ODF_TABLE, "table-row")) {
    const repeat = Number(attrNS(el, ODF_TABLE, "number-rows-repeated") ?? 1) || 1;
    if (hidden(el)) for (let r = row; r < Math.min(row + repeat, row + REPEAT_CAP); r++) hiddenRows[r] = true;
    row += repeat;
  }
  if (Object.keys(colWidths).length > 0) {
    const layout = (sheet.settings.layout as { colWidths?: Record<string, number>; rowHeights?: Record<string, number> } | undefined) ?? { colWidths: {}, rowHeights: {} };
    sheet.settings.layout = { ...layout, colWidths: { ...layout.colWidths, ...colWidths } };
  }
  if (Object.keys(hiddenCols).length > 0) sheet.settings.hidden_cols = { ...(sheet.settings.hidden_cols as object), ...hiddenCols };
  if (Object.keys(hiddenRows).length > 0) sheet.settings.hidden_rows = { ...(sheet.settings.hidden_rows as object), ...hiddenRows };
}

/**
 * What the scan of the cells needs before it starts, read from the content before its body
 * (and the shared styles): the cell styles by name, and whether dates count from 1904.
 */
export function odsHead(xml: string, shared: Document | null): { styles: Map<string, OdsCellStyle>; date1904: boolean } {
  const body = xml.search(/<(?:[\w.-]+:)?body[\s>]/);
  const root = /<((?:[\w.-]+:)?document(?:-content)?)[\s>]/.exec(xml.slice(0, 4096))?.[1];
  const head = body >= 0 && root ? parsePart(`${xml.slice(0, body)}</${root}>`) : null;
  const at = xml.indexOf("null-date");
  const nullDate = at < 0 ? "" : (/^null-date\b[^>]*date-value="([^"]*)"/.exec(xml.slice(at, at + 300))?.[1] ?? "");
  return { styles: head ? odsCellStyles(head, shared) : new Map(), date1904: nullDate === "1904-01-01" };
}

/**
 * The extras of a spreadsheet's content without its cells' contents (`content`) and its view
 * settings: frozen panes, column widths, hidden rows and columns, and the count of what is left
 * out (charts, pictures and conditional formats; `partNames` are the package's parts).
 */
export function addOdsExtras(content: Document | null, settings: Document | null, partNames: readonly string[], book: Omit<ImportedWorkbook, "sheets">, sheets: readonly Pick<ReadSheet, "settings" | "colCount">[], names: readonly string[]): void {
  const drop = (kind: DroppedKind, n: number) => {
    if (n > 0) book.dropped[kind] = (book.dropped[kind] ?? 0) + n;
  };
  drop("charts", partNames.filter((f) => /^Object \d+\/content\.xml$/.test(f)).length);
  drop("images", partNames.filter((f) => /^Pictures\/./.test(f) && !f.endsWith("/")).length);
  const panes = settings ? frozenPanes(settings) : new Map<string, { rows: number; cols: number }>();
  const tables = content ? byName(content, ODF_TABLE, "table") : [];
  sheets.forEach((sheet, i) => {
    const frozen = panes.get(names[i] ?? "");
    if (frozen) sheet.settings.frozen = frozen;
    const table = tables.find((t) => attrNS(t, ODF_TABLE, "name") === names[i]);
    if (!table || !content) return;
    applyLayout(table, content, sheet);
    drop("conditionalFormats", byName(table, "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0", "conditional-format").length);
  });
}
