// Conditional formats and validation rules of an XLSX sheet, in the forms of the sheet
// settings documents. Rules of other kinds (formulas, top ten, icon sets…) are counted as left
// out.
import { columnLetters } from "../../../formula";
import type { CondRule, ValidationRule } from "../settings/documents";
import { attr, childElements, parsePart } from "./xmlPart";

export type { CondRule, ValidationRule };

interface Rect {
  r1: number;
  c1: number;
  r2: number;
  c2: number;
}

const colIndex = (letters: string) => [...letters.toUpperCase()].reduce((n, ch) => n * 26 + ch.charCodeAt(0) - 64, 0) - 1;

/** The rectangles of an "sqref": "A1:B3 D5". */
export function rectsOf(sqref: string): Rect[] {
  const out: Rect[] = [];
  for (const part of sqref.trim().split(/\s+/)) {
    const m = /^\$?([A-Za-z]{1,3})\$?(\d+)(?::\$?([A-Za-z]{1,3})\$?(\d+))?$/.exec(part);
    if (!m) continue;
    const [c1, r1] = [colIndex(m[1]!), Number(m[2]) - 1];
    const [c2, r2] = m[3] ? [colIndex(m[3]), Number(m[4]) - 1] : [c1, r1];
    out.push({ r1: Math.min(r1, r2), r2: Math.max(r1, r2), c1: Math.min(c1, c2), c2: Math.max(c1, c2) });
  }
  return out;
}

const OPERATORS: Readonly<Record<string, string>> = { greaterThan: "gt", greaterThanOrEqual: "gte", lessThan: "lt", lessThanOrEqual: "lte", equal: "eq", notEqual: "neq", between: "between" };

const hex6 = (el: Element | null | undefined) => {
  const rgb = attr(el, "rgb");
  return rgb && /^[0-9a-f]{6,8}$/i.test(rgb) ? rgb.slice(-6).toUpperCase() : undefined;
};

const kids = (el: Element, local: string) => Array.from(el.getElementsByTagNameNS("*", local));

/** A formula's constant: a number, or a quoted text without its quotes; undefined for other formulas. */
function constant(text: string | null | undefined): number | string | undefined {
  if (text === null || text === undefined) return undefined;
  const t = text.trim();
  if (/^-?\d+(\.\d+)?([eE][+-]?\d+)?$/.test(t)) return Number(t);
  const q = /^"((?:[^"]|"")*)"$/.exec(t);
  return q ? q[1]!.replace(/""/g, '"') : undefined;
}

export interface DifferentialStyle {
  readonly bgColor?: string;
  readonly fgColor?: string;
}

/** The fills and font colours of the styles conditional formats point to ("dxfs"). */
export function differentialStyles(styles: Document | null): DifferentialStyle[] {
  if (!styles) return [];
  const dxfs = kids(styles.documentElement, "dxfs")[0];
  if (!dxfs) return [];
  return childElements(dxfs).map((dxf) => {
    const fill = kids(dxf, "patternFill")[0];
    const bg = hex6(fill && (kids(fill, "bgColor")[0] ?? kids(fill, "fgColor")[0]));
    const font = kids(dxf, "font")[0];
    const fg = hex6(font && kids(font, "color")[0]);
    return { ...(bg ? { bgColor: bg } : {}), ...(fg ? { fgColor: fg } : {}) };
  });
}

export interface SheetRules {
  readonly condFormat: Record<string, unknown>[];
  readonly validation: Record<string, unknown>[];
  readonly skipped: { conditionalFormats: number; validation: number };
}

function fragment(xml: string, tag: string): Element[] {
  const found = xml.match(new RegExp(`<(?:\\w+:)?${tag}[\\s>][\\s\\S]*?<\\/(?:\\w+:)?${tag}>`, "g")) ?? [];
  const out: Element[] = [];
  for (const f of found) {
    const doc = parsePart(`<r xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">${f.replace(/<(\/?)\w+:/g, "<$1")}</r>`);
    const element = doc && childElements(doc.documentElement)[0];
    if (element) out.push(element);
  }
  return out;
}

export function sheetRules(sheetXml: string, dxfs: readonly DifferentialStyle[]): SheetRules {
  const condFormat: Record<string, unknown>[] = [];
  const validation: Record<string, unknown>[] = [];
  const skipped = { conditionalFormats: 0, validation: 0 };
  for (const block of fragment(sheetXml, "conditionalFormatting")) {
    const ranges = rectsOf(attr(block, "sqref") ?? "");
    for (const rule of kids(block, "cfRule")) {
      const type = attr(rule, "type");
      const formulas = kids(rule, "formula").map((f) => f.textContent);
      const style = dxfs[Number(attr(rule, "dxfId") ?? -1)] ?? {};
      let read: Record<string, unknown> | null = null;
      if (type === "cellIs" && OPERATORS[attr(rule, "operator") ?? ""]) {
        const threshold = constant(formulas[0]);
        const threshold2 = constant(formulas[1]);
        const op = OPERATORS[attr(rule, "operator")!]!;
        if (threshold !== undefined && (op !== "between" || typeof threshold2 === "number")) read = { op, threshold, ...(op === "between" ? { threshold2 } : {}), ...style };
      } else if (type === "containsText" && attr(rule, "text")) read = { op: "contains", threshold: attr(rule, "text"), ...style };
      else if (type === "colorScale") {
        const colors = kids(rule, "color").map((c) => hex6(c));
        if (colors[0] && colors.at(-1)) read = { op: "color_scale", scaleMin: colors[0], scaleMax: colors.at(-1) };
      } else if (type === "dataBar") {
        const color = hex6(kids(rule, "color")[0]);
        read = { op: "data_bar", ...(color ? { barColor: color } : {}) };
      }
      if (!read || ranges.length === 0) {
        skipped.conditionalFormats++;
        continue;
      }
      for (const range of ranges) condFormat.push({ id: `import-cf-${condFormat.length + 1}`, range, ...read });
    }
  }
  for (const rule of fragment(sheetXml, "dataValidations").flatMap((b) => kids(b, "dataValidation"))) {
    const ranges = rectsOf(attr(rule, "sqref") ?? "");
    const type = attr(rule, "type");
    const mode = attr(rule, "errorStyle") === "warning" || attr(rule, "errorStyle") === "information" ? "warn" : "reject";
    const f1 = kids(rule, "formula1")[0]?.textContent ?? null;
    const f2 = kids(rule, "formula2")[0]?.textContent ?? null;
    let read: Record<string, unknown> | null = null;
    if (type === "list") {
      const values = constant(f1);
      if (typeof values === "string") read = { type: "list", values: values.split(",").map((v) => v.trim()).filter(Boolean) };
    } else if (type === "whole" || type === "decimal" || type === "date" || type === "textLength") {
      const a = constant(f1);
      const b = constant(f2);
      const op = attr(rule, "operator") ?? "between";
      const bounds: Record<string, number> = {};
      if (typeof a === "number" && (op === "between" || op === "greaterThanOrEqual" || op === "greaterThan")) bounds.min = a;
      if (op === "between" && typeof b === "number") bounds.max = b;
      if (typeof a === "number" && (op === "lessThanOrEqual" || op === "lessThan")) bounds.max = a;
      if (Object.keys(bounds).length > 0) read = { type: type === "whole" || type === "decimal" ? "number" : type, ...bounds };
    }
    if (!read || ranges.length === 0) {
      skipped.validation++;
      continue;
    }
    for (const range of ranges) validation.push({ id: `import-dv-${validation.length + 1}`, range, mode, ...read });
  }
  return { condFormat, validation, skipped };
}

const letters = columnLetters;
export const sqrefOf = (r: Rect) => `${letters(r.c1)}${r.r1 + 1}${r.r1 === r.r2 && r.c1 === r.c2 ? "" : `:${letters(r.c2)}${r.r2 + 1}`}`;
const xmlText = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
const quoted = (v: number | string) => (typeof v === "number" ? String(v) : `"${v.replace(/"/g, '""')}"`);
const OOXML_OPERATOR: Readonly<Record<string, string>> = Object.fromEntries(Object.entries(OPERATORS).map(([k, v]) => [v, k]));

/** A differential style as OOXML writes it. */
export const dxfXml = (r: { bgColor?: string; fgColor?: string }) =>
  `<dxf>${r.fgColor ? `<font><color rgb="FF${r.fgColor}"/></font>` : ""}${r.bgColor ? `<fill><patternFill><bgColor rgb="FF${r.bgColor}"/></patternFill></fill>` : ""}</dxf>`;

/**
 * The sheet's conditional formats and validation rules as OOXML elements, in the order the
 * sheet part takes them; `dxf` answers the index of a rule's style in the workbook's table.
 */
export function rulesXml(condFormat: readonly CondRule[], validation: readonly ValidationRule[], dxf: (xml: string) => number): string {
  let priority = 0;
  const cf = condFormat
    .map((r) => {
      const ref = sqrefOf(r.range);
      const style = () => ` dxfId="${dxf(dxfXml(r))}"`;
      let rule: string | null = null;
      if (OOXML_OPERATOR[r.op] && r.threshold !== undefined && (r.op !== "between" || r.threshold2 !== undefined)) {
        const second = r.op === "between" ? `<formula>${r.threshold2}</formula>` : "";
        rule = `<cfRule type="cellIs"${style()} priority="${++priority}" operator="${OOXML_OPERATOR[r.op]}"><formula>${xmlText(quoted(r.threshold))}</formula>${second}</cfRule>`;
      } else if (r.op === "contains" && typeof r.threshold === "string") {
        const first = `${letters(r.range.c1)}${r.range.r1 + 1}`;
        rule = `<cfRule type="containsText"${style()} priority="${++priority}" operator="containsText" text="${xmlText(r.threshold)}"><formula>${xmlText(`NOT(ISERROR(SEARCH(${quoted(r.threshold)},${first})))`)}</formula></cfRule>`;
      } else if (r.op === "color_scale" && r.scaleMin && r.scaleMax) {
        rule = `<cfRule type="colorScale" priority="${++priority}"><colorScale><cfvo type="min"/><cfvo type="max"/><color rgb="FF${r.scaleMin}"/><color rgb="FF${r.scaleMax}"/></colorScale></cfRule>`;
      } else if (r.op === "data_bar") {
        rule = `<cfRule type="dataBar" priority="${++priority}"><dataBar><cfvo type="min"/><cfvo type="max"/><color rgb="FF${r.barColor ?? "638EC6"}"/></dataBar></cfRule>`;
      }
      return rule ? `<conditionalFormatting sqref="${ref}">${rule}</conditionalFormatting>` : "";
    })
    .join("");
  const dv = validation
    .map((r) => {
      const head = `allowBlank="1" showErrorMessage="1"${r.mode === "warn" ? ' errorStyle="warning"' : ""} sqref="${sqrefOf(r.range)}"`;
      if (r.type === "list" && r.values && r.values.length > 0) return `<dataValidation type="list" ${head}><formula1>${xmlText(`"${r.values.join(",")}"`)}</formula1></dataValidation>`;
      const type = r.type === "number" ? "decimal" : r.type === "date" ? "date" : r.type === "textLength" ? "textLength" : null;
      if (!type || (r.min === undefined && r.max === undefined)) return "";
      if (r.min !== undefined && r.max !== undefined) return `<dataValidation type="${type}" operator="between" ${head}><formula1>${r.min}</formula1><formula2>${r.max}</formula2></dataValidation>`;
      return `<dataValidation type="${type}" operator="${r.min !== undefined ? "greaterThanOrEqual" : "lessThanOrEqual"}" ${head}><formula1>${r.min ?? r.max}</formula1></dataValidation>`;
    })
    .filter(Boolean);
  return cf + (dv.length > 0 ? `<dataValidations count="${dv.length}">${dv.join("")}</dataValidations>` : "");
}

/** Puts `xml` into a sheet part where the format places rules: after the merges, before the links, margins and drawings. */
export function withRules(sheetXml: string, xml: string): string {
  if (!xml) return sheetXml;
  const at = /<(?:hyperlinks|printOptions|pageMargins|pageSetup|headerFooter|rowBreaks|colBreaks|customProperties|cellWatches|ignoredErrors|smartTags|drawing|legacyDrawing|picture|oleObjects|controls|webPublishItems|tableParts|extLst)[\s>/]|<\/worksheet>/.exec(sheetXml);
  return at ? sheetXml.slice(0, at.index) + xml + sheetXml.slice(at.index) : sheetXml;
}
