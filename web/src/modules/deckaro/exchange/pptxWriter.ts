// The open deck to a PowerPoint file through PptxGenJS: the program's work is the mapping of
// its slides, in printing composition, onto the library's objects, units and names.
import type PptxGenJS from "pptxgenjs";
import { chartData } from "../../../ui/chart/chartData";
import { fontByKey } from "../model/themes";
import { resolveColor, slideElements } from "../model/drawing";
import { fitPicture, pictureDataUrl } from "./pictureFit";
import type { ChartElement, DeckDocument, ImageElement, LineElement, ShapeElement, Slide, SlideElement, Stroke, TableElement, TextElement } from "../model/types";
import { seriesColors } from "../../../ui/chart/chartGeometry";
import { lineRoute } from "../render/SlideView";
import { contrastText, slideTextStyle } from "../render/textStyle";
import { embedFonts } from "../fonts";
import { fontName } from "./fontNames";
import { presetOfShape } from "./pptxStyle";
import { docToRuns } from "./pptxRuns";

import { PPTX_TYPE } from "./mediaTypes";

const inches = (px: number) => Math.round((px / 96) * 1e6) / 1e6;
const points = (px: number) => Math.round(px * 0.75 * 100) / 100;
const hex6 = (color: string | undefined) => color?.replace("#", "").toUpperCase();

function position(e: { x: number; y: number; w: number; h: number; rotation?: number }) {
  return { x: inches(e.x), y: inches(e.y), w: inches(e.w), h: inches(e.h), ...(e.rotation && { rotate: e.rotation }) };
}

function lineOf(deck: DeckDocument, stroke: Stroke): PptxGenJS.ShapeLineProps {
  return {
    color: hex6(resolveColor(deck.theme, stroke.color)) ?? "000000",
    width: points(stroke.width),
    dashType: stroke.dash === "dashed" ? "dash" : stroke.dash === "dotted" ? "sysDot" : "solid",
  };
}

function addImage(slide: PptxGenJS.Slide, e: ImageElement) {
  // The library fetches any other address: only pictures the deck holds are written.
  const picture = e.src.startsWith("data:image/") ? fitPicture(e) : null;
  if (!picture) return;
  const frame = position(picture.frame);
  const alt = e.alt ? { altText: e.alt } : {};
  const crop = picture.crop;
  if (!crop) return void slide.addImage({ data: pictureDataUrl(picture), ...frame, ...alt });
  // The library crops a picture of the size given as w × h to the rectangle of `sizing` (a
  // source rectangle in the file), and gives the frame that rectangle's size.
  const w = frame.w / (1 - crop.left - crop.right), h = frame.h / (1 - crop.top - crop.bottom);
  slide.addImage({ data: pictureDataUrl(picture), ...frame, w, h, sizing: { type: "crop", x: w * crop.left, y: h * crop.top, w: frame.w, h: frame.h }, ...alt });
}

function addChart(deck: DeckDocument, slide: PptxGenJS.Slide, e: ChartElement) {
  const data = chartData(e.cells);
  if (data.series.length === 0 || data.categories.length === 0) return;
  const pie = e.chart === "pie";
  const series = (pie ? data.series.slice(0, 1) : data.series).map((s) => ({ name: s.name, labels: [...data.categories], values: s.values.map((v) => v ?? 0) }));
  const colorCount = pie ? data.categories.length : series.length;
  const legend = e.legend && colorCount > 1;
  slide.addChart(e.chart as PptxGenJS.CHART_NAME, series, {
    ...position(e),
    chartColors: seriesColors(deck.theme, colorCount).map((c) => hex6(c)!),
    showLegend: legend, ...(legend && { legendPos: "b" as const }),
    legendFontSize: e.sizePt, catAxisLabelFontSize: e.sizePt, valAxisLabelFontSize: e.sizePt,
    ...(pie && { showPercent: true, dataLabelColor: "FFFFFF" }),
  });
}

function addTable(deck: DeckDocument, slide: PptxGenJS.Slide, e: TableElement) {
  const { theme } = deck;
  const columns = e.cells[0]?.length ?? 0;
  if (columns === 0 || e.cells.length === 0) return;
  const weights = e.colWidths?.length === columns && e.colWidths.every((w) => w > 0) ? e.colWidths : Array<number>(columns).fill(1);
  const total = weights.reduce((a, b) => a + b, 0);
  const accent = theme.colors.accent;
  const rows = e.cells.map((row, r) =>
    row.map((text) => {
      const header = e.header && r === 0;
      const body = e.header ? r - 1 : r;
      const banded = e.banded && !header && body % 2 === 1;
      return {
        text,
        options: {
          ...(header && { bold: true, fill: { color: hex6(accent)! }, color: hex6(contrastText(accent))! }),
          ...(banded && { fill: { color: hex6(theme.colors.surface)! } }),
        },
      };
    }),
  );
  slide.addTable(rows, {
    ...position(e),
    colW: weights.map((w) => inches((e.w * w) / total)),
    rowH: inches(e.h / e.cells.length),
    fontFace: fontName(fontByKey(theme.fonts.body)?.value),
    fontSize: e.sizePt,
    color: hex6(theme.colors.text),
    valign: "middle",
    border: { type: "solid", pt: 0.75, color: hex6(theme.colors.muted) },
    margin: 4,
  });
}

function addTextOrShape(deck: DeckDocument, s: Slide, slide: PptxGenJS.Slide, e: TextElement | ShapeElement) {
  const style = slideTextStyle(deck, s, e);
  const fill = resolveColor(deck.theme, e.fill ?? undefined);
  const options: PptxGenJS.TextPropsOptions = {
    ...position(e),
    fontFace: fontName(style.fontFamily),
    fontSize: style.sizePt,
    bold: style.weight >= 600,
    color: hex6(style.color),
    align: style.align,
    valign: style.vAlign,
    margin: points(style.padding),
    fit: "none",
    ...(fill && { fill: { color: hex6(fill)! } }),
    ...(e.stroke && { line: lineOf(deck, e.stroke) }),
  };
  if (e.kind === "shape") {
    options.shape = presetOfShape(e.shape) as PptxGenJS.SHAPE_NAME;
    if (e.shadow) options.shadow = { type: "outer", blur: 6, offset: 3, angle: 90, color: "000000", opacity: 0.25 };
  }
  const runs = e.doc ? docToRuns(e.doc) : [];
  slide.addText(runs.length ? runs : "", options);
}

function addLine(deck: DeckDocument, slide: PptxGenJS.Slide, e: LineElement, scope: readonly SlideElement[]) {
  const route = lineRoute(e, scope);
  const line = lineOf(deck, e.stroke);
  for (let i = 0; i + 1 < route.length; i++) {
    const a = route[i], b = route[i + 1];
    slide.addShape("line" as PptxGenJS.SHAPE_NAME, {
      x: inches(Math.min(a.x, b.x)), y: inches(Math.min(a.y, b.y)), w: inches(Math.abs(b.x - a.x)), h: inches(Math.abs(b.y - a.y)),
      ...(b.x < a.x && { flipH: true }), ...(b.y < a.y && { flipV: true }),
      line: {
        ...line,
        ...(i === 0 && e.from.arrow && { beginArrowType: "triangle" as const }),
        ...(i + 2 === route.length && e.to.arrow && { endArrowType: "triangle" as const }),
      },
    });
  }
}

/** Describes every slide of `deck` to `pres`. */
export function fillPptx(pres: PptxGenJS, deck: DeckDocument, name: string): void {
  pres.author = "VARELIX";
  pres.title = name;
  pres.defineLayout({ name: "VARELIX", width: inches(deck.size.w), height: inches(deck.size.h) });
  pres.layout = "VARELIX";
  for (const s of deck.slides) {
    const slide = pres.addSlide();
    const background = resolveColor(deck.theme, s.background) ?? resolveColor(deck.theme, "@background");
    slide.background = { color: hex6(background) ?? "FFFFFF" };
    if (s.skipped) slide.hidden = true;
    const elements = slideElements(deck, s, { forPrint: true });
    for (const e of elements) {
      if (e.kind === "line") addLine(deck, slide, e, elements);
      else if (e.kind === "image") addImage(slide, e);
      else if (e.kind === "chart") addChart(deck, slide, e);
      else if (e.kind === "table") addTable(deck, slide, e);
      else addTextOrShape(deck, s, slide, e);
    }
    if (s.notes.trim() !== "") slide.addNotes(s.notes);
  }
}

export async function writePptx(pres: PptxGenJS): Promise<Uint8Array> {
  const written = await pres.write({ outputType: "uint8array" });
  return embedFonts(written as Uint8Array, "pptx");
}

export const loadPptxGenJs = async () => (await import("pptxgenjs")).default;

export async function deckToPptx(deck: DeckDocument, name: string): Promise<Blob> {
  const PptxGen = await loadPptxGenJs();
  const pres = new PptxGen();
  fillPptx(pres, deck, name);
  return new Blob([(await writePptx(pres)) as Uint8Array<ArrayBuffer>], { type: PPTX_TYPE });
}
