// The OpenDocument spreadsheet writer. The library's community edition writes ODS without
// currency or ISO date styles and with formulas the office suite cannot read across sheets, so
// the package is written here: cells with their value types and formulas in OpenFormula,
// number styles, fonts, fills and alignment, merges, column widths, hidden rows and columns,
// comments, frozen panes, validation rules and conditional formats.
import { addressOf } from "../../../formula";
import type { CellMetadata } from "../api";
import { formulaBody, odfFormula } from "./formulas";
import { type NumberStyle, cellKey } from "./model";
import type { FloatingChart } from "../settings/documents";
import type { CondRule, ValidationRule } from "./xlsxRules";
import { PartStream, type Parts, type PieceDeflater, packParts, setPart } from "./zipParts";

export interface OdsCell {
  readonly row: number;
  readonly col: number;
  readonly text: string;
  /** What the engine computed: the cached value the file carries. */
  readonly computed: { v: string | number | boolean | null; error?: string };
  /** The ISO date (and time) of a date cell. */
  readonly date?: string;
}

/** A cell as the store holds it. */
export interface OdsSource {
  readonly row: number;
  readonly col: number;
  readonly text: string;
}

export interface OdsSheet {
  readonly name: string;
  /** The sheet's charts, each with the name of the sheet its data comes from (null: not exported). */
  readonly charts: readonly { readonly chart: FloatingChart; readonly sourceSheet: string | null }[];
  readonly cells: readonly OdsSource[];
  /**
   * The cell with what the engine computed for it, made as the cell is written: a million such
   * objects kept for the whole writing would cost the collector more than the writing itself.
   */
  readonly written: (cell: OdsSource) => OdsCell;
  readonly metadata: ReadonlyMap<string, Partial<CellMetadata>>;
  readonly settings: Readonly<Record<string, unknown>>;
}

const ESCAPED = /[&<>"]/;
// Most texts and formulas hold nothing to escape: one test spares them four replacements.
const esc = (s: string) => (ESCAPED.test(s) ? s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;") : s);
const obj = (v: unknown): Record<string, unknown> => (v !== null && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {});

const NS = [
  'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"',
  'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"',
  'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"',
  'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"',
  'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"',
  'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"',
  'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"',
  'xmlns:dc="http://purl.org/dc/elements/1.1/"',
  'xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0"',
  'xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"',
  'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"',
  'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"',
  'xmlns:xlink="http://www.w3.org/1999/xlink"',
  'xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0"',
].join(" ");

const CURRENCY_SYMBOL: Readonly<Record<string, string>> = { EUR: "€", USD: "$", GBP: "£", CHF: "CHF", CAD: "CA$", JPY: "¥" };

/** The data style of a format and its style, written once per distinct pair. */
function dataStyle(name: string, format: string, style: NumberStyle): string {
  const decimals = style.decimals ?? (format === "currency" || format === "number" ? 2 : 0);
  const number = `<number:number number:decimal-places="${decimals}" number:min-decimal-places="${decimals}" number:min-integer-digits="1"${style.thousands === false ? "" : ' number:grouping="true"'}/>`;
  switch (format) {
    case "currency": {
      const symbol = esc(CURRENCY_SYMBOL[style.currency ?? "EUR"] ?? "€");
      const after = style.currency === undefined || style.currency === "EUR" || style.currency === "CHF";
      const sym = `<number:currency-symbol>${symbol}</number:currency-symbol>`;
      return `<number:currency-style style:name="${name}">${after ? `${number}<number:text> </number:text>${sym}` : `${sym}${number}`}</number:currency-style>`;
    }
    case "percent":
      return `<number:percentage-style style:name="${name}">${number}<number:text>%</number:text></number:percentage-style>`;
    case "date": {
      const form = style.date ?? "short";
      const y = '<number:year number:style="long"/>';
      const m = '<number:month number:style="long"/>';
      const d = '<number:day number:style="long"/>';
      const t = (s: string) => `<number:text>${s}</number:text>`;
      const time = '<number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/>';
      const body =
        form === "iso"
          ? `${y}${t("-")}${m}${t("-")}${d}`
          : form === "time"
            ? `${time}<number:text>:</number:text><number:seconds number:style="long"/>`
            : form === "long" || form === "medium"
              ? `<number:day/>${t(" ")}<number:month number:textual="true"${form === "long" ? ' number:style="long"' : ""}/>${t(" ")}${y}`
              : `${d}${t("/")}${m}${t("/")}${y}${form === "datetime" ? `${t(" ")}${time}` : ""}`;
      return `<number:date-style style:name="${name}">${body}</number:date-style>`;
    }
    default:
      return `<number:number-style style:name="${name}">${number}</number:number-style>`;
  }
}

const BORDER_WIDTH: Readonly<Record<string, string>> = { thin: "0.74pt", medium: "1.76pt", thick: "2.49pt" };

/** A `borders` entry as cell properties: each side its width, solid, and its colour. */
function borderProps(border: Record<string, unknown> | undefined): string {
  if (!border) return "";
  return (["top", "bottom", "left", "right"] as const)
    .map((side) => {
      const v = border[side];
      if (!v) return "";
      const { style = "thin", color = "#000000" } = v === true ? {} : (v as { style?: string; color?: string });
      return `fo:border-${side}="${BORDER_WIDTH[style] ?? "0.74pt"} solid ${esc(color)}"`;
    })
    .filter(Boolean)
    .join(" ");
}

class Styles {
  readonly cells = new Map<string, string>();
  readonly data = new Map<string, string>();
  readonly columns = new Map<number, string>();
  readonly rows = new Map<string, string>();
  readonly xml: string[] = [];

  cell(md: Partial<CellMetadata> | undefined, numberStyle: NumberStyle | undefined, format: string | null | undefined, border: Record<string, unknown> | undefined): string | null {
    if (!md && !numberStyle && !format && !border) return null;
    let dataName = "";
    if (format && format !== "general") {
      const key = `${format}|${JSON.stringify(numberStyle ?? {})}`;
      dataName = this.data.get(key) ?? "";
      if (!dataName) {
        dataName = `N${this.data.size + 1}`;
        this.data.set(key, dataName);
        this.xml.push(dataStyle(dataName, format, numberStyle ?? {}));
      }
    }
    const text = [md?.font_weight === "bold" ? 'fo:font-weight="bold"' : "", md?.font_style === "italic" ? 'fo:font-style="italic"' : "", md?.color_hex ? `fo:color="${md.color_hex.toLowerCase()}"` : ""].filter(Boolean).join(" ");
    const align = md?.text_align ? ({ left: "start", center: "center", right: "end" } as const)[md.text_align] : "";
    const bg = [md?.bg_color_hex ? `fo:background-color="${md.bg_color_hex.toLowerCase()}"` : "", borderProps(border)].filter(Boolean).join(" ");
    if (!dataName && !text && !align && !bg) return null;
    const key = [dataName, text, align, bg].join("|");
    let name = this.cells.get(key);
    if (!name) {
      name = `ce${this.cells.size + 1}`;
      this.cells.set(key, name);
      this.xml.push(
        `<style:style style:name="${name}" style:family="table-cell"${dataName ? ` style:data-style-name="${dataName}"` : ""}>` +
          (bg ? `<style:table-cell-properties ${bg}/>` : "") +
          (align ? `<style:paragraph-properties fo:text-align="${align}"/>` : "") +
          (text ? `<style:text-properties ${text}/>` : "") +
          "</style:style>",
      );
    }
    return name;
  }

  column(px: number): string {
    let name = this.columns.get(px);
    if (!name) {
      name = `co${this.columns.size + 1}`;
      this.columns.set(px, name);
      // 96 pixels to the inch.
      this.xml.push(`<style:style style:name="${name}" style:family="table-column"><style:table-column-properties style:column-width="${(px / 96).toFixed(4)}in"/></style:style>`);
    }
    return name;
  }

  row(px: number): string {
    const key = String(px);
    let name = this.rows.get(key);
    if (!name) {
      name = `ro${this.rows.size + 1}`;
      this.rows.set(key, name);
      this.xml.push(`<style:style style:name="${name}" style:family="table-row"><style:table-row-properties style:row-height="${(px / 96).toFixed(4)}in" style:use-optimal-row-height="false"/></style:style>`);
    }
    return name;
  }
}

const ODF_VALUE_TYPE: Readonly<Record<string, string>> = { currency: "currency", percent: "percentage", date: "date" };

/** `n` empty cells of no style side by side. */
const emptyCells = (n: number) => (n === 1 ? "<table:table-cell></table:table-cell>" : `<table:table-cell table:number-columns-repeated="${n}"></table:table-cell>`);

function cellXml(c: OdsCell | undefined, styleName: string | null, format: string | null | undefined, currency: string | undefined, span: string, comment: string | undefined, rule: string | undefined, frame: string | undefined): string {
  const style = (styleName ? ` table:style-name="${styleName}"` : "") + (rule ? ` table:content-validation-name="${rule}"` : "");
  const note = (comment ? `<office:annotation><text:p>${esc(comment)}</text:p></office:annotation>` : "") + (frame ?? "");
  if (!c) return `<table:table-cell${style}${span}>${note}</table:table-cell>`;
  const body = formulaBody(c.text);
  const formula = body !== null ? ` table:formula="of:=${esc(odfFormula(body))}"` : "";
  const v = c.computed.v;
  let attrs: string;
  let shown: string;
  if (c.computed.error) {
    attrs = ' office:value-type="string" office:string-value=""';
    shown = c.computed.error;
  } else if (c.date !== undefined) {
    attrs = ` office:value-type="date" office:date-value="${esc(c.date)}"`;
    shown = c.date.replace("T", " ");
  } else if (typeof v === "number") {
    const type = ODF_VALUE_TYPE[format ?? ""] ?? "float";
    // One text for the value and what it shows: a number's text costs more than the rest of its cell.
    const n = String(v);
    attrs = ` office:value-type="${type === "date" ? "float" : type}" office:value="${n}"${type === "currency" ? ` office:currency="${currency ?? "EUR"}"` : ""}`;
    return `<table:table-cell${style}${formula}${attrs}${span}>${note}<text:p>${n}</text:p></table:table-cell>`;
  } else if (typeof v === "boolean") {
    attrs = ` office:value-type="boolean" office:boolean-value="${v}"`;
    shown = v ? "TRUE" : "FALSE";
  } else {
    attrs = ' office:value-type="string"';
    shown = v ?? "";
  }
  return `<table:table-cell${style}${formula}${attrs}${span}>${note}<text:p>${esc(shown)}</text:p></table:table-cell>`;
}

/** What the sheets' rules add to the package: the validations of the spreadsheet and the named styles of conditional formats. */
class Rules {
  readonly validations: string[] = [];
  readonly cfStyles: string[] = [];
  private readonly cfNames = new Map<string, string>();

  cfStyle(r: CondRule): string {
    const props = `${r.bgColor ? `<style:table-cell-properties fo:background-color="#${r.bgColor}"/>` : ""}${r.fgColor ? `<style:text-properties fo:color="#${r.fgColor}"/>` : ""}`;
    let name = this.cfNames.get(props);
    if (!name) {
      name = `Condition${this.cfNames.size + 1}`;
      this.cfNames.set(props, name);
      this.cfStyles.push(`<style:style style:name="${name}" style:family="table-cell" style:parent-style-name="Default">${props}</style:style>`);
    }
    return name;
  }

  /** The validation's name, once its condition is written; null for a rule the format cannot state. */
  validation(r: ValidationRule, base: string): string | null {
    let condition: string | null = null;
    const between = (is: string, what: string) =>
      r.min !== undefined && r.max !== undefined ? `${is}between(${r.min};${r.max})` : r.min !== undefined ? `${what}>=${r.min}` : r.max !== undefined ? `${what}<=${r.max}` : null;
    if (r.type === "list" && r.values && r.values.length > 0) condition = `cell-content-is-in-list(${r.values.map((v) => `"${v.replace(/"/g, '""')}"`).join(";")})`;
    else if (r.type === "number") condition = ((b) => b && `cell-content-is-decimal-number() and ${b}`)(between("cell-content-is-", "cell-content()"));
    else if (r.type === "date") condition = ((b) => b && `cell-content-is-date() and ${b}`)(between("cell-content-is-", "cell-content()"));
    else if (r.type === "textLength") condition = between("cell-content-text-length-is-", "cell-content-text-length()");
    if (!condition) return null;
    const name = `val${this.validations.length + 1}`;
    this.validations.push(
      `<table:content-validation table:name="${name}" table:condition="of:${esc(condition)}" table:allow-empty-cell="true" table:base-cell-address="${esc(base)}"${r.type === "list" ? ' table:display-list="unsorted"' : ""}>` +
        `<table:error-message table:display="true" table:message-type="${r.mode === "warn" ? "warning" : "stop"}"/></table:content-validation>`,
    );
    return name;
  }
}

const CHART_CLASS: Readonly<Record<string, string>> = { bar: "chart:bar", line: "chart:line", area: "chart:area", pie: "chart:circle", donut: "chart:ring", scatter: "chart:scatter" };

/** The embedded chart documents of the package, "Object 1", "Object 2"…, each drawn from the cells. */
class ChartObjects {
  readonly files: [string, string][] = [];

  /** The frame that shows the chart in its anchor cell; null when its range does not read. */
  frame(chart: FloatingChart, sourceSheet: string): string | null {
    const c = chart.config;
    const m = /^([A-Z]{1,3})(\d+):([A-Z]{1,3})(\d+)$/i.exec(c.source.range.trim());
    if (!m) return null;
    const top = Number(m[2]) + (c.source.hasHeaderRow ? 1 : 0);
    const bottom = Number(m[4]);
    if (bottom < top || c.series.length === 0) return null;
    const sheet = odfSheet(sourceSheet);
    const range = (col: string, r1: number, r2 = r1) => `${sheet}.${col.toUpperCase()}${r1}${r2 === r1 ? "" : `:${sheet}.${col.toUpperCase()}${r2}`}`;
    const cls = CHART_CLASS[c.type] ?? "chart:bar";
    const scatter = c.type === "scatter";
    const series = c.series
      .map(
        (s) =>
          `<chart:series chart:values-cell-range-address="${esc(range(s.column, top, bottom))}"${c.source.hasHeaderRow ? ` chart:label-cell-address="${esc(range(s.column, top - 1))}"` : ""} chart:class="${cls}">` +
          (scatter ? `<chart:domain table:cell-range-address="${esc(range(c.xAxisColumn, top, bottom))}"/>` : "") +
          "</chart:series>",
      )
      .join("");
    const round = c.type === "pie" || c.type === "donut";
    const axes = round
      ? ""
      : `<chart:axis chart:dimension="x" chart:name="primary-x">${scatter ? "" : `<chart:categories table:cell-range-address="${esc(range(c.xAxisColumn, top, bottom))}"/>`}</chart:axis>` +
        `<chart:axis chart:dimension="y" chart:name="primary-y">${c.showGrid ? '<chart:grid chart:class="major"/>' : ""}</chart:axis>`;
    const cm = (px: number) => `${((px / 96) * 2.54).toFixed(3)}cm`;
    const name = `Object ${this.files.length + 1}`;
    this.files.push([
      `${name}/content.xml`,
      `<?xml version="1.0" encoding="UTF-8"?><office:document-content ${NS} office:version="1.3"><office:body><office:chart>` +
        `<chart:chart chart:class="${cls}" svg:width="${cm(chart.width)}" svg:height="${cm(chart.height)}">` +
        (c.title ? `<chart:title><text:p>${esc(c.title)}</text:p></chart:title>` : "") +
        (c.showLegend ? '<chart:legend chart:legend-position="end"/>' : "") +
        `<chart:plot-area table:cell-range-address="${esc(`${sheet}.${m[1]!.toUpperCase()}${m[2]}:${sheet}.${m[3]!.toUpperCase()}${m[4]}`)}" chart:data-source-has-labels="${c.source.hasHeaderRow ? "both" : "column"}">${axes}${series}</chart:plot-area>` +
        "</chart:chart></office:chart></office:body></office:document-content>",
    ]);
    return `<draw:frame svg:width="${cm(chart.width)}" svg:height="${cm(chart.height)}" svg:x="${cm(chart.anchor.dx)}" svg:y="${cm(chart.anchor.dy)}"><draw:object xlink:href="./${name}" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/></draw:frame>`;
  }
}

const CF_OPERATOR: Readonly<Record<string, string>> = { gt: ">", gte: ">=", lt: "<", lte: "<=", eq: "=", neq: "!=" };

/** A sheet's conditional formats as the office suite's extension elements. */
function conditionalFormats(sheet: string, rules: readonly CondRule[], named: Rules): string {
  const at = (r: number, c: number) => `${odfSheet(sheet)}.${addressOf(r, c)}`;
  const formats = rules
    .map((r) => {
      const target = `${at(r.range.r1, r.range.c1)}:${at(r.range.r2, r.range.c2)}`;
      const base = at(r.range.r1, r.range.c1);
      const literal = (v: number | string) => (typeof v === "number" ? String(v) : `"${v.replace(/"/g, '""')}"`);
      let body: string | null = null;
      if (CF_OPERATOR[r.op] && r.threshold !== undefined) body = `<calcext:condition calcext:apply-style-name="${named.cfStyle(r)}" calcext:value="${esc(`${CF_OPERATOR[r.op]}${literal(r.threshold)}`)}" calcext:base-cell-address="${esc(base)}"/>`;
      else if (r.op === "between" && typeof r.threshold === "number" && r.threshold2 !== undefined)
        body = `<calcext:condition calcext:apply-style-name="${named.cfStyle(r)}" calcext:value="between(${r.threshold},${r.threshold2})" calcext:base-cell-address="${esc(base)}"/>`;
      else if (r.op === "contains" && typeof r.threshold === "string") body = `<calcext:condition calcext:apply-style-name="${named.cfStyle(r)}" calcext:value="${esc(`contains-text(${literal(r.threshold)})`)}" calcext:base-cell-address="${esc(base)}"/>`;
      else if (r.op === "color_scale" && r.scaleMin && r.scaleMax)
        body = `<calcext:color-scale><calcext:color-scale-entry calcext:value="0" calcext:type="minimum" calcext:color="#${r.scaleMin}"/><calcext:color-scale-entry calcext:value="0" calcext:type="maximum" calcext:color="#${r.scaleMax}"/></calcext:color-scale>`;
      else if (r.op === "data_bar")
        body = `<calcext:data-bar calcext:positive-color="#${r.barColor ?? "638EC6"}" calcext:negative-color="#FF0000" calcext:axis-color="#000000"><calcext:formatting-entry calcext:value="0" calcext:type="auto-minimum"/><calcext:formatting-entry calcext:value="0" calcext:type="auto-maximum"/></calcext:data-bar>`;
      return body ? `<calcext:conditional-format calcext:target-range-address="${esc(target)}">${body}</calcext:conditional-format>` : "";
    })
    .join("");
  return formats ? `<calcext:conditional-formats>${formats}</calcext:conditional-formats>` : "";
}

/** A sheet name as OpenDocument addresses write it. */
const odfSheet = (name: string) => (/^[A-Za-z_][A-Za-z0-9_]*$/.test(name) ? name : `'${name.replace(/'/g, "''")}'`);

/** Rows and columns a rule may stretch the written grid to. */
const RULE_GRID = 10_000;

/** Whether a sheet's table names no style but its columns' and rows' sizes: no cell of it needs looking up in its documents. */
const plainTable = (sheet: OdsSheet) =>
  sheet.metadata.size === 0 &&
  sheet.charts.length === 0 &&
  ["number_styles", "comments", "borders"].every((k) => Object.keys(obj(sheet.settings[k])).length === 0) &&
  !(Array.isArray(sheet.settings.merges) && sheet.settings.merges.length > 0) &&
  !(Array.isArray(sheet.settings.validation) && sheet.settings.validation.length > 0);

/** Names the column and row styles of a plain sheet's table in the order its writing names them, so that they can be written before it. */
function layoutStyles(sheet: OdsSheet, styles: Styles): void {
  let rows = 0;
  let cols = 0;
  for (const c of sheet.cells) {
    if (c.row >= rows) rows = c.row + 1;
    if (c.col >= cols) cols = c.col + 1;
  }
  const layout = obj(sheet.settings.layout);
  const widths = obj(layout.colWidths);
  const heights = obj(layout.rowHeights);
  for (let c = 0; c < cols; c++) styles.column(typeof widths[c] === "number" ? (widths[c] as number) : 100);
  for (let r = 0; r < rows; r++) if (typeof heights[r] === "number") styles.row(heights[r] as number);
}

function tableXml(sheet: OdsSheet, styles: Styles, rules: Rules, objects: ChartObjects, put: (xml: string) => void): void {
  // The cells by row, then column: a key per cell costs more than the rest of the writing.
  const grid: OdsSource[][] = [];
  let rows = 0;
  let cols = 0;
  for (const c of sheet.cells) {
    (grid[c.row] ??= [])[c.col] = c;
    if (c.row >= rows) rows = c.row + 1;
    if (c.col >= cols) cols = c.col + 1;
  }
  const numberStyles = obj(sheet.settings.number_styles) as Record<string, NumberStyle>;
  const comments = obj(sheet.settings.comments) as Record<string, string>;
  const borders = obj(sheet.settings.borders) as Record<string, Record<string, unknown>>;
  const merges = Array.isArray(sheet.settings.merges) ? (sheet.settings.merges as { r1: number; r2: number; c1: number; c2: number }[]) : [];
  const layout = obj(sheet.settings.layout);
  const widths = obj(layout.colWidths);
  const heights = obj(layout.rowHeights);
  const hiddenCols = obj(sheet.settings.hidden_cols);
  const hiddenRows = obj(sheet.settings.hidden_rows);
  const keys = [...sheet.metadata.keys(), ...Object.keys(comments), ...Object.keys(borders)];
  for (const k of keys) {
    const [r, c] = k.split(",").map(Number) as [number, number];
    rows = Math.max(rows, r + 1);
    cols = Math.max(cols, c + 1);
  }
  for (const m of merges) {
    rows = Math.max(rows, m.r2 + 1);
    cols = Math.max(cols, m.c2 + 1);
  }
  // A chart's frame sits in its anchor cell.
  const frames = new Map<string, string>();
  for (const { chart, sourceSheet } of sheet.charts) {
    const frame = sourceSheet === null ? null : objects.frame(chart, sourceSheet);
    if (!frame) continue;
    const key = cellKey(chart.anchor.row, chart.anchor.col);
    frames.set(key, (frames.get(key) ?? "") + frame);
    rows = Math.max(rows, chart.anchor.row + 1);
    cols = Math.max(cols, chart.anchor.col + 1);
  }
  // Each validated cell names its rule, so the grid reaches the end of every validated range.
  const validated = new Map<string, string>();
  for (const r of Array.isArray(sheet.settings.validation) ? (sheet.settings.validation as ValidationRule[]) : []) {
    const name = rules.validation(r, `${odfSheet(sheet.name)}.${addressOf(r.range.r1, r.range.c1)}`);
    if (!name) continue;
    const r2 = Math.min(r.range.r2, RULE_GRID - 1);
    const c2 = Math.min(r.range.c2, RULE_GRID - 1);
    for (let row = r.range.r1; row <= r2; row++) for (let col = r.range.c1; col <= c2; col++) validated.set(cellKey(row, col), name);
    rows = Math.max(rows, r2 + 1);
    cols = Math.max(cols, c2 + 1);
  }
  const covered = new Set<string>();
  const spans = new Map<string, string>();
  for (const m of merges) {
    spans.set(cellKey(m.r1, m.c1), ` table:number-columns-spanned="${m.c2 - m.c1 + 1}" table:number-rows-spanned="${m.r2 - m.r1 + 1}"`);
    for (let r = m.r1; r <= m.r2; r++) for (let c = m.c1; c <= m.c2; c++) if (r !== m.r1 || c !== m.c1) covered.add(cellKey(r, c));
  }
  put(`<table:table table:name="${esc(sheet.name)}">`);
  for (let c = 0; c < cols; c++) {
    const w = typeof widths[c] === "number" ? (widths[c] as number) : 100;
    put(`<table:table-column table:style-name="${styles.column(w)}"${hiddenCols[c] ? ' table:visibility="collapse"' : ""}/>`);
  }
  // Whether any cell needs its key looked up in the sheet's documents at all.
  const keyed = keys.length > 0 || Object.keys(numberStyles).length > 0 || validated.size > 0 || merges.length > 0 || frames.size > 0;
  const rowOpen = (r: number) => {
    const h = heights[r];
    return `<table:table-row${typeof h === "number" ? ` table:style-name="${styles.row(h)}"` : ""}${hiddenRows[r] ? ' table:visibility="collapse"' : ""}`;
  };
  for (let r = 0; r < rows; r++) {
    const cellsOfRow = grid[r];
    if (!keyed) {
      // Runs of empty cells and rows go as one repeated: a far cell would otherwise make the
      // part as large as the whole grid up to it.
      const open = rowOpen(r);
      if (!cellsOfRow) {
        let repeat = 1;
        while (r + 1 < rows && !grid[r + 1] && rowOpen(r + 1) === open) {
          repeat++;
          r++;
        }
        put(`${open}${repeat > 1 ? ` table:number-rows-repeated="${repeat}"` : ""}>${emptyCells(cols)}</table:table-row>`);
        continue;
      }
      put(`${open}>`);
      let empty = 0;
      for (let c = 0; c < cols; c++) {
        const source = cellsOfRow[c];
        if (!source) {
          empty++;
          continue;
        }
        if (empty > 0) put(emptyCells(empty));
        empty = 0;
        put(cellXml(sheet.written(source), null, undefined, undefined, "", undefined, undefined, undefined));
      }
      if (empty > 0) put(emptyCells(empty));
      put("</table:table-row>");
      continue;
    }
    put(`${rowOpen(r)}>`);
    for (let c = 0; c < cols; c++) {
      const key = cellKey(r, c);
      if (covered.has(key)) {
        put("<table:covered-table-cell/>");
        continue;
      }
      const md = sheet.metadata.get(key);
      const ns = numberStyles[key];
      const format = md?.number_format;
      const source = cellsOfRow?.[c];
      put(cellXml(source && sheet.written(source), styles.cell(md, ns, format, borders[key]), format, ns?.currency, spans.get(key) ?? "", comments[key], validated.get(key), frames.get(key)));
    }
    put("</table:table-row>");
  }
  put(conditionalFormats(sheet.name, Array.isArray(sheet.settings.cond_format) ? (sheet.settings.cond_format as CondRule[]) : [], rules));
  put("</table:table>");
}

function settingsXml(sheets: readonly OdsSheet[]): string {
  const item = (name: string, type: string, v: string | number) => `<config:config-item config:name="${name}" config:type="${type}">${v}</config:config-item>`;
  const tables = sheets
    .map((s) => {
      const f = obj(s.settings.frozen);
      const rows = Number(f.rows ?? 0);
      const cols = Number(f.cols ?? 0);
      if (!rows && !cols) return "";
      return (
        `<config:config-item-map-entry config:name="${esc(s.name)}">` +
        (cols ? item("HorizontalSplitMode", "short", 2) + item("HorizontalSplitPosition", "int", cols) + item("PositionRight", "int", cols) : "") +
        (rows ? item("VerticalSplitMode", "short", 2) + item("VerticalSplitPosition", "int", rows) + item("PositionBottom", "int", rows) : "") +
        item("ActiveSplitRange", "short", 2) +
        "</config:config-item-map-entry>"
      );
    })
    .join("");
  return (
    `<?xml version="1.0" encoding="UTF-8"?><office:document-settings ${NS} office:version="1.3"><office:settings>` +
    `<config:config-item-set config:name="ooo:view-settings"><config:config-item-map-indexed config:name="Views"><config:config-item-map-entry>` +
    item("ViewId", "string", "view1") +
    `<config:config-item-map-named config:name="Tables">${tables}</config:config-item-map-named>` +
    "</config:config-item-map-entry></config:config-item-map-indexed></config:config-item-set></office:settings></office:document-settings>"
  );
}

export async function odsBytes(sheets: readonly OdsSheet[], deflate?: PieceDeflater): Promise<Uint8Array> {
  const styles = new Styles();
  const rules = new Rules();
  const objects = new ChartObjects();
  const head = () => `<?xml version="1.0" encoding="UTF-8"?><office:document-content ${NS} office:version="1.3"><office:automatic-styles>${styles.xml.join("")}</office:automatic-styles><office:body><office:spreadsheet>`;
  const tail = "</office:spreadsheet></office:body></office:document-content>";
  let content: string | PartStream;
  if (sheets.every(plainTable)) {
    // Every style known before the tables: the content goes into its deflate as it is written.
    for (const s of sheets) layoutStyles(s, styles);
    const named = styles.xml.length;
    const stream = new PartStream(deflate);
    stream.write(head());
    for (const s of sheets) tableXml(s, styles, rules, objects, (xml) => stream.write(xml));
    stream.write(tail);
    if (styles.xml.length !== named || rules.validations.length > 0) throw new Error("a plain sheet named a style of its own");
    content = stream;
  } else {
    const out: string[] = [];
    for (const s of sheets) tableXml(s, styles, rules, objects, (xml) => out.push(xml));
    const validations = rules.validations.length > 0 ? `<table:content-validations>${rules.validations.join("")}</table:content-validations>` : "";
    content = head() + validations + out.join("") + tail;
  }
  const parts: Parts = {};
  // The media type goes first and uncompressed, as the format requires.
  setPart(parts, "mimetype", "application/vnd.oasis.opendocument.spreadsheet");
  if (typeof content === "string") setPart(parts, "content.xml", content);
  else parts["content.xml"] = content;
  setPart(parts, "settings.xml", settingsXml(sheets));
  for (const [path, xml] of objects.files) setPart(parts, path, xml);
  setPart(
    parts,
    "styles.xml",
    `<?xml version="1.0" encoding="UTF-8"?><office:document-styles ${NS} office:version="1.3"><office:styles><style:style style:name="Default" style:family="table-cell"/>${rules.cfStyles.join("")}</office:styles></office:document-styles>`,
  );
  setPart(
    parts,
    "META-INF/manifest.xml",
    '<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">' +
      '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>' +
      ["content.xml", "settings.xml", "styles.xml", ...objects.files.map(([path]) => path)].map((f) => `<manifest:file-entry manifest:full-path="${f}" manifest:media-type="text/xml"/>`).join("") +
      objects.files.map(([path]) => `<manifest:file-entry manifest:full-path="${path.replace(/content\.xml$/, "")}" manifest:media-type="application/vnd.oasis.opendocument.chart"/>`).join("") +
      "</manifest:manifest>",
  );
  return packParts(parts, ["mimetype"], deflate);
}

