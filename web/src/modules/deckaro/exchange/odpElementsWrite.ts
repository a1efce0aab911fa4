// One slide element as OpenDocument drawing XML, following the look the slide view gives it.
import { resolveColor } from "../model/drawing";
import { fontByKey } from "../model/themes";
import type { ChartElement, DeckDocument, ImageElement, LineElement, ShapeElement, Slide, SlideElement, Stroke, TableElement, TextElement } from "../model/types";
import { shapePath } from "../render/shapePath";
import { lineRoute } from "../render/SlideView";
import { contrastText, slideTextStyle } from "../render/textStyle";
import { attrs, cm, odfText, type AutomaticStyles } from "./odfWrite";
import { richTextXml, type TextLook } from "./odpRichText";
import { FRENCH_SHAPE_NAMES } from "./shapeNames";
import { fitPicture, type Crop, type FittedPicture, type PictureSize } from "./pictureFit";

export interface Picture {
  readonly path: string;
  readonly bytes: Uint8Array;
  readonly mediaType: string;
}

export interface WriteContext {
  readonly deck: DeckDocument;
  readonly styles: AutomaticStyles;
  readonly pictures: Picture[];
  readonly chartSvg?: (chart: ChartElement) => string | undefined;
}

const PICTURE_EXTENSIONS: Readonly<Record<string, string>> = { "image/png": "png", "image/jpeg": "jpg", "image/gif": "gif", "image/webp": "webp", "image/svg+xml": "svg" };

function geometry(e: { x: number; y: number; w: number; h: number; rotation?: number }): string {
  const size = attrs({ "svg:width": cm(e.w), "svg:height": cm(e.h) });
  if (!e.rotation) return size + attrs({ "svg:x": cm(e.x), "svg:y": cm(e.y) });
  const s = (e.rotation * Math.PI) / 180;
  const cx = e.x + e.w / 2, cy = e.y + e.h / 2;
  const X = cx - ((e.w / 2) * Math.cos(s) - (e.h / 2) * Math.sin(s));
  const Y = cy - ((e.w / 2) * Math.sin(s) + (e.h / 2) * Math.cos(s));
  const rho = Math.round(-s * 1e6) / 1e6;
  return size + attrs({ "draw:transform": `rotate (${rho}) translate (${cm(X)} ${cm(Y)})` });
}

function addPicture(ctx: WriteContext, mediaType: string, bytes: Uint8Array): string {
  const path = `Pictures/image${ctx.pictures.length + 1}.${PICTURE_EXTENSIONS[mediaType]}`;
  ctx.pictures.push({ path, bytes, mediaType });
  return path;
}

const plainFrameStyle = (ctx: WriteContext) => ctx.styles.use("gr", "graphic", `<style:graphic-properties${attrs({ "draw:stroke": "none", "draw:fill": "none" })}/>`);

function pictureFrame(ctx: WriteContext, e: { x: number; y: number; w: number; h: number; rotation?: number }, path: string, alt?: string): string {
  return `<draw:frame draw:style-name="${plainFrameStyle(ctx)}"${alt ? attrs({ "draw:name": alt }) : ""}${geometry(e)}><draw:image${attrs({ "xlink:href": path, "xlink:type": "simple", "xlink:show": "embed", "xlink:actuate": "onLoad" })}/></draw:frame>`;
}

/**
 * The crop of a bitmap, as lengths on the picture at its own size: its pixels at the
 * resolution it states, else at 96 per inch, which is how office programs size it.
 */
function clipStyle(ctx: WriteContext, p: FittedPicture & { crop: Crop; size: PictureSize }): string {
  const w = (p.size.w * 96) / (p.size.dpiX || 96), h = (p.size.h * 96) / (p.size.dpiY || 96);
  const clip = `rect(${cm(p.crop.top * h)}, ${cm(p.crop.right * w)}, ${cm(p.crop.bottom * h)}, ${cm(p.crop.left * w)})`;
  return ctx.styles.use("gr", "graphic", `<style:graphic-properties${attrs({ "draw:stroke": "none", "draw:fill": "none", "fo:clip": clip })}/>`);
}

function image(ctx: WriteContext, e: ImageElement): string {
  const p = fitPicture(e);
  if (!p) return "";
  const path = addPicture(ctx, p.mediaType, p.bytes);
  const style = p.crop && p.size ? clipStyle(ctx, { ...p, crop: p.crop, size: p.size }) : plainFrameStyle(ctx);
  return `<draw:frame draw:style-name="${style}"${e.alt ? attrs({ "draw:name": e.alt }) : ""}${geometry(p.frame)}><draw:image${attrs({ "xlink:href": path, "xlink:type": "simple", "xlink:show": "embed", "xlink:actuate": "onLoad" })}/></draw:frame>`;
}

function chart(ctx: WriteContext, e: ChartElement): string {
  const svg = ctx.chartSvg?.(e);
  return svg ? pictureFrame(ctx, e, addPicture(ctx, "image/svg+xml", new TextEncoder().encode(svg))) : "";
}

function table(ctx: WriteContext, e: TableElement): string {
  const { theme } = ctx.deck;
  const columns = e.cells[0]?.length ?? 0;
  if (columns === 0) return "";
  const weights = e.colWidths?.length === columns && e.colWidths.every((w) => w > 0) ? e.colWidths : Array<number>(columns).fill(1);
  const total = weights.reduce((a, b) => a + b, 0);
  const font = ctx.styles.font(fontByKey(theme.fonts.body)?.value);
  const cols = weights.map((w) => `<table:table-column table:style-name="${ctx.styles.use("co", "table-column", `<style:table-column-properties style:column-width="${cm((e.w * w) / total)}"/>`)}"/>`).join("");
  const rowStyle = ctx.styles.use("ro", "table-row", `<style:table-row-properties style:row-height="${cm(e.h / e.cells.length)}"/>`);
  const rows = e.cells.map((row, r) => {
    const header = e.header && r === 0;
    const body = e.header ? r - 1 : r;
    const fill = header ? theme.colors.accent : e.banded && body % 2 === 1 ? theme.colors.surface : undefined;
    const cellStyle = ctx.styles.use("ce", "table-cell",
      `<style:graphic-properties${attrs({ "draw:fill": fill ? "solid" : "none", "draw:fill-color": fill, "draw:textarea-vertical-align": "middle" })}/>` +
      `<style:paragraph-properties${attrs({ "fo:border": `0.75pt solid ${theme.colors.muted}`, "fo:padding-top": "0.1cm", "fo:padding-bottom": "0.1cm", "fo:padding-left": "0.15cm", "fo:padding-right": "0.15cm" })}/>`);
    const textStyle = ctx.styles.use("tc", "text", `<style:text-properties${attrs({ "style:font-name": font, "fo:font-size": `${e.sizePt}pt`, "fo:font-weight": header ? "bold" : "normal", "fo:color": header ? contrastText(theme.colors.accent) : theme.colors.text })}/>`);
    const cells = row.map((text) => `<table:table-cell table:style-name="${cellStyle}">${text.split("\n").map((line) => `<text:p><text:span text:style-name="${textStyle}">${odfText(line)}</text:span></text:p>`).join("")}</table:table-cell>`);
    return `<table:table-row table:style-name="${rowStyle}">${cells.join("")}</table:table-row>`;
  });
  return `<draw:frame draw:style-name="${plainFrameStyle(ctx)}"${geometry(e)}><table:table>${cols}${rows.join("")}</table:table></draw:frame>`;
}

function strokeProps(ctx: WriteContext, stroke: Stroke | null | undefined) {
  if (!stroke) return { "draw:stroke": "none" };
  const dashed = stroke.dash !== "solid";
  return {
    "draw:stroke": dashed ? "dash" : "solid",
    "draw:stroke-dash": dashed ? (stroke.dash === "dotted" ? "Points" : "Tirets") : undefined,
    "svg:stroke-width": cm(stroke.width),
    "svg:stroke-color": resolveColor(ctx.deck.theme, stroke.color) ?? "#000000",
  };
}

function cylinderPath(W: number, H: number): string {
  const l = Math.round(Math.min(0.14 * H, 0.25 * W)), u = Math.round(W / 2);
  return `M 0 ${l} A ${u} ${l} 0 0 0 ${W} ${l} V ${H - l} A ${u} ${l} 0 0 1 0 ${H - l} Z M 0 ${l} A ${u} ${l} 0 0 1 ${W} ${l} A ${u} ${l} 0 0 1 0 ${l} Z`;
}

function textOrShape(ctx: WriteContext, slide: Slide, e: TextElement | ShapeElement): string {
  const style = slideTextStyle(ctx.deck, slide, e);
  const fill = resolveColor(ctx.deck.theme, e.fill ?? undefined);
  const pad = cm(style.padding);
  const graphic = ctx.styles.use("gr", "graphic", `<style:graphic-properties${attrs({
    "draw:fill": fill ? "solid" : "none", "draw:fill-color": fill, ...strokeProps(ctx, e.stroke),
    "draw:textarea-vertical-align": style.vAlign, "draw:textarea-horizontal-align": "justify",
    "fo:padding-top": pad, "fo:padding-bottom": pad, "fo:padding-left": pad, "fo:padding-right": pad,
    "draw:auto-grow-height": "false", "draw:auto-grow-width": "false", "fo:wrap-option": "wrap",
    ...(e.kind === "shape" && e.shadow && { "draw:shadow": "visible", "draw:shadow-offset-x": "0cm", "draw:shadow-offset-y": "0.08cm", "draw:shadow-color": "#000000", "draw:shadow-opacity": "25%" }),
  })}/>`);
  const look: TextLook = { font: ctx.styles.font(style.fontFamily), sizePt: style.sizePt, bold: style.weight >= 600, color: style.color, align: style.align };
  const text = richTextXml(ctx.styles, look, e.doc);
  const head = `draw:style-name="${graphic}"${geometry(e)}`;
  if (e.kind === "text") return `<draw:frame ${head}><draw:text-box>${text || "<text:p/>"}</draw:text-box></draw:frame>`;
  if (e.shape === "rect") return `<draw:rect ${head}>${text}</draw:rect>`;
  if (e.shape === "roundRect") return `<draw:rect ${head}${attrs({ "draw:corner-radius": cm(0.16 * Math.min(e.w, e.h)) })}>${text}</draw:rect>`;
  if (e.shape === "ellipse") return `<draw:ellipse ${head}>${text}</draw:ellipse>`;
  const W = Math.max(1, Math.round(e.w * 100)), H = Math.max(1, Math.round(e.h * 100));
  const d = e.shape === "cylinder" ? cylinderPath(W, H) : shapePath(e.shape, W, H);
  return `<draw:path ${head}${attrs({ "draw:name": FRENCH_SHAPE_NAMES[e.shape] ?? e.shape, "svg:viewBox": `0 0 ${W} ${H}`, "svg:d": d })}>${text}</draw:path>`;
}

function line(ctx: WriteContext, e: LineElement, scope: readonly SlideElement[]): string {
  const points = lineRoute(e, scope);
  const marker = cm(Math.max(8, 4 * e.stroke.width));
  const style = ctx.styles.use("gr", "graphic", `<style:graphic-properties${attrs({
    ...strokeProps(ctx, e.stroke), "draw:fill": "none",
    ...(e.from.arrow && { "draw:marker-start": "Fleche", "draw:marker-start-width": marker }),
    ...(e.to.arrow && { "draw:marker-end": "Fleche", "draw:marker-end-width": marker }),
  })}/>`);
  if (points.length === 2) {
    const [a, b] = points;
    return `<draw:line draw:style-name="${style}"${attrs({ "svg:x1": cm(a.x), "svg:y1": cm(a.y), "svg:x2": cm(b.x), "svg:y2": cm(b.y) })}/>`;
  }
  const minX = Math.min(...points.map((p) => p.x)), minY = Math.min(...points.map((p) => p.y));
  const w = Math.max(1, Math.max(...points.map((p) => p.x)) - minX), h = Math.max(1, Math.max(...points.map((p) => p.y)) - minY);
  const pts = points.map((p) => `${Math.round((p.x - minX) * 100)},${Math.round((p.y - minY) * 100)}`).join(" ");
  return `<draw:polyline draw:style-name="${style}"${attrs({ "svg:x": cm(minX), "svg:y": cm(minY), "svg:width": cm(w), "svg:height": cm(h), "svg:viewBox": `0 0 ${Math.round(w * 100)} ${Math.round(h * 100)}`, "draw:points": pts })}/>`;
}

export function elementXml(ctx: WriteContext, slide: Slide, e: SlideElement, scope: readonly SlideElement[]): string {
  switch (e.kind) {
    case "line":
      return line(ctx, e, scope);
    case "image":
      return image(ctx, e);
    case "chart":
      return chart(ctx, e);
    case "table":
      return table(ctx, e);
    default:
      return textOrShape(ctx, slide, e);
  }
}

