// One slide's shape tree to deck elements: text boxes and placeholders, shapes, lines,
// pictures and tables, groups flattened with a shared group id; the rest counted as left out.
import type JSZip from "jszip";
import { newId } from "../model/ids";
import { layoutBoxes } from "../model/layouts";
import { normalizeCells } from "../model/normalize";
import type { DeckSize, SlideElement, Stroke, TextRole, VAlign } from "../model/types";
import type { ImportReport } from "./importReport";
import { boxOfXfrm, groupMapping, type GroupMapping, type PxBox } from "./pptxGeometry";
import { isLinePreset, shapeOfPreset, solidFillColor, strokeOf, EMU_PER_PX } from "./pptxStyle";
import { textBodyToDoc } from "./pptxText";
import { docOf } from "./richText";
import { bytesToBase64, imageTypeOf, type ImageBudget } from "./zipRead";
import { attr, child, childElements, descendant, isElement, path } from "./xml";

/** Placeholder boxes of a layout and its master, by "idx:" and "type:" keys. */
export type PlaceholderBoxes = ReadonlyMap<string, PxBox>;

export interface SlideContext {
  readonly zip: JSZip;
  readonly rels: Map<string, string>;
  readonly placeholders: PlaceholderBoxes;
  readonly size: DeckSize;
  readonly layerId: string;
  readonly report: ImportReport;
  readonly images: ImageBudget;
}

interface Walk {
  readonly mapping: GroupMapping;
  readonly groupId?: string;
}

export function placeholderKeys(sp: Element): { idx: string; type: string } | null {
  const ph = path(sp, "p:nvSpPr", "p:nvPr", "p:ph");
  return ph ? { idx: attr(ph, "idx") ?? "", type: attr(ph, "type") ?? "body" } : null;
}

const ROLE_OF: Readonly<Record<string, TextRole>> = { title: "title", ctrTitle: "title", subTitle: "subtitle" };

function fallbackBox(role: TextRole | undefined, size: DeckSize): PxBox | null {
  const wanted = role ?? "body";
  const box = layoutBoxes(wanted === "title" ? "titleOnly" : "titleContent", size).find((b) => b.role === wanted);
  return box ? { x: box.x, y: box.y, w: box.w, h: box.h, rotation: 0, flipH: false, flipV: false } : null;
}

const placed = (b: PxBox) => ({ x: b.x, y: b.y, w: Math.max(1, b.w), h: Math.max(1, b.h), ...(b.rotation && { rotation: b.rotation }) });

function lineElement(el: Element, ctx: SlideContext, walk: Walk, base: { id: string; layerId: string; groupId?: string }): SlideElement | null {
  const spPr = child(el, "p:spPr");
  const raw = boxOfXfrm(child(spPr, "a:xfrm"));
  if (!raw) return null;
  const b = walk.mapping(raw);
  const left = b.flipH ? b.x + b.w : b.x, right = b.flipH ? b.x : b.x + b.w;
  const top = b.flipV ? b.y + b.h : b.y, bottom = b.flipV ? b.y : b.y + b.h;
  const ln = child(spPr, "a:ln");
  const arrow = (end: string) => {
    const type = attr(child(ln, end), "type");
    return type !== null && type !== "none";
  };
  const stroke: Stroke = strokeOf(spPr) ?? { color: "@text", width: 1.5, dash: "solid" };
  const prst = attr(child(spPr, "a:prstGeom"), "prst") ?? "";
  ctx.report.lines += 1;
  return {
    ...base, kind: "line", stroke, routing: prst.startsWith("bentConnector") ? "elbow" : "straight",
    from: { x: left, y: top, ...(arrow("a:headEnd") && { arrow: true }) },
    to: { x: right, y: bottom, ...(arrow("a:tailEnd") && { arrow: true }) },
  };
}

function shapeElement(sp: Element, ctx: SlideContext, walk: Walk, base: { id: string; layerId: string; groupId?: string }): SlideElement | null {
  const keys = placeholderKeys(sp);
  if (keys && ["dt", "ftr", "sldNum"].includes(keys.type)) {
    ctx.report.skipped.other += 1;
    return null;
  }
  const role: TextRole | undefined = keys ? ROLE_OF[keys.type] ?? "body" : undefined;
  const spPr = child(sp, "p:spPr");
  let raw = boxOfXfrm(child(spPr, "a:xfrm"));
  if (!raw && keys) raw = ctx.placeholders.get(`idx:${keys.idx}`) ?? ctx.placeholders.get(`type:${keys.type}`) ?? null;
  raw ??= fallbackBox(role, ctx.size);
  if (!raw) return null;
  const b = walk.mapping(raw);
  const anchor = attr(path(sp, "p:txBody", "a:bodyPr"), "anchor");
  const vAlign: VAlign | undefined = anchor === "ctr" ? "middle" : anchor === "b" ? "bottom" : anchor === "t" ? "top" : undefined;
  const doc = textBodyToDoc(child(sp, "p:txBody"), role === "body");
  const explicitFill = solidFillColor(spPr);
  const fill = child(spPr, "a:noFill") ? undefined : explicitFill ?? (child(sp, "p:style") ? "@accent" : undefined);
  const stroke = strokeOf(spPr);
  const prst = attr(child(spPr, "a:prstGeom"), "prst");
  const textBox = attr(path(sp, "p:nvSpPr", "p:cNvSpPr"), "txBox") === "1";
  const plainRectWithText = prst === "rect" && !fill && !stroke && doc !== undefined;
  const common = { ...base, ...placed(b), ...(vAlign && { vAlign }) };
  if ((textBox || keys || plainRectWithText) && (prst === "rect" || keys)) {
    ctx.report.texts += 1;
    return {
      ...common, kind: "text", doc: doc ?? docOf([]), ...(role && { role }),
      ...(explicitFill && !child(spPr, "a:noFill") && { fill: explicitFill }), ...(stroke && { stroke }),
    };
  }
  ctx.report.shapes += 1;
  return { ...common, kind: "shape", shape: shapeOfPreset(prst), fill: fill ?? null, stroke, ...(doc && { doc }) };
}

async function pictureElement(pic: Element, ctx: SlideContext, walk: Walk, base: { id: string; layerId: string; groupId?: string }): Promise<SlideElement | null> {
  const raw = boxOfXfrm(path(pic, "p:spPr", "a:xfrm"));
  const target = ctx.rels.get(attr(path(pic, "p:blipFill", "a:blip"), "r:embed") ?? "");
  const type = target ? imageTypeOf(target) : undefined;
  const bytes = raw && target && type ? await ctx.images.read(ctx.zip, target) : null;
  if (!raw || !type || !bytes) {
    ctx.report.skipped.images += 1;
    return null;
  }
  ctx.report.images += 1;
  return { ...base, kind: "image", src: `data:${type};base64,${bytesToBase64(bytes)}`, fit: "contain", ...placed(walk.mapping(raw)) };
}

function tableElement(frame: Element, ctx: SlideContext, walk: Walk, base: { id: string; layerId: string; groupId?: string }): SlideElement | null {
  const graphicData = path(frame, "a:graphic", "a:graphicData");
  const uri = attr(graphicData, "uri") ?? "";
  if (!uri.includes("table")) {
    if (uri.includes("chart")) ctx.report.skipped.charts += 1;
    else ctx.report.skipped.other += 1;
    return null;
  }
  const tbl = child(graphicData, "a:tbl");
  const raw = boxOfXfrm(child(frame, "p:xfrm"));
  const rows = childElements(tbl ?? frame).filter((r) => isElement(r, "a:tr"));
  if (!tbl || !raw || rows.length === 0) {
    ctx.report.skipped.tables += 1;
    return null;
  }
  const cells = rows.map((tr) => childElements(tr).filter((c) => isElement(c, "a:tc")).map((tc) =>
    childElements(child(tc, "a:txBody") ?? tc).filter((p) => isElement(p, "a:p")).map((p) => Array.from(p.getElementsByTagNameNS(p.namespaceURI, "t")).map((t) => t.textContent ?? "").join("")).join("\n"),
  ));
  const normalized = normalizeCells(cells);
  const widths = childElements(child(tbl, "a:tblGrid") ?? tbl).filter((g) => isElement(g, "a:gridCol")).map((g) => Number(attr(g, "w")) / EMU_PER_PX);
  const columns = normalized[0]?.length ?? 0;
  const tblPr = child(tbl, "a:tblPr");
  ctx.report.tables += 1;
  return {
    ...base, kind: "table", ...placed(walk.mapping(raw)), cells: normalized, header: attr(tblPr, "firstRow") === "1", banded: attr(tblPr, "bandRow") === "1", sizePt: 14,
    ...(widths.length === columns && widths.every((w) => w > 0) && { colWidths: widths }),
  };
}

/** The elements of a shape tree, in document order. */
export async function walkShapeTree(tree: Element, ctx: SlideContext, walk: Walk = { mapping: (b) => b }): Promise<SlideElement[]> {
  const out: SlideElement[] = [];
  for (const el of childElements(tree)) {
    if (isElement(el, "p:nvGrpSpPr") || isElement(el, "p:grpSpPr")) continue;
    if (isElement(el, "p:grpSp")) {
      const mapping = groupMapping(path(el, "p:grpSpPr", "a:xfrm"), walk.mapping);
      out.push(...(await walkShapeTree(el, ctx, { mapping, groupId: walk.groupId ?? newId("g") })));
      continue;
    }
    const base = { id: newId("e"), layerId: ctx.layerId, ...(walk.groupId && { groupId: walk.groupId }) };
    let made: SlideElement | null = null;
    if (isElement(el, "p:cxnSp") || (isElement(el, "p:sp") && isLinePreset(attr(descendant(child(el, "p:spPr"), "a:prstGeom"), "prst")))) made = lineElement(el, ctx, walk, base);
    else if (isElement(el, "p:sp")) made = shapeElement(el, ctx, walk, base);
    else if (isElement(el, "p:pic")) made = await pictureElement(el, ctx, walk, base);
    else if (isElement(el, "p:graphicFrame")) made = tableElement(el, ctx, walk, base);
    else ctx.report.skipped.other += 1;
    if (made) out.push(made);
  }
  return out;
}
