// What the spreadsheet library leaves out of OpenDocument spreadsheets and the workbook can
// keep: cell styles (bold, italic, alignment, colours, number formats) and frozen panes, read
// from content.xml and settings.xml (or the single document of a flat file).
import JSZip from "jszip";
import { type ImportedCell, type ImportedWorkbook, type NumberStyle, cellKey } from "./model";
import { parsePart } from "./xmlPart";

const ODF_TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
const ODF_STYLE = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
const ODF_FO = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
const ODF_NUMBER = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";
const ODF_CONFIG = "urn:oasis:names:tc:opendocument:xmlns:config:1.0";
/** Rows or columns repeated more than this are the empty rest of the sheet. */
const REPEAT_CAP = 1000;

type CellStyle = Pick<ImportedCell, "bold" | "italic" | "align" | "color" | "background" | "format" | "numberStyle">;

const byName = (el: Element | Document, ns: string, local: string) => Array.from(el.getElementsByTagNameNS(ns, local));
const childOf = (el: Element, ns: string, local: string) => Array.from(el.children).find((c) => c.localName === local && c.namespaceURI === ns) ?? null;
const hex = (v: string | null | undefined) => (v && /^#[0-9a-f]{6}$/i.test(v) ? v.toLowerCase() : undefined);

const SYMBOLS: Readonly<Record<string, string>> = { "€": "EUR", $: "USD", "£": "GBP", CHF: "CHF", "¥": "JPY", EUR: "EUR", USD: "USD", GBP: "GBP", JPY: "JPY", CAD: "CAD" };

function dataStyles(doc: Document): Map<string, Pick<ImportedCell, "format" | "numberStyle">> {
  const out = new Map<string, Pick<ImportedCell, "format" | "numberStyle">>();
  const decimals = (el: Element): number | undefined => {
    const n = byName(el, ODF_NUMBER, "number")[0]?.getAttributeNS(ODF_NUMBER, "decimal-places");
    return n === null || n === undefined ? undefined : Math.min(10, Number(n));
  };
  for (const el of byName(doc, ODF_NUMBER, "currency-style")) {
    const symbol = byName(el, ODF_NUMBER, "currency-symbol")[0]?.textContent?.trim() ?? "";
    const style: NumberStyle = { currency: SYMBOLS[symbol] ?? "EUR" };
    const d = decimals(el);
    if (d !== undefined) style.decimals = d;
    out.set(el.getAttributeNS(ODF_STYLE, "name") ?? "", { format: "currency", numberStyle: style });
  }
  for (const el of byName(doc, ODF_NUMBER, "percentage-style")) {
    const d = decimals(el);
    out.set(el.getAttributeNS(ODF_STYLE, "name") ?? "", { format: "percent", numberStyle: d ? { decimals: d } : {} });
  }
  for (const el of byName(doc, ODF_NUMBER, "date-style")) {
    const hasTime = byName(el, ODF_NUMBER, "hours").length > 0;
    const long = byName(el, ODF_NUMBER, "month")[0]?.getAttributeNS(ODF_NUMBER, "textual") === "true";
    out.set(el.getAttributeNS(ODF_STYLE, "name") ?? "", { format: "date", numberStyle: { date: hasTime ? "datetime" : long ? "long" : "short" } });
  }
  for (const el of byName(doc, ODF_NUMBER, "number-style")) {
    const num = byName(el, ODF_NUMBER, "number")[0];
    if (!num) continue;
    const style: NumberStyle = { decimals: decimals(el) ?? 0 };
    if (num.getAttributeNS(ODF_NUMBER, "grouping") !== "true") style.thousands = false;
    out.set(el.getAttributeNS(ODF_STYLE, "name") ?? "", { format: "number", numberStyle: style });
  }
  return out;
}

function cellStyles(doc: Document, shared: Document | null): Map<string, CellStyle> {
  // Data styles sit in either part: the office suite puts those of the document in styles.xml.
  const numbers = new Map([...(shared ? dataStyles(shared) : []), ...dataStyles(doc)]);
  const out = new Map<string, CellStyle>();
  for (const el of byName(doc, ODF_STYLE, "style")) {
    if (el.getAttributeNS(ODF_STYLE, "family") !== "table-cell") continue;
    const style: CellStyle = {};
    const text = childOf(el, ODF_STYLE, "text-properties");
    if (text?.getAttributeNS(ODF_FO, "font-weight") === "bold") style.bold = true;
    if (text?.getAttributeNS(ODF_FO, "font-style") === "italic") style.italic = true;
    const color = hex(text?.getAttributeNS(ODF_FO, "color"));
    if (color) style.color = color;
    const bg = hex(childOf(el, ODF_STYLE, "table-cell-properties")?.getAttributeNS(ODF_FO, "background-color"));
    if (bg) style.background = bg;
    const align = childOf(el, ODF_STYLE, "paragraph-properties")?.getAttributeNS(ODF_FO, "text-align");
    if (align === "center") style.align = "center";
    else if (align === "end" || align === "right") style.align = "right";
    else if (align === "start" || align === "left") style.align = "left";
    const number = numbers.get(el.getAttributeNS(ODF_STYLE, "data-style-name") ?? "");
    if (number) Object.assign(style, number);
    if (Object.keys(style).length > 0) out.set(el.getAttributeNS(ODF_STYLE, "name") ?? "", style);
  }
  return out;
}

/** Frozen rows and columns by sheet name, from the view settings. */
function frozenPanes(doc: Document): Map<string, { rows: number; cols: number }> {
  const out = new Map<string, { rows: number; cols: number }>();
  const tables = byName(doc, ODF_CONFIG, "config-item-map-named").find((m) => m.getAttributeNS(ODF_CONFIG, "name") === "Tables");
  if (!tables) return out;
  for (const entry of Array.from(tables.children)) {
    const item = (name: string) => Number(Array.from(entry.children).find((c) => c.getAttributeNS(ODF_CONFIG, "name") === name)?.textContent ?? 0);
    const rows = item("VerticalSplitMode") === 2 ? item("VerticalSplitPosition") : 0;
    const cols = item("HorizontalSplitMode") === 2 ? item("HorizontalSplitPosition") : 0;
    if (rows > 0 || cols > 0) out.set(entry.getAttributeNS(ODF_CONFIG, "name") ?? "", { rows, cols });
  }
  return out;
}

function applyStyles(table: Element, styles: Map<string, CellStyle>, cells: ImportedCell[]): void {
  const byKey = new Map(cells.map((c) => [cellKey(c.row, c.col), c]));
  const columnStyles: (string | null)[] = [];
  for (const col of byName(table, ODF_TABLE, "table-column")) {
    const n = Math.min(Number(col.getAttributeNS(ODF_TABLE, "number-columns-repeated") ?? 1), REPEAT_CAP);
    for (let i = 0; i < n; i++) columnStyles.push(col.getAttributeNS(ODF_TABLE, "default-cell-style-name"));
  }
  let row = 0;
  for (const tr of byName(table, ODF_TABLE, "table-row")) {
    const rowRepeat = Number(tr.getAttributeNS(ODF_TABLE, "number-rows-repeated") ?? 1);
    const span = Math.min(rowRepeat, REPEAT_CAP);
    let col = 0;
    for (const td of Array.from(tr.children)) {
      if (td.namespaceURI !== ODF_TABLE || (td.localName !== "table-cell" && td.localName !== "covered-table-cell")) continue;
      const repeat = Number(td.getAttributeNS(ODF_TABLE, "number-columns-repeated") ?? 1);
      const name = td.getAttributeNS(ODF_TABLE, "style-name") ?? columnStyles[col] ?? null;
      const style = name ? styles.get(name) : undefined;
      if (style && repeat <= REPEAT_CAP) {
        for (let r = row; r < row + span; r++) {
          for (let c = col; c < col + repeat; c++) {
            const key = cellKey(r, c);
            let cell = byKey.get(key);
            if (!cell) {
              // Only visible formatting makes an empty cell worth keeping.
              if (!style.background) continue;
              cell = { row: r, col: c, value: "" };
              cells.push(cell);
              byKey.set(key, cell);
            }
            const { format, numberStyle, ...rest } = style;
            Object.assign(cell, rest);
            if (format && cell.format !== "date") Object.assign(cell, { format, numberStyle });
          }
        }
      }
      col += repeat;
    }
    row += rowRepeat;
  }
}

export async function addOdsExtras(bytes: Uint8Array, format: "ods" | "fods", book: ImportedWorkbook, names: readonly string[]): Promise<void> {
  let content: Document | null;
  let settings: Document | null;
  let shared: Document | null = null;
  if (format === "fods") {
    content = parsePart(new TextDecoder().decode(bytes));
    settings = content;
  } else {
    let zip: JSZip;
    try {
      zip = await JSZip.loadAsync(bytes);
    } catch {
      return;
    }
    content = parsePart((await zip.file("content.xml")?.async("string")) ?? "");
    settings = parsePart((await zip.file("settings.xml")?.async("string")) ?? "");
    shared = parsePart((await zip.file("styles.xml")?.async("string")) ?? "");
    const objects = Object.keys(zip.files).filter((f) => /^Object \d+\/content\.xml$/.test(f)).length;
    if (objects > 0) book.dropped.charts = (book.dropped.charts ?? 0) + objects;
    const pictures = Object.keys(zip.files).filter((f) => /^Pictures\//.test(f) && !zip.files[f]!.dir).length;
    if (pictures > 0) book.dropped.images = (book.dropped.images ?? 0) + pictures;
  }
  const panes = settings ? frozenPanes(settings) : new Map();
  const styles = content ? cellStyles(content, shared) : new Map<string, CellStyle>();
  const tables = content ? byName(content, ODF_TABLE, "table") : [];
  book.sheets.forEach((sheet, i) => {
    const frozen = panes.get(names[i] ?? "");
    if (frozen) sheet.settings.frozen = frozen;
    const table = tables.find((t) => t.getAttributeNS(ODF_TABLE, "name") === names[i]);
    if (table && styles.size > 0) applyStyles(table, styles, sheet.cells);
    if (table) {
      const cf = byName(table, "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0", "conditional-format").length;
      if (cf > 0) book.dropped.conditionalFormats = (book.dropped.conditionalFormats ?? 0) + cf;
    }
  });
}
