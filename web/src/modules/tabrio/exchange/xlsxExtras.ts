// What the community edition of the spreadsheet library leaves out of an XLSX package and the
// workbook can keep: fonts (bold, italic, colour), horizontal alignment, borders and frozen
// panes; and the count of what it cannot keep (charts, images, pivots, conditional formats,
// validation), for the notice.
import { type CellLook, type ImportedWorkbook, type DroppedKind, UnreadableWorkbook, cellKey } from "./model";
import { WIDE_DIGIT_PX } from "./numberFormats";
import type { ReadSheet } from "./parseBook";
import { type PartTexts, childElements, parsePart } from "./xmlPart";
import { sheetCharts } from "./xlsxCharts";
import { differentialStyles, sheetRules } from "./xlsxRules";

const byName = (el: Element | Document, local: string) => Array.from(el.getElementsByTagNameNS("*", local));
const first = (el: Element | Document, local: string) => byName(el, local)[0] ?? null;
const childOf = (el: Element, local: string) => childElements(el).find((c) => c.localName === local) ?? null;

interface Xf {
  bold?: boolean;
  italic?: boolean;
  color?: string;
  align?: CellLook["align"];
  border?: Record<string, unknown>;
}

const argb = (el: Element | null): string | undefined => {
  const rgb = el?.getAttribute("rgb");
  return rgb && /^[0-9a-f]{6,8}$/i.test(rgb) ? `#${rgb.slice(-6).toLowerCase()}` : undefined;
};

const BORDER_STYLE: Readonly<Record<string, string>> = { thin: "thin", hair: "thin", dotted: "thin", dashed: "thin", medium: "medium", mediumDashed: "medium", thick: "thick", double: "thick" };

function readStyles(doc: Document): Xf[] {
  const fonts = byName(first(doc, "fonts") ?? doc, "font").map((f) => ({
    bold: childOf(f, "b") !== null && childOf(f, "b")!.getAttribute("val") !== "0",
    italic: childOf(f, "i") !== null && childOf(f, "i")!.getAttribute("val") !== "0",
    color: argb(childOf(f, "color")),
  }));
  const borders = byName(first(doc, "borders") ?? doc, "border").map((b) => {
    const out: Record<string, unknown> = {};
    for (const side of ["top", "bottom", "left", "right"]) {
      const el = childOf(b, side);
      const style = BORDER_STYLE[el?.getAttribute("style") ?? ""];
      if (!el || !style) continue;
      const color = argb(childOf(el, "color"));
      out[side] = color && color !== "#000000" ? { style, color } : { style };
    }
    return Object.keys(out).length > 0 ? out : undefined;
  });
  const xfs = first(doc, "cellXfs");
  if (!xfs) return [];
  return childElements(xfs)
    .filter((x) => x.localName === "xf")
    .map((x) => {
      const font = fonts[Number(x.getAttribute("fontId") ?? 0)];
      const h = childOf(x, "alignment")?.getAttribute("horizontal");
      return {
        bold: font?.bold || undefined,
        italic: font?.italic || undefined,
        color: font?.color,
        align: h === "left" || h === "center" || h === "right" ? h : h === "centerContinuous" ? "center" : undefined,
        border: borders[Number(x.getAttribute("borderId") ?? 0)],
      };
    });
}

/** The sheet parts in workbook order: the workbook's relationship targets. */
function sheetParts(parts: PartTexts): string[] {
  const wb = parsePart(parts.text("xl/workbook.xml") ?? "");
  const rels = parsePart(parts.text("xl/_rels/workbook.xml.rels") ?? "");
  if (!wb || !rels) return [];
  const targets = new Map(byName(rels, "Relationship").map((r) => [r.getAttribute("Id") ?? "", r.getAttribute("Target") ?? ""]));
  return byName(wb, "sheet").map((s) => {
    const id = s.getAttributeNS("http://schemas.openxmlformats.org/officeDocument/2006/relationships", "id") ?? s.getAttribute("r:id") ?? "";
    const target = targets.get(id) ?? "";
    return target.startsWith("/") ? target.slice(1) : `xl/${target}`;
  });
}

const colIndex = (letters: string) => [...letters].reduce((n, ch) => n * 26 + ch.charCodeAt(0) - 64, 0) - 1;

/** The style index of every cell that has one, read by scanning: sheets can be large. */
export function cellStyles(sheetXml: string): Map<string, number> {
  const out = new Map<string, number>();
  for (const m of sheetXml.matchAll(/<(?:\w+:)?c\s([^>]*)>/g)) {
    const attrs = m[1]!;
    const ref = /\br="([A-Z]{1,3})(\d+)"/.exec(attrs);
    const s = /\bs="(\d+)"/.exec(attrs);
    if (ref && s && s[1] !== "0") out.set(cellKey(Number(ref[2]) - 1, colIndex(ref[1]!)), Number(s[1]));
  }
  return out;
}

/** Sheets up to this size are parsed whole to prove them well formed; larger ones must at least end. */
const CHECKED_PART = 8 * 1024 * 1024;

/** Whether a sheet part is whole XML: the library reads a damaged one as an empty sheet. */
function wellFormed(xml: string): boolean {
  if (!/<\/(?:\w+:)?worksheet>\s*$/.test(xml)) return false;
  return xml.length > CHECKED_PART || parsePart(xml) !== null;
}

/** The sheet's column widths when its digits are those of the wider default font. */
function widerColumns(sheetXml: string, sheet: ReadSheet): unknown {
  const layout = (sheet.settings.layout as { colWidths?: Record<string, number>; rowHeights?: Record<string, number> } | undefined) ?? {};
  const colWidths: Record<string, number> = {};
  for (const m of sheetXml.matchAll(/<(?:\w+:)?col\s([^>]*)\/?>/g)) {
    const attrs = m[1]!;
    const width = Number(/\bwidth="([\d.]+)"/.exec(attrs)?.[1]);
    const min = Number(/\bmin="(\d+)"/.exec(attrs)?.[1]);
    const max = Math.min(Number(/\bmax="(\d+)"/.exec(attrs)?.[1]), sheet.colCount);
    if (!Number.isFinite(width) || /\bhidden="(1|true)"/.test(attrs)) continue;
    const px = Math.round(width * WIDE_DIGIT_PX);
    for (let c = min - 1; c < max; c++) if (Math.abs(px - 100) > 8) colWidths[c] = px;
  }
  return { rowHeights: layout.rowHeights ?? {}, colWidths };
}

/** Frozen rows and columns of a sheet's first view. */
export function frozenPane(sheetXml: string): { rows: number; cols: number } | null {
  const pane = /<(?:\w+:)?pane\s([^>]*)\/?>/.exec(sheetXml)?.[1];
  if (!pane || !/state="frozen(Split)?"/.test(pane)) return null;
  const rows = Math.round(Number(/ySplit="([\d.]+)"/.exec(pane)?.[1] ?? 0));
  const cols = Math.round(Number(/xSplit="([\d.]+)"/.exec(pane)?.[1] ?? 0));
  return rows > 0 || cols > 0 ? { rows, cols } : null;
}

export function addXlsxExtras(parts: PartTexts, book: Omit<ImportedWorkbook, "sheets">, sheets: readonly ReadSheet[], names: readonly string[]): void {
  const stylesDoc = parsePart(parts.text("xl/styles.xml") ?? "");
  const xfs = stylesDoc ? readStyles(stylesDoc) : [];
  const dxfs = differentialStyles(stylesDoc);
  const sheetPaths = sheetParts(parts);
  const defaultFont = stylesDoc ? byName(first(stylesDoc, "fonts") ?? stylesDoc, "font")[0] : undefined;
  const wideDigits = /DejaVu|Liberation/i.test((defaultFont && childOf(defaultFont, "name")?.getAttribute("val")) ?? "");
  const drop = (kind: DroppedKind, n: number) => {
    if (n > 0) book.dropped[kind] = (book.dropped[kind] ?? 0) + n;
  };
  drop("pivots", parts.names.filter((f) => /^xl\/pivotTables\/.*\.xml$/.test(f)).length);
  drop("images", parts.names.filter((f) => /^xl\/media\//.test(f)).length);
  drop("macros", parts.names.includes("xl/vbaProject.bin") ? 1 : 0);
  for (let i = 0; i < sheets.length; i++) {
    const sheet = sheets[i]!;
    const path = sheetPaths[i];
    const xml = path ? parts.text(path) : null;
    if (!path || !xml || !wellFormed(xml)) throw new UnreadableWorkbook(`the sheet "${sheet.name}" cannot be read`);
    const { charts, skipped } = sheetCharts(parts, path, xml);
    drop("charts", skipped);
    // The source sheet by the name the workbook gives it (names are made unique on import).
    const placed = charts.flatMap((c) => {
      const at = names.indexOf(c.sourceSheet);
      return at < 0 ? [] : [{ ...c, sourceSheet: sheets[at]!.name }];
    });
    drop("charts", charts.length - placed.length);
    if (placed.length > 0) sheet.settings.charts = placed;
    if (wideDigits) sheet.settings.layout = widerColumns(xml, sheet);
    const frozen = frozenPane(xml);
    if (frozen) sheet.settings.frozen = frozen;
    const rules = sheetRules(xml, dxfs);
    if (rules.condFormat.length > 0) sheet.settings.cond_format = rules.condFormat;
    if (rules.validation.length > 0) sheet.settings.validation = rules.validation;
    drop("conditionalFormats", rules.skipped.conditionalFormats);
    drop("validation", rules.skipped.validation);
    if (xfs.length === 0) continue;
    const styles = cellStyles(xml);
    const byKey = new Map(sheet.cells.map((c) => [cellKey(c.row, c.col), c]));
    const borders: Record<string, unknown> = {};
    for (const [key, s] of styles) {
      const xf = xfs[s];
      if (!xf) continue;
      if (xf.border) borders[key] = xf.border;
      if (!xf.bold && !xf.italic && !xf.align && !xf.color) continue;
      let cell = byKey.get(key);
      if (!cell) {
        const [row, col] = key.split(",").map(Number) as [number, number];
        cell = { row, col, value: "" };
        sheet.cells.push(cell);
        byKey.set(key, cell);
      }
      if (xf.bold) cell.bold = true;
      if (xf.italic) cell.italic = true;
      if (xf.align) cell.align = xf.align;
      if (xf.color) cell.color = xf.color;
    }
    if (Object.keys(borders).length > 0) sheet.settings.borders = borders;
  }
}
