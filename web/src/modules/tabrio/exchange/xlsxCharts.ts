// Charts of an XLSX sheet as the page's floating charts, where their kind maps: bar, line,
// pie, doughnut, area and scatter charts whose series are columns of one sheet. The chart's
// source sheet is named here and resolved to its id when the workbook is written.
import { type PartTexts, attr, attrNS, childElements, parsePart } from "./xmlPart";

const REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

/** The page's default sizes: a column is 100 pixels wide, a row 24 high. */
const COL_PX = 100;
const ROW_PX = 24;
const EMU_PER_PX = 9525;

const KINDS: Readonly<Record<string, string>> = { barChart: "bar", bar3DChart: "bar", lineChart: "line", line3DChart: "line", pieChart: "pie", pie3DChart: "pie", doughnutChart: "donut", areaChart: "area", area3DChart: "area", scatterChart: "scatter" };

export interface ImportedChart {
  readonly id: string;
  /** The sheet the data comes from, by name. */
  readonly sourceSheet: string;
  readonly config: Record<string, unknown>;
  readonly anchor: { row: number; col: number; dx: number; dy: number };
  readonly width: number;
  readonly height: number;
}

const byLocal = (el: Element | Document, local: string) => Array.from(el.getElementsByTagNameNS("*", local));
const firstLocal = (el: Element | Document, local: string) => byLocal(el, local)[0] ?? null;
const childLocal = (el: Element, local: string) => childElements(el).find((c) => c.localName === local) ?? null;

interface Ref {
  sheet: string;
  c1: string;
  r1: number;
  c2: string;
  r2: number;
}

/** A reference such as "'My sheet'!$B$2:$B$5" or "Data!C1". */
export function readRef(text: string | null | undefined): Ref | null {
  const m = /^(?:'((?:[^']|'')+)'|([^!]+))!\$?([A-Z]{1,3})\$?(\d+)(?::\$?([A-Z]{1,3})\$?(\d+))?$/.exec((text ?? "").trim());
  if (!m) return null;
  const sheet = m[1] !== undefined ? m[1].replace(/''/g, "'") : m[2]!;
  return { sheet, c1: m[3]!, r1: Number(m[4]), c2: m[5] ?? m[3]!, r2: Number(m[6] ?? m[4]) };
}

const resolve = (base: string, target: string) => {
  if (target.startsWith("/")) return target.slice(1);
  const parts = base.split("/").slice(0, -1);
  for (const p of target.split("/")) {
    if (p === "..") parts.pop();
    else if (p !== ".") parts.push(p);
  }
  return parts.join("/");
};

export function relationships(parts: PartTexts, part: string): Map<string, string> {
  const relsPath = part.replace(/([^/]+)$/, "_rels/$1.rels");
  const doc = parsePart(parts.text(relsPath) ?? "");
  const out = new Map<string, string>();
  if (doc) for (const r of byLocal(doc, "Relationship")) out.set(attr(r, "Id") ?? "", resolve(part, attr(r, "Target") ?? ""));
  return out;
}

const colNumber = (letters: string) => [...letters].reduce((n, ch) => n * 26 + ch.charCodeAt(0) - 64, 0);

/** One chart part read as the page's chart configuration; null when its kind or data does not map. */
export function chartConfig(chartXml: Document): { sourceSheet: string; config: Record<string, unknown> } | null {
  const plot = firstLocal(chartXml, "plotArea");
  if (!plot) return null;
  const group = childElements(plot).find((c) => KINDS[c.localName]);
  if (!group) return null;
  const type = KINDS[group.localName]!;
  const series = childElements(group).filter((c) => c.localName === "ser");
  if (series.length === 0) return null;
  let sheet: string | null = null;
  let category: Ref | null = null;
  let top = Infinity;
  let bottom = 0;
  let left = Infinity;
  let right = 0;
  const out: Record<string, unknown>[] = [];
  let header = true;
  for (const ser of series) {
    const valuesEl = childLocal(ser, type === "scatter" ? "yVal" : "val");
    const categoriesEl = childLocal(ser, type === "scatter" ? "xVal" : "cat");
    const values = readRef(valuesEl && firstLocal(valuesEl, "f")?.textContent);
    if (!values || values.c1 !== values.c2) return null;
    const cat = readRef(categoriesEl && firstLocal(categoriesEl, "f")?.textContent);
    if (cat && (cat.c1 !== cat.c2 || cat.sheet !== values.sheet)) return null;
    if (sheet !== null && values.sheet !== sheet) return null;
    sheet = values.sheet;
    category ??= cat;
    const labelRef = readRef(firstLocal(childLocal(ser, "tx") ?? ser, "f")?.textContent);
    const cached = firstLocal(childLocal(ser, "tx") ?? ser, "v")?.textContent ?? undefined;
    if (!labelRef || labelRef.r1 !== values.r1 - 1 || labelRef.c1 !== values.c1) header = false;
    const color = attr(firstLocal(childLocal(ser, "spPr") ?? ser, "srgbClr"), "val");
    out.push({ column: values.c1, label: cached ?? values.c1, ...(color && /^[0-9a-f]{6}$/i.test(color) ? { color: `#${color.toLowerCase()}` } : {}) });
    top = Math.min(top, values.r1);
    bottom = Math.max(bottom, values.r2);
    left = Math.min(left, colNumber(values.c1));
    right = Math.max(right, colNumber(values.c1));
  }
  if (category) {
    left = Math.min(left, colNumber(category.c1));
    right = Math.max(right, colNumber(category.c1));
  }
  if (header) top -= 1;
  const letters = (n: number) => {
    let s = "";
    for (; n > 0; n = Math.floor((n - 1) / 26)) s = String.fromCharCode(65 + ((n - 1) % 26)) + s;
    return s;
  };
  const title = byLocal(firstLocal(chartXml, "title") ?? chartXml.createElement("x"), "t").map((t) => t.textContent ?? "").join("");
  const config: Record<string, unknown> = {
    type: type === "pie" && group.localName === "doughnutChart" ? "donut" : type,
    source: { sheetId: "", range: `${letters(left)}${top}:${letters(right)}${bottom}`, hasHeaderRow: header },
    xAxisColumn: category ? category.c1 : letters(left),
    series: out,
    showLegend: firstLocal(chartXml, "legend") !== null,
    showGrid: firstLocal(chartXml, "majorGridlines") !== null,
    colorScheme: "default",
    ...(title ? { title } : {}),
  };
  return { sourceSheet: sheet!, config };
}

/** The charts of one sheet part; `skipped` counts those whose kind or data does not map. */
export function sheetCharts(parts: PartTexts, sheetPart: string, sheetXml: string): { charts: ImportedChart[]; skipped: number } {
  const charts: ImportedChart[] = [];
  let skipped = 0;
  const sheetRels = relationships(parts, sheetPart);
  for (const m of sheetXml.matchAll(/<(?:\w+:)?drawing\s[^>]*r:id="([^"]+)"/g)) {
    const drawingPart = sheetRels.get(m[1]!);
    const drawing = drawingPart ? parsePart(parts.text(drawingPart) ?? "") : null;
    if (!drawing || !drawingPart) continue;
    const drawingRels = relationships(parts, drawingPart);
    for (const anchor of [...byLocal(drawing, "twoCellAnchor"), ...byLocal(drawing, "oneCellAnchor")]) {
      const chartRef = firstLocal(anchor, "chart");
      if (!chartRef) continue;
      const chartPart = drawingRels.get(attrNS(chartRef, REL_NS, "id") ?? "");
      const chartDoc = chartPart ? parsePart(parts.text(chartPart) ?? "") : null;
      const read = chartDoc ? chartConfig(chartDoc) : null;
      if (!read) {
        skipped++;
        continue;
      }
      const pos = (el: Element | null) => ({
        col: Number(el && firstLocal(el, "col")?.textContent) || 0,
        row: Number(el && firstLocal(el, "row")?.textContent) || 0,
        dx: Math.round((Number(el && firstLocal(el, "colOff")?.textContent) || 0) / EMU_PER_PX),
        dy: Math.round((Number(el && firstLocal(el, "rowOff")?.textContent) || 0) / EMU_PER_PX),
      });
      const from = pos(childLocal(anchor, "from"));
      const to = childLocal(anchor, "to") ? pos(childLocal(anchor, "to")) : null;
      const ext = childLocal(anchor, "ext");
      const width = to ? (to.col - from.col) * COL_PX + to.dx - from.dx : Math.round(Number(attr(ext, "cx") ?? 0) / EMU_PER_PX);
      const height = to ? (to.row - from.row) * ROW_PX + to.dy - from.dy : Math.round(Number(attr(ext, "cy") ?? 0) / EMU_PER_PX);
      charts.push({ id: `import-chart-${charts.length + 1}`, sourceSheet: read.sourceSheet, config: read.config, anchor: from, width: width > 0 ? width : 480, height: height > 0 ? height : 300 });
    }
  }
  return { charts, skipped };
}
