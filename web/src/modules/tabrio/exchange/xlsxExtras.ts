// What an XLSX package holds beside its cells that the workbook can keep: the cell styles
// (number formats, fills, fonts, alignment, borders), charts, frozen panes and rules; and the
// count of what it cannot keep (charts, images, pivots, conditional formats, validation), for
// the notice.
import { type CellLook, type ImportedWorkbook, type DroppedKind } from "./model";
import { WIDE_DIGIT_PX, readFormatCode } from "./numberFormats";
import type { XfStyle } from "./xlsxCells";
import type { ReadSheet } from "./parseBook";
import { type PartTexts, attr, attrNS, childElements, parsePart } from "./xmlPart";
import { sheetCharts } from "./xlsxCharts";
import { differentialStyles, sheetRules } from "./xlsxRules";

const byName = (el: Element | Document, local: string) => Array.from(el.getElementsByTagNameNS("*", local));
const first = (el: Element | Document, local: string) => byName(el, local)[0] ?? null;
const childOf = (el: Element, local: string) => childElements(el).find((c) => c.localName === local) ?? null;

const argb = (el: Element | null): string | undefined => {
  const rgb = attr(el, "rgb");
  return rgb && /^[0-9a-f]{6,8}$/i.test(rgb) ? `#${rgb.slice(-6).toLowerCase()}` : undefined;
};

const BORDER_STYLE: Readonly<Record<string, string>> = { thin: "thin", hair: "thin", dotted: "thin", dashed: "thin", medium: "medium", mediumDashed: "medium", thick: "thick", double: "thick" };

/** The number format codes the format numbers without listing them, by their number. */
export type BuiltInFormats = Readonly<Record<number, string | undefined>>;

const ifSet = <T>(v: T | undefined | false): T | undefined => (v === false ? undefined : v);
const SHORT_DATE = { format: "date", numberStyle: { date: "short" } } as const;

/**
 * What each cell style of the workbook gives its cells: the number format (a format that shows
 * dates makes numbers dates), the solid fill (`backgrounds`, by style, the theme's colours
 * resolved), the font, the alignment and the borders.
 */
export function bookStyles(doc: Document | null, builtIn: BuiltInFormats, isDate: (code: string) => boolean, backgrounds: readonly (string | undefined)[]): XfStyle[] {
  if (!doc) return [];
  const codes = new Map<number, string>();
  for (const f of byName(first(doc, "numFmts") ?? doc, "numFmt")) codes.set(Number(attr(f, "numFmtId")), attr(f, "formatCode") ?? "");
  const fonts = byName(first(doc, "fonts") ?? doc, "font").map((f) => ({
    bold: childOf(f, "b") !== null && attr(childOf(f, "b"), "val") !== "0",
    italic: childOf(f, "i") !== null && attr(childOf(f, "i"), "val") !== "0",
    color: argb(childOf(f, "color")),
  }));
  const borders = byName(first(doc, "borders") ?? doc, "border").map((b) => {
    const out: Record<string, unknown> = {};
    for (const side of ["top", "bottom", "left", "right"]) {
      const el = childOf(b, side);
      const style = BORDER_STYLE[attr(el, "style") ?? ""];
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
    .map((x, i) => {
      const font = fonts[Number(attr(x, "fontId") ?? 0)];
      const h = attr(childOf(x, "alignment"), "horizontal");
      const id = Number(attr(x, "numFmtId") ?? 0);
      const code = codes.get(id) ?? builtIn[id];
      const face: CellLook = {};
      const bold = ifSet(font?.bold);
      const italic = ifSet(font?.italic);
      const align = h === "left" || h === "center" || h === "right" ? h : h === "centerContinuous" ? "center" : undefined;
      if (bold) face.bold = true;
      if (italic) face.italic = true;
      if (align) face.align = align;
      if (font?.color) face.color = font.color;
      const look: CellLook = { ...readFormatCode(code), ...face };
      const background = backgrounds[i];
      if (background) look.background = background;
      const date = look.format === "date" || (code !== undefined && isDate(code));
      return {
        look,
        date,
        dateLook: look.format === "date" || !date ? look : { ...look, ...SHORT_DATE },
        // An empty cell keeps its whole look when it has a fill, its font and alignment otherwise.
        empty: background ? look : Object.keys(face).length > 0 ? face : null,
        border: borders[Number(attr(x, "borderId") ?? 0)],
      };
    });
}

/** The sheet parts in workbook order: the workbook's relationship targets. */
export function sheetParts(parts: PartTexts): string[] {
  const wb = parsePart(parts.text("xl/workbook.xml") ?? "");
  const rels = parsePart(parts.text("xl/_rels/workbook.xml.rels") ?? "");
  if (!wb || !rels) return [];
  const targets = new Map(byName(rels, "Relationship").map((r) => [attr(r, "Id") ?? "", attr(r, "Target") ?? ""]));
  return byName(wb, "sheet").map((s) => {
    const id = attrNS(s, "http://schemas.openxmlformats.org/officeDocument/2006/relationships", "id") ?? attr(s, "r:id") ?? "";
    const target = targets.get(id) ?? "";
    return target.startsWith("/") ? target.slice(1) : `xl/${target}`;
  });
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

/** The sheets' charts, column widths for wider digits, frozen panes, rules and borders, and the count of what is left out. */
export function addXlsxExtras(parts: PartTexts, book: Omit<ImportedWorkbook, "sheets">, sheets: readonly ReadSheet[], sheetTexts: readonly string[], names: readonly string[]): void {
  const stylesDoc = parsePart(parts.text("xl/styles.xml") ?? "");
  const dxfs = differentialStyles(stylesDoc);
  const defaultFont = stylesDoc ? byName(first(stylesDoc, "fonts") ?? stylesDoc, "font")[0] : undefined;
  const wideDigits = /DejaVu|Liberation/i.test((defaultFont && attr(childOf(defaultFont, "name"), "val")) ?? "");
  const drop = (kind: DroppedKind, n: number) => {
    if (n > 0) book.dropped[kind] = (book.dropped[kind] ?? 0) + n;
  };
  drop("pivots", parts.names.filter((f) => /^xl\/pivotTables\/.*\.xml$/.test(f)).length);
  drop("images", parts.names.filter((f) => /^xl\/media\//.test(f)).length);
  drop("macros", parts.names.includes("xl/vbaProject.bin") ? 1 : 0);
  const paths = sheetParts(parts);
  for (let i = 0; i < sheets.length; i++) {
    const sheet = sheets[i]!;
    const xml = sheetTexts[i]!;
    const { charts, skipped } = sheetCharts(parts, paths[i]!, xml);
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
  }
}
