// The drawing elements of one OpenDocument page to deck elements; whatever cannot be mapped
// is counted in the report and passed over.
import type JSZip from "jszip";
import { newId } from "../model/ids";
import { layoutBoxes } from "../model/layouts";
import { normalizeCells } from "../model/normalize";
import type { DeckSize, RichTextNode, ShapeKind, SlideElement, Stroke, TextRole, VAlign } from "../model/types";
import type { ImportReport } from "./importReport";
import { lengthPx, odfColor, type OdfStyleRegistry } from "./odfStyles";
import { inlinePlain, OdpTextReader, plainText } from "./odpText";
import { docOf } from "./richText";
import { shapeOfFrenchName } from "./shapeNames";
import { bytesToBase64, imageTypeOf, type ImageBudget } from "./zipRead";
import { attr, child, childElements, descendant, inNamespace, isElement } from "./xml";

export const MAX_ODP_ELEMENTS = 2000;
const MAX_DEPTH = 8;
const TEXT_BUDGET = 200_000;
const MAX_CELL_TEXT = 5000;

export interface PageContext {
  readonly zip: JSZip;
  readonly styles: OdfStyleRegistry;
  readonly text: OdpTextReader;
  readonly size: DeckSize;
  readonly layerId: string;
  readonly report: ImportReport;
  readonly images: ImageBudget;
  /** Characters of rich text taken so far, against the import's budget. */
  textUsed: number;
}

interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
  rotation?: number;
}

const TRANSFORM = /^\s*rotate\s*\(\s*([-+\d.eE]+)\s*\)\s*translate\s*\(\s*([^\s,)]+)\s*,?\s*([^\s,)]+)\s*\)\s*$/;

export function boxOf(el: Element): Box | null {
  const w = lengthPx(attr(el, "svg:width")), h = lengthPx(attr(el, "svg:height"));
  if (w === undefined || h === undefined) return null;
  const size = { w: Math.max(1, w), h: Math.max(1, h) };
  const m = TRANSFORM.exec(attr(el, "draw:transform") ?? "");
  const tx = m ? lengthPx(m[2]) : undefined, ty = m ? lengthPx(m[3]) : undefined;
  if (m && Number.isFinite(Number(m[1])) && tx !== undefined && ty !== undefined) {
    const t = -Number(m[1]);
    const cx = tx + (w / 2) * Math.cos(t) - (h / 2) * Math.sin(t), cy = ty + (w / 2) * Math.sin(t) + (h / 2) * Math.cos(t);
    const rotation = ((Math.round((t * 180) / Math.PI) % 360) + 360) % 360;
    return { x: cx - w / 2, y: cy - h / 2, ...size, ...(rotation && { rotation }) };
  }
  const x = lengthPx(attr(el, "svg:x")), y = lengthPx(attr(el, "svg:y"));
  return x === undefined || y === undefined ? null : { x, y, ...size };
}

const CUSTOM_SHAPES: Readonly<Record<string, ShapeKind>> = {
  rectangle: "rect", "flowchart-process": "rect", "ooxml-rect": "rect", "round-rectangle": "roundRect", "flowchart-terminator": "roundRect",
  ellipse: "ellipse", "flowchart-connector": "ellipse", "isosceles-triangle": "triangle", "right-triangle": "triangle", diamond: "diamond",
  "flowchart-decision": "diamond", pentagon: "pentagon", hexagon: "hexagon", parallelogram: "parallelogram", chevron: "chevron",
  "right-arrow": "arrowRight", star5: "star", "rectangular-callout": "callout", "round-rectangular-callout": "callout", can: "cylinder",
};

function shapeKind(el: Element): ShapeKind {
  if (isElement(el, "draw:ellipse") || isElement(el, "draw:circle")) return "ellipse";
  if (isElement(el, "draw:rect")) return attr(el, "draw:corner-radius") !== null ? "roundRect" : "rect";
  if (isElement(el, "draw:custom-shape")) return CUSTOM_SHAPES[attr(child(el, "draw:enhanced-geometry"), "draw:type") ?? ""] ?? "rect";
  return shapeOfFrenchName(attr(el, "draw:name") ?? "") ?? "rect";
}

function graphicProps(el: Element, styles: OdfStyleRegistry) {
  const presentation = attr(el, "presentation:style-name");
  return presentation !== null ? styles.resolve("presentation", presentation, "graphic") : styles.resolve("graphic", attr(el, "draw:style-name"), "graphic");
}

function strokeOf(props: Map<string, string>): Stroke | undefined {
  const kind = props.get("stroke");
  if (kind === undefined || kind === "none") return undefined;
  const width = Math.min(20, Math.max(0.5, lengthPx(props.get("stroke-width")) ?? 1));
  const dashName = (props.get("stroke-dash") ?? "").toLowerCase();
  const dash = kind === "dash" ? (/dot|point|round/.test(dashName) ? "dotted" : "dashed") : "solid";
  return { color: odfColor(props.get("stroke-color")) ?? "#000000", width, dash };
}

const fillOf = (props: Map<string, string>) => (props.get("fill") === "solid" ? odfColor(props.get("fill-color")) : undefined);

function vAlignOf(props: Map<string, string>): VAlign | undefined {
  const v = props.get("textarea-vertical-align");
  return v === "top" || v === "middle" || v === "bottom" ? v : undefined;
}

const ROLES: Readonly<Record<string, TextRole>> = { title: "title", subtitle: "subtitle", outline: "body", text: "body" };

export class OdpPageReader {
  constructor(private readonly ctx: PageContext) {}

  private richText(el: Element): RichTextNode | undefined {
    if (this.ctx.textUsed > TEXT_BUDGET) return undefined;
    const doc = this.ctx.text.docOf(el);
    if (doc) this.ctx.textUsed += plainText(el).length;
    return doc;
  }

  private async picture(frame: Element, image: Element, base: object, box: Box): Promise<SlideElement | null> {
    const found = embeddedPath(attr(image, "xlink:href") ?? "");
    const bytes = found && this.ctx.zip.file(found.path) ? await this.ctx.images.read(this.ctx.zip, found.path) : null;
    if (!found || !bytes) {
      this.ctx.report.skipped.images += 1;
      return null;
    }
    const alt = (attr(frame, "draw:name") ?? "").slice(0, 300);
    this.ctx.report.images += 1;
    return { ...(base as { id: string; layerId: string }), ...box, kind: "image", src: `data:${found.type};base64,${bytesToBase64(bytes)}`, fit: "contain", ...(alt && { alt }) };
  }

  private table(tbl: Element, base: object, box: Box): SlideElement | null {
    const rows = [
      ...childElements(tbl).filter((r) => isElement(r, "table:table-row")),
      ...childElements(tbl).filter((g) => isElement(g, "table:table-header-rows")).flatMap((g) => childElements(g).filter((r) => isElement(r, "table:table-row"))),
      ...childElements(tbl).filter((g) => isElement(g, "table:table-rows")).flatMap((g) => childElements(g).filter((r) => isElement(r, "table:table-row"))),
    ].slice(0, 40);
    const cells = rows.map((row) => {
      const out: string[] = [];
      for (const cell of childElements(row)) {
        const covered = isElement(cell, "table:covered-table-cell");
        if (!covered && !isElement(cell, "table:table-cell")) continue;
        const repeat = Number(attr(cell, "table:number-columns-repeated") ?? 1);
        const text = covered ? "" : childElements(cell).filter((p) => isElement(p, "text:p") || isElement(p, "text:h")).map((p) => inlinePlain(p).slice(0, MAX_CELL_TEXT)).join("\n");
        for (let i = 0; i < (Number.isInteger(repeat) && repeat >= 1 && repeat <= 12 ? repeat : 1) && out.length < 12; i++) out.push(text);
      }
      return out;
    });
    if (cells.every((r) => r.length === 0)) {
      this.ctx.report.skipped.tables += 1;
      return null;
    }
    const normalized = normalizeCells(cells);
    const widths: number[] = [];
    for (const col of childElements(tbl).filter((c) => isElement(c, "table:table-column"))) {
      const repeat = Number(attr(col, "table:number-columns-repeated") ?? 1);
      const width = this.ctx.styles.columnWidth(attr(col, "table:style-name")) ?? 0;
      for (let i = 0; i < Math.min(12, Number.isInteger(repeat) && repeat >= 1 ? repeat : 1); i++) widths.push(width);
    }
    const columns = normalized[0]?.length ?? 0;
    this.ctx.report.tables += 1;
    return {
      ...(base as { id: string; layerId: string }), ...box, kind: "table", cells: normalized, header: false, banded: false, sizePt: 14,
      ...(widths.length === columns && widths.every((w) => w > 0) && { colWidths: widths }),
    };
  }

  private async frame(el: Element, base: object, props: Map<string, string>): Promise<SlideElement | null> {
    const role = ROLES[attr(el, "presentation:class") ?? ""];
    const textBox = child(el, "draw:text-box");
    let box = boxOf(el);
    if (!box && textBox && role) {
      const fallback = layoutBoxes(role === "title" ? "titleOnly" : "titleContent", this.ctx.size).find((b) => b.role === role);
      if (fallback) box = { x: fallback.x, y: fallback.y, w: fallback.w, h: fallback.h };
    }
    if (!box) {
      this.ctx.report.skipped.other += 1;
      return null;
    }
    if (textBox) {
      const doc = this.richText(textBox);
      if (!doc && attr(el, "presentation:placeholder") === "true") return null;
      const fill = fillOf(props), stroke = strokeOf(props), vAlign = vAlignOf(props);
      this.ctx.report.texts += 1;
      return { ...(base as { id: string; layerId: string }), ...box, kind: "text", doc: doc ?? docOf([]), ...(role && { role }), ...(vAlign && { vAlign }), ...(fill && { fill }), ...(stroke && { stroke }) };
    }
    const table = child(el, "table:table");
    const image = child(el, "draw:image");
    if (image && !table) return this.picture(el, image, base, box);
    if (table) return this.table(table, base, box);
    if (child(el, "draw:object") || child(el, "draw:object-ole")) this.ctx.report.skipped.charts += 1;
    else if (child(el, "draw:plugin")) this.ctx.report.skipped.media += 1;
    else this.ctx.report.skipped.other += 1;
    return null;
  }

  private line(el: Element, base: object, props: Map<string, string>): SlideElement | null {
    let from: { x: number; y: number } | undefined, to: { x: number; y: number } | undefined;
    if (isElement(el, "draw:polyline")) {
      const box = boxOf(el);
      const view = (attr(el, "svg:viewBox") ?? "").trim().split(/[\s,]+/).map(Number);
      const points = (attr(el, "draw:points") ?? "").trim().split(/\s+/).slice(0, 2000).map((p) => p.split(",").map(Number)).filter((p) => p.length === 2 && p.every(Number.isFinite));
      if (box && view.length === 4 && view.every(Number.isFinite) && view[2] > 0 && view[3] > 0 && points.length >= 2) {
        const map = ([px, py]: number[]) => ({ x: box.x + ((px - view[0]) / view[2]) * box.w, y: box.y + ((py - view[1]) / view[3]) * box.h });
        from = map(points[0]);
        to = map(points[points.length - 1]);
      }
    } else {
      const [x1, y1, x2, y2] = ["svg:x1", "svg:y1", "svg:x2", "svg:y2"].map((a) => lengthPx(attr(el, a)));
      if (x1 !== undefined && y1 !== undefined && x2 !== undefined && y2 !== undefined) (from = { x: x1, y: y1 }), (to = { x: x2, y: y2 });
    }
    if (!from || !to) {
      this.ctx.report.skipped.other += 1;
      return null;
    }
    const elbow = isElement(el, "draw:polyline") || (isElement(el, "draw:connector") && (attr(el, "draw:type") ?? "standard") !== "line");
    this.ctx.report.lines += 1;
    return {
      ...(base as { id: string; layerId: string }), kind: "line", routing: elbow ? "elbow" : "straight",
      from: { ...from, ...(props.has("marker-start") && { arrow: true }) }, to: { ...to, ...(props.has("marker-end") && { arrow: true }) },
      stroke: strokeOf(props) ?? { color: "@text", width: 1.5, dash: "solid" },
    };
  }

  private shape(el: Element, base: object, props: Map<string, string>): SlideElement | null {
    const box = boxOf(el);
    if (!box) {
      this.ctx.report.skipped.other += 1;
      return null;
    }
    const doc = this.richText(el);
    const vAlign = vAlignOf(props);
    this.ctx.report.shapes += 1;
    return {
      ...(base as { id: string; layerId: string }), ...box, kind: "shape", shape: shapeKind(el), fill: fillOf(props) ?? null, stroke: strokeOf(props) ?? null,
      ...(doc && { doc }), ...(vAlign && { vAlign }), ...(props.get("shadow") === "visible" && { shadow: true }),
    };
  }

  /** The elements of a page or group, appended to `out`. */
  async walk(parent: Element, out: SlideElement[], depth = 0, groupId?: string): Promise<void> {
    for (const el of childElements(parent)) {
      if (isElement(el, "presentation:notes") || isElement(el, "office:forms") || inNamespace(el, "anim")) continue;
      if (out.length >= MAX_ODP_ELEMENTS) {
        this.ctx.report.skipped.other += 1;
        continue;
      }
      if (isElement(el, "draw:g")) {
        if (depth < MAX_DEPTH) await this.walk(el, out, depth + 1, groupId ?? newId("g"));
        else this.ctx.report.skipped.other += 1;
        continue;
      }
      const base = { id: newId("e"), layerId: this.ctx.layerId, ...(groupId && { groupId }) };
      const props = graphicProps(el, this.ctx.styles);
      let made: SlideElement | null = null;
      if (isElement(el, "draw:frame")) made = await this.frame(el, base, props);
      else if (["draw:rect", "draw:ellipse", "draw:circle", "draw:custom-shape", "draw:path", "draw:polygon"].some((q) => isElement(el, q))) made = this.shape(el, base, props);
      else if (["draw:line", "draw:connector", "draw:polyline"].some((q) => isElement(el, q))) made = this.line(el, base, props);
      else this.ctx.report.skipped.other += 1;
      if (made) out.push(made);
    }
  }
}

/** The package path and media type of a picture reference, or null for anything outside the package. */
export function embeddedPath(href: string): { path: string; type: string } | null {
  const path = href.replace(/^\.\//, "");
  if (/^[a-z][a-z0-9+.-]*:/i.test(path) || path.startsWith("/") || path.startsWith("\\") || path.split(/[\\/]/).includes("..")) return null;
  const type = imageTypeOf(path);
  return type && path.length > 0 ? { path, type } : null;
}

export const notesText = (notes: Element | null) => (notes && descendant(notes, "draw:text-box") ? plainText(descendant(notes, "draw:text-box")!).trim().slice(0, 20_000) : "");
