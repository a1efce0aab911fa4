// The document view's slides, with their shapes and the document's master, as a PowerPoint
// file. Pictures are written only from data the page already holds: an address that is not a
// data URL is never fetched.
import type PptxGenJS from "pptxgenjs";
import type { DocumentNode, DocumentSection, TextRun } from "../book/documentNodes";
import type { DocumentSlideTheme } from "../book/themes";
import { connectorRoute } from "../overlays/geometry";
import { decorationsInForce, SURFACE_H, SURFACE_W, type DocumentOverlay, type OverlayConnector, type OverlayShape } from "../overlays/model";
import { PPTX_TYPE } from "./mediaTypes";
import { loadPptxGenJs, writePptx } from "./pptxWriter";

const SLIDE_W = 13.3, SLIDE_H = 7.5;
const TITLE_Y = { topLeft: 0.5, center: 3.2, bottomLeft: 6 } as const;
const CONTENT_Y = { topLeft: 1.8, center: 4.5, bottomLeft: 0.5 } as const;
const CONTENT_END = 6.5;
const DATA_URL = /^data:image\/[a-z0-9.+-]+;base64,/i;

const SHAPE_NAMES: Readonly<Record<string, string>> = {
  rect: "rect", ellipse: "ellipse", triangle: "triangle", arrow: "rightArrow", star: "star5", callout: "wedgeRectCallout", textBox: "rect",
  diamond: "diamond", pentagon: "pentagon", hexagon: "hexagon", octagon: "octagon", parallelogram: "parallelogram", trapezoid: "trapezoid",
  cross: "plus", lightning: "lightningBolt", cloud: "cloud", cylinder: "can", halfCircle: "ellipse", chevron: "chevron",
};

const OVERLAY_FONTS: Readonly<Record<string, string>> = {
  atkinson: "Atkinson Hyperlegible", inter: "Inter", manrope: "Manrope", "dm-sans": "DM Sans", lato: "Lato", lora: "Lora", merriweather: "Merriweather",
  playfair: "Playfair Display", jetbrains: "JetBrains Mono", "fira-code": "Fira Code", "ibm-plex-mono": "IBM Plex Mono", bebas: "Bebas Neue", oswald: "Oswald",
};

const runsText = (runs: readonly TextRun[]) => runs.map((r) => r.text).join("");

/** Inches a text of `n` characters takes at `size` points in `width` inches. */
export function heightEstimate(n: number, size: number, width: number, lines?: number): number {
  const perLine = Math.max(20, Math.floor((width * 13 * 20) / size));
  const count = lines ?? Math.max(1, Math.ceil(n / perLine));
  return Math.max(0.4, (count * size) / 50);
}

const nodeText = (node: DocumentNode): string =>
  node.kind === "paragraph" || node.kind === "heading" || node.kind === "quote" ? runsText(node.runs) : node.kind === "list" ? node.items.map((i) => i.map(nodeText).join(" ")).join(" ") : "";

function addBlock(slide: PptxGenJS.Slide, node: DocumentNode, y: number, theme: DocumentSlideTheme): number {
  const box = { x: 0.5, y, w: 12.3 };
  switch (node.kind) {
    case "heading": {
      const size = Math.max(theme.bodySize + 4, theme.titleSize - 6 * node.level);
      const h = heightEstimate(runsText(node.runs).length, size, box.w);
      slide.addText(runsText(node.runs), { ...box, h, fontFace: theme.titleFont, fontSize: size, bold: true, color: theme.accent });
      return h + 0.1;
    }
    case "paragraph": {
      const text = runsText(node.runs);
      if (text === "") return 0;
      const h = heightEstimate(text.length, theme.bodySize, box.w);
      slide.addText(text, { ...box, h, fontFace: theme.bodyFont, fontSize: theme.bodySize, color: theme.text });
      return h + 0.15;
    }
    case "list": {
      const lines = node.items.map((item) => item.map(nodeText).filter((t) => t !== "").join(" "));
      const h = heightEstimate(0, theme.bodySize, box.w, lines.length);
      const bullet = node.ordered ? { type: "number" as const } : true;
      slide.addText(lines.map((text, i) => ({ text, options: { bullet, ...(i < lines.length - 1 && { breakLine: true }) } })), { ...box, h, fontFace: theme.bodyFont, fontSize: theme.bodySize, color: theme.text });
      return h + 0.2;
    }
    case "quote": {
      const text = runsText(node.runs);
      const h = heightEstimate(text.length, theme.bodySize, 12);
      slide.addText(text, { x: 0.8, y, w: 12, h, italic: true, fontFace: theme.bodyFont, fontSize: theme.bodySize, color: theme.muted });
      return h + 0.2;
    }
    case "code": {
      const size = theme.bodySize - 2;
      const h = heightEstimate(node.text.length, size, box.w, node.text.split("\n").length);
      slide.addText(node.text, { ...box, h, fontFace: "Consolas", fontSize: size, fill: { color: "F4F4F5" }, color: theme.text });
      return h + 0.2;
    }
    case "image":
      // Only pictures the document already holds; any other address stays unfetched.
      if (DATA_URL.test(node.src)) slide.addImage({ data: node.src, x: 1.5, y, w: 10.3, h: 4, ...(node.alt && { altText: node.alt }) });
      return 4.2;
    case "table": {
      if (node.rows.length === 0) return 0;
      const h = Math.min(3, node.rows.length * 0.4);
      const rows = node.rows.map((row) => row.map((cell) => ({ text: runsText(cell) })));
      slide.addTable(rows, { ...box, h, fontFace: theme.bodyFont, fontSize: 12, color: theme.text, border: { type: "solid", pt: 1, color: theme.muted } });
      return h + 0.2;
    }
    default:
      return 0;
  }
}

const dashOf = (style: string | undefined) => (style === "dashed" ? "dash" : style === "dotted" ? "sysDot" : "solid");
const lineWidth = (w: number) => (Number.isFinite(w) && w > 0 ? Math.round(w * 9.6 * 0.75 * 100) / 100 : 0);
const inchBox = (s: OverlayShape) => ({ x: (s.x / 100) * SLIDE_W, y: (s.y / 100) * SLIDE_H, w: (s.width / 100) * SLIDE_W, h: (s.height / 100) * SLIDE_H });

function addOverlayShape(slide: PptxGenJS.Slide, s: OverlayShape): void {
  const box = { ...inchBox(s), ...(s.rotation && { rotate: s.rotation }) };
  if (s.type === "image") {
    if (s.imageData && DATA_URL.test(s.imageData)) slide.addImage({ data: s.imageData, ...box });
    return;
  }
  const width = lineWidth(s.strokeWidth);
  const options = {
    ...box,
    shape: (SHAPE_NAMES[s.type] ?? "rect") as PptxGenJS.SHAPE_NAME,
    fill: { color: s.fillColor },
    ...(width > 0 && { line: { color: s.strokeColor, width, dashType: dashOf(s.strokeStyle) } as PptxGenJS.ShapeLineProps }),
  };
  if (s.text) {
    const font = s.fontFamily && s.fontFamily !== "default" ? OVERLAY_FONTS[s.fontFamily] ?? "Segoe UI" : "Segoe UI";
    slide.addText(s.text, { ...options, fontFace: font, fontSize: 14, color: s.textColor || "111111", align: "center", valign: "middle", wrap: true });
  } else slide.addShape(options.shape, options);
}

/** A point of the 100 × 56.25 drawing surface, in inches of the slide. */
const inches = (p: { x: number; y: number }) => ({ x: (p.x / SURFACE_W) * SLIDE_W, y: (p.y / SURFACE_H) * SLIDE_H });

function addConnector(slide: PptxGenJS.Slide, c: OverlayConnector, shapes: readonly OverlayShape[]): void {
  const route = connectorRoute(c, shapes);
  if (!route) return;
  const points = route.points.map(inches);
  const width = lineWidth(c.strokeWidth);
  for (let i = 0; i + 1 < points.length; i++) {
    const p = points[i], q = points[i + 1];
    slide.addShape("line" as PptxGenJS.SHAPE_NAME, {
      x: Math.min(p.x, q.x), y: Math.min(p.y, q.y), w: Math.abs(q.x - p.x) || 0.01, h: Math.abs(q.y - p.y) || 0.01,
      ...(q.x < p.x && { flipH: true }), ...(q.y < p.y && { flipV: true }),
      line: {
        color: c.strokeColor, width, dashType: dashOf(c.strokeStyle),
        ...(i === 0 && c.style === "doubleArrow" && { beginArrowType: "triangle" as const }),
        ...(i + 2 === points.length && (c.style === "arrow" || c.style === "doubleArrow") && { endArrowType: "triangle" as const }),
      },
    });
  }
  const label = inches(route.labelAt);
  if (c.label) slide.addText(c.label, { x: label.x - 0.5, y: label.y - 0.15, w: 1, h: 0.3, fontSize: 10, color: "111827", align: "center" });
}

export async function renderSlidesToPptx(
  sections: readonly DocumentSection[],
  theme: DocumentSlideTheme,
  title: string,
  overlay: DocumentOverlay,
): Promise<Blob> {
  const PptxGen = await loadPptxGenJs();
  const pres = new PptxGen();
  pres.layout = "LAYOUT_WIDE";
  pres.title = title;
  pres.author = "VARELIX Deckaro";
  const master = decorationsInForce(overlay);
  const position = theme.titlePosition;
  sections.forEach((section, n) => {
    const slide = pres.addSlide();
    slide.background = { color: theme.background };
    for (const s of master) addOverlayShape(slide, s);
    const heading = runsText(section.title) || `Slide ${n + 1}`;
    slide.addText(heading, {
      x: 0.5, y: TITLE_Y[position], w: 12.3, h: 1, fontFace: theme.titleFont, fontSize: theme.titleSize, bold: true,
      color: theme.accent, align: position === "center" ? "center" : "left",
    });
    let y: number = CONTENT_Y[position];
    for (const node of section.content) {
      if (y >= CONTENT_END) break;
      y += addBlock(slide, node, y, theme);
    }
    const own = overlay.slides[n] ?? { shapes: [], connectors: [] };
    for (const s of own.shapes) addOverlayShape(slide, s);
    for (const c of own.connectors) addConnector(slide, c, own.shapes);
  });
  return new Blob([(await writePptx(pres)) as Uint8Array<ArrayBuffer>], { type: PPTX_TYPE });
}
