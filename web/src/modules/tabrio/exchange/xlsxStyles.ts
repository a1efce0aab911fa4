// Cell styles for the XLSX the spreadsheet library writes: its community edition writes number
// formats only, so fonts (bold, italic, colour), fills, horizontal alignment and borders are
// added to its package here, with the sheets' conditional formats and validation rules. The library's number format of each cell is kept.
import type { CellMetadata } from "../api";
import { cellKey } from "./model";
import { type CondRule, type ValidationRule, rulesXml, withRules } from "./xlsxRules";
import { type Parts, partText, setPart } from "./zipParts";

export interface SheetLook {
  readonly metadata: ReadonlyMap<string, Partial<CellMetadata>>;
  /** The sheet's `borders` document. */
  readonly borders: Readonly<Record<string, unknown>>;
  /** The sheet's `cond_format` and `validation` documents. */
  readonly condFormat: readonly CondRule[];
  readonly validation: readonly ValidationRule[];
}

const esc = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/"/g, "&quot;");
const argb = (hex: string) => `FF${hex.slice(1).toUpperCase()}`;
const colIndex = (letters: string) => [...letters].reduce((n, ch) => n * 26 + ch.charCodeAt(0) - 64, 0) - 1;

type Side = true | { style: string; color?: string };

function borderXml(doc: Record<string, Side | undefined>): string {
  const side = (name: string) => {
    const s = doc[name];
    if (!s) return `<${name}/>`;
    const style = s === true ? "thin" : s.style;
    const color = s === true || !s.color ? "FF000000" : argb(s.color);
    return `<${name} style="${esc(style)}"><color rgb="${color}"/></${name}>`;
  };
  return `<border>${side("left")}${side("right")}${side("top")}${side("bottom")}<diagonal/></border>`;
}

class Table {
  readonly items: string[];
  private readonly index = new Map<string, number>();
  constructor(first: string[]) {
    this.items = [...first];
    first.forEach((x, i) => this.index.set(x, i));
  }
  id(xml: string): number {
    let i = this.index.get(xml);
    if (i === undefined) {
      i = this.items.length;
      this.items.push(xml);
      this.index.set(xml, i);
    }
    return i;
  }
}

/** Rewrites the package's style table and its styled cells, in `parts`. */
export function addCellStyles(parts: Parts, looks: readonly SheetLook[]): void {
  const stylesXml = partText(parts, "xl/styles.xml");
  if (!stylesXml) return;
  const libraryXfs = [...(/<cellXfs[^>]*>([\s\S]*?)<\/cellXfs>/.exec(stylesXml)?.[1] ?? "").matchAll(/<xf\b[^>]*numFmtId="(\d+)"/g)].map((m) => Number(m[1]));
  const fonts = new Table(['<font><sz val="11"/><name val="Calibri"/><family val="2"/></font>']);
  const fills = new Table(['<fill><patternFill patternType="none"/></fill>', '<fill><patternFill patternType="gray125"/></fill>']);
  const borders = new Table(["<border><left/><right/><top/><bottom/><diagonal/></border>"]);
  const xfs = new Table(['<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>']);
  const dxfs = new Table([]);

  const xfFor = (libraryXf: number, md: Partial<CellMetadata> | undefined, border: Record<string, Side | undefined> | undefined): number => {
    const numFmtId = libraryXfs[libraryXf] ?? 0;
    const font = fonts.id(
      `<font>${md?.font_weight === "bold" ? "<b/>" : ""}${md?.font_style === "italic" ? "<i/>" : ""}<sz val="11"/>${md?.color_hex ? `<color rgb="${argb(md.color_hex)}"/>` : ""}<name val="Calibri"/><family val="2"/></font>`,
    );
    const fill = md?.bg_color_hex ? fills.id(`<fill><patternFill patternType="solid"><fgColor rgb="${argb(md.bg_color_hex)}"/><bgColor indexed="64"/></patternFill></fill>`) : 0;
    const borderId = border ? borders.id(borderXml(border)) : 0;
    const align = md?.text_align ? `<alignment horizontal="${md.text_align}"/>` : "";
    const applies = `${numFmtId ? ' applyNumberFormat="1"' : ""}${font ? ' applyFont="1"' : ""}${fill ? ' applyFill="1"' : ""}${borderId ? ' applyBorder="1"' : ""}${align ? ' applyAlignment="1"' : ""}`;
    const head = `<xf numFmtId="${numFmtId}" fontId="${font}" fillId="${fill}" borderId="${borderId}" xfId="0"${applies}`;
    return xfs.id(align ? `${head}>${align}</xf>` : `${head}/>`);
  };

  for (let i = 0; i < looks.length; i++) {
    const part = `xl/worksheets/sheet${i + 1}.xml`;
    const look = looks[i]!;
    const rules = rulesXml(look.condFormat, look.validation, (x) => dxfs.id(x));
    // Without styles of its own or of the library's, no cell is written again: the part is kept as it is.
    const restyled = look.metadata.size > 0 || Object.keys(look.borders).length > 0 || libraryXfs.length > 1;
    if (!restyled && !rules) continue;
    const xml = partText(parts, part);
    if (!xml) continue;
    const next = !restyled ? xml : xml.replace(/<c r="([A-Z]{1,3})(\d+)"([^>]*?)(\/?)>/g, (whole, col: string, row: string, rest: string, close: string) => {
      const key = cellKey(Number(row) - 1, colIndex(col));
      const md = look.metadata.get(key);
      const border = look.borders[key] as Record<string, Side | undefined> | undefined;
      const current = Number(/\bs="(\d+)"/.exec(rest)?.[1] ?? 0);
      // Every styled cell is written again: the style table is replaced whole, the library's
      // number format of each cell going into its new style.
      if (!md && !border && current === 0) return whole;
      const s = xfFor(current, md, border);
      const attrs = rest.replace(/\s*\bs="\d+"/, "");
      return `<c r="${col}${row}" s="${s}"${attrs}${close}>`;
    });
    setPart(parts, part, withRules(next, rules));
  }
  const section = (name: string, items: readonly string[]) => `<${name} count="${items.length}">${items.join("")}</${name}>`;
  const numFmts = /<numFmts[\s\S]*?<\/numFmts>/.exec(stylesXml)?.[0] ?? "";
  const styles =
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">' +
    numFmts +
    section("fonts", fonts.items) +
    section("fills", fills.items) +
    section("borders", borders.items) +
    '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>' +
    section("cellXfs", xfs.items) +
    '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>' +
    section("dxfs", dxfs.items) +
    "</styleSheet>";
  setPart(parts, "xl/styles.xml", styles);
}
