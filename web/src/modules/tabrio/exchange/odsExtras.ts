// What the spreadsheet library leaves out of OpenDocument spreadsheets and the workbook can
// keep: cell styles (bold, italic, alignment, colours, borders, number formats), column widths,
// hidden rows and columns, and frozen panes, read from content.xml and settings.xml (or the
// single document of a flat file).
import { type ImportedCell, type ImportedWorkbook, type NumberStyle, cellKey } from "./model";
import type { ReadSheet } from "./parseBook";
import { type PartTexts, attrNS, childElements, parsePart } from "./xmlPart";

const ODF_TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
const ODF_STYLE = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
const ODF_FO = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
const ODF_NUMBER = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";
const ODF_CONFIG = "urn:oasis:names:tc:opendocument:xmlns:config:1.0";
/** Rows or columns repeated more than this are the empty rest of the sheet. */
const REPEAT_CAP = 1000;

type CellStyle = Pick<ImportedCell, "bold" | "italic" | "align" | "color" | "background" | "format" | "numberStyle"> & { border?: Record<string, unknown> };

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
  for (const el of byName(doc, ODF_NUMBER, "date-style")) {
    const hasTime = byName(el, ODF_NUMBER, "hours").length > 0;
    const long = attrNS(byName(el, ODF_NUMBER, "month")[0], ODF_NUMBER, "textual") === "true";
    out.set(attrNS(el, ODF_STYLE, "name") ?? "", { format: "date", numberStyle: { date: hasTime ? "datetime" : long ? "long" : "short" } });
  }
  for (const el of byName(doc, ODF_NUMBER, "number-style")) {
    const num = byName(el, ODF_NUMBER, "number")[0];
    if (!num) continue;
    const style: NumberStyle = { decimals: decimals(el) ?? 0 };
    if (attrNS(num, ODF_NUMBER, "grouping") !== "true") style.thousands = false;
    out.set(attrNS(el, ODF_STYLE, "name") ?? "", { format: "number", numberStyle: style });
  }
  return out;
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

function cellStyles(doc: Document, shared: Document | null): Map<string, CellStyle> {
  // Data styles sit in either part: the office suite puts those of the document in styles.xml.
  const numbers = new Map([...(shared ? dataStyles(shared) : []), ...dataStyles(doc)]);
  const out = new Map<string, CellStyle>();
  for (const el of byName(doc, ODF_STYLE, "style")) {
    if (attrNS(el, ODF_STYLE, "family") !== "table-cell") continue;
    const style: CellStyle = {};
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

function applyStyles(table: Element, styles: Map<string, CellStyle>, sheet: ReadSheet): void {
  const cells = sheet.cells;
  const borders: Record<string, unknown> = {};
  const byKey = new Map(cells.map((c) => [cellKey(c.row, c.col), c]));
  const columnStyles: (string | null)[] = [];
  for (const col of byName(table, ODF_TABLE, "table-column")) {
    const n = Math.min(Number(attrNS(col, ODF_TABLE, "number-columns-repeated") ?? 1), REPEAT_CAP);
    for (let i = 0; i < n; i++) columnStyles.push(attrNS(col, ODF_TABLE, "default-cell-style-name"));
  }
  let row = 0;
  for (const tr of byName(table, ODF_TABLE, "table-row")) {
    const rowRepeat = Number(attrNS(tr, ODF_TABLE, "number-rows-repeated") ?? 1);
    const span = Math.min(rowRepeat, REPEAT_CAP);
    let col = 0;
    for (const td of childElements(tr)) {
      if (td.namespaceURI !== ODF_TABLE || (td.localName !== "table-cell" && td.localName !== "covered-table-cell")) continue;
      const repeat = Number(attrNS(td, ODF_TABLE, "number-columns-repeated") ?? 1);
      const name = attrNS(td, ODF_TABLE, "style-name") ?? columnStyles[col] ?? null;
      const style = name ? styles.get(name) : undefined;
      if (style && repeat <= REPEAT_CAP) {
        for (let r = row; r < row + span; r++) {
          for (let c = col; c < col + repeat; c++) {
            const key = cellKey(r, c);
            if (style.border) borders[key] = style.border;
            let cell = byKey.get(key);
            if (!cell) {
              // Only visible formatting makes an empty cell worth keeping.
              if (!style.background) continue;
              cell = { row: r, col: c, value: "" };
              cells.push(cell);
              byKey.set(key, cell);
            }
            const { format, numberStyle, border: _border, ...rest } = style;
            Object.assign(cell, rest);
            if (format && cell.format !== "date") Object.assign(cell, { format, numberStyle });
          }
        }
      }
      col += repeat;
    }
    row += rowRepeat;
  }
  if (Object.keys(borders).length > 0) sheet.settings.borders = borders;
}

/** Column widths and hidden columns and rows of a table, as the sheet settings keep them. */
function applyLayout(table: Element, doc: Document, sheet: ReadSheet): void {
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
 * The content part as the extras read it: each cell's contents and attributes other than its
 * style and span left out, and a run of like cells made one cell (no longer than the run that
 * the styles are still spread over), so that the tree of a part of a million cells stays small.
 * Cells without a style take their column's: they are joined only when no column names a cell
 * style of the document.
 */
export function lightContent(xml: string): string {
  const cellStyleNames = new Set<string>();
  for (const m of xml.matchAll(/<style:style\b[^>]*>/g)) {
    if (/style:family="table-cell"/.test(m[0])) cellStyleNames.add(/style:name="([^"]*)"/.exec(m[0])?.[1] ?? "");
  }
  let joinBare = true;
  for (const m of xml.matchAll(/table:default-cell-style-name="([^"]*)"/g)) if (cellStyleNames.has(m[1]!)) joinBare = false;
  const out: string[] = [];
  let run: { tag: string; style: string | null; repeat: number } | null = null;
  const flush = () => {
    if (!run) return;
    const style = run.style === null ? "" : ` table:style-name="${run.style}"`;
    out.push(`<table:${run.tag}${style}${run.repeat === 1 ? "" : ` table:number-columns-repeated="${run.repeat}"`}/>`);
    run = null;
  };
  const tags = /<(\/?)table:(table-cell|covered-table-cell)\b((?:[^>"']|"[^"]*"|'[^']*')*?)(\/?)>/g;
  let last = 0;
  let depth = 0;
  for (let m = tags.exec(xml); m; m = tags.exec(xml)) {
    const closing = m[1] === "/";
    const empty = m[4] === "/";
    if (depth > 0) {
      if (closing) depth--;
      else if (!empty) depth++;
      if (depth === 0) last = tags.lastIndex;
      continue;
    }
    if (closing) continue;
    const between = xml.slice(last, m.index);
    if (between.trim() !== "") {
      flush();
      out.push(between);
    }
    last = tags.lastIndex;
    if (!empty) depth = 1;
    const attrs = m[3]!;
    const style = /\btable:style-name="([^"]*)"/.exec(attrs)?.[1] ?? null;
    const spanText = /\btable:number-columns-repeated="([^"]*)"/.exec(attrs)?.[1];
    const repeat = spanText === undefined ? 1 : /^\d+$/.test(spanText) ? Number(spanText) : NaN;
    const tag = m[2]!;
    const joinable = repeat >= 1 && repeat <= REPEAT_CAP && (style !== null || joinBare);
    if (joinable && run && run.tag === tag && run.style === style && run.repeat + repeat <= REPEAT_CAP) {
      run.repeat += repeat;
      continue;
    }
    flush();
    if (joinable) run = { tag, style, repeat };
    else out.push(`<table:${tag}${style === null ? "" : ` table:style-name="${style}"`}${spanText === undefined ? "" : ` table:number-columns-repeated="${spanText}"`}/>`);
  }
  flush();
  out.push(xml.slice(last));
  return out.join("");
}

/** The extras of a package's parts, or of a flat document's text. */
export function addOdsExtras(source: PartTexts | string, book: Omit<ImportedWorkbook, "sheets">, sheets: readonly ReadSheet[], names: readonly string[]): void {
  let content: Document | null;
  let settings: Document | null;
  let shared: Document | null = null;
  if (typeof source === "string") {
    content = parsePart(source);
    settings = content;
    const objects = content ? byName(content, "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0", "object").length : 0;
    if (objects > 0) book.dropped.charts = (book.dropped.charts ?? 0) + objects;
  } else {
    content = parsePart(lightContent(source.text("content.xml") ?? ""));
    settings = parsePart(source.text("settings.xml") ?? "");
    shared = parsePart(source.text("styles.xml") ?? "");
    const objects = source.names.filter((f) => /^Object \d+\/content\.xml$/.test(f)).length;
    if (objects > 0) book.dropped.charts = (book.dropped.charts ?? 0) + objects;
    const pictures = source.names.filter((f) => /^Pictures\/./.test(f) && !f.endsWith("/")).length;
    if (pictures > 0) book.dropped.images = (book.dropped.images ?? 0) + pictures;
  }
  const panes = settings ? frozenPanes(settings) : new Map();
  const styles = content ? cellStyles(content, shared) : new Map<string, CellStyle>();
  const tables = content ? byName(content, ODF_TABLE, "table") : [];
  sheets.forEach((sheet, i) => {
    const frozen = panes.get(names[i] ?? "");
    if (frozen) sheet.settings.frozen = frozen;
    const table = tables.find((t) => attrNS(t, ODF_TABLE, "name") === names[i]);
    if (table && styles.size > 0) applyStyles(table, styles, sheet);
    if (table && content) applyLayout(table, content, sheet);
    if (table) {
      const cf = byName(table, "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0", "conditional-format").length;
      if (cf > 0) book.dropped.conditionalFormats = (book.dropped.conditionalFormats ?? 0) + cf;
    }
  });
}
