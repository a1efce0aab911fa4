// Building blocks of the deck templates: styled text boxes, decoration, footer, instruction
// boxes, drawings, charts and tables, all placed on the 1280 x 720 slide.
import { newId } from "../model/ids";
import { newDeck, newSlide } from "../model/layouts";
import { fontByKey } from "../model/themes";
import type { ChartKind, RichTextDoc, Stroke, DeckDocument, DeckLayer, DeckTheme, ShapeKind, Slide, SlideElement, VAlign } from "../model/types";

export const TEMPLATE_LAYERS: readonly DeckLayer[] = [
  { id: "decor", name: "Décor", visible: true, locked: true, shared: false, print: true },
  { id: "contenu", name: "Contenu", visible: true, locked: false, shared: false, print: true },
  { id: "pied", name: "Pied de page", visible: true, locked: false, shared: true, print: true },
  { id: "consignes", name: "Consignes (non imprimées)", visible: true, locked: false, shared: false, print: false },
];

export interface TextOptions {
  readonly size: number;
  readonly color: string;
  readonly display?: boolean;
  readonly bold?: boolean;
  readonly italic?: boolean;
  readonly align?: "left" | "center" | "right";
  readonly vAlign?: VAlign;
  readonly layer?: string;
}

/** Makes the element helpers of one template, for its theme. */
export function kit(theme: DeckTheme, ownFonts: boolean) {
  const family = (display: boolean) => fontByKey(display ? theme.fonts.heading : theme.fonts.body)?.value;
  const doc = (content: string, o: TextOptions): RichTextDoc => ({
    type: "doc",
    content: content.split("\n").map((line) => ({
      type: "paragraph",
      ...(o.align && o.align !== "left" && { attrs: { textAlign: o.align } }),
      content: [{
        type: "text", text: line || " ",
        marks: [
          ...(o.bold ? [{ type: "bold" }] : []),
          ...(o.italic ? [{ type: "italic" }] : []),
          { type: "textStyle", attrs: { color: o.color, fontSize: `${o.size}pt`, ...(ownFonts && { fontFamily: family(o.display === true) }) } },
        ],
      }],
    })),
  });
  const text = (x: number, y: number, w: number, h: number, content: string, o: TextOptions): SlideElement => ({
    id: newId("e"), layerId: o.layer ?? "contenu", kind: "text", x, y, w, h, vAlign: o.vAlign ?? "middle", doc: doc(content, o),
  });
  const shape = (kind: ShapeKind, x: number, y: number, w: number, h: number, fill: string | null, layer = "decor", label?: TextOptions & { text: string }): SlideElement => ({
    id: newId("e"), layerId: layer, kind: "shape", shape: kind, x, y, w, h, fill, stroke: null, ...(label && { doc: doc(label.text, label) }),
  });
  const frame = (x: number, y: number, w: number, h: number, stroke: Stroke): SlideElement => ({ id: newId("e"), layerId: "decor", kind: "shape", shape: "rect", x, y, w, h, fill: null, stroke });
  const tip = (x: number, y: number, w: number, say: string): SlideElement => ({
    id: newId("e"), layerId: "consignes", kind: "shape", shape: "roundRect", x, y, w, h: 30, fill: "#fff1a8", stroke: { color: "#b38600", width: 1, dash: "dashed" }, vAlign: "middle",
    doc: { type: "doc", content: [{ type: "paragraph", attrs: { textAlign: "center" }, content: [{ type: "text", text: say, marks: [{ type: "bold" }, { type: "textStyle", attrs: { color: theme.colors.text, fontSize: "11pt" } }] }] }] },
  });
  const chart = (chartKind: ChartKind, x: number, y: number, w: number, h: number, cells: string[][]): SlideElement => ({ id: newId("e"), layerId: "contenu", kind: "chart", chart: chartKind, x, y, w, h, cells, legend: true, sizePt: 12 });
  const table = (x: number, y: number, w: number, h: number, cells: string[][], colWidths: number[]): SlideElement => ({ id: newId("e"), layerId: "contenu", kind: "table", x, y, w, h, cells, header: true, banded: true, sizePt: 14, colWidths });
  const picture = (x: number, y: number, w: number, h: number, svg: string, alt: string): SlideElement => ({ id: newId("e"), layerId: "contenu", kind: "image", x, y, w, h, src: svgDataUrl(svg), fit: "cover", alt });
  const slide = (background: string, notes: string, elements: SlideElement[], hideFooter = false): Slide => ({
    ...newSlide("blank"), background, notes, elements, ...(hideFooter && { hiddenLayers: ["pied"] }),
  });
  return { doc, text, shape, frame, tip, chart, table, picture, slide };
}

/** An SVG drawing as a data URL, its runs of white space collapsed. */
export function svgDataUrl(svg: string): string {
  const compact = svg.replace(/\s+/g, " ").trim();
  const bytes = new TextEncoder().encode(compact);
  let binary = "";
  bytes.forEach((b) => (binary += String.fromCharCode(b)));
  return `data:image/svg+xml;base64,${btoa(binary)}`;
}

/** The footer along the bottom edge: a badge with the brand, a rule and a caption. */
export function footer(theme: DeckTheme, brand: string, caption: string): SlideElement[] {
  const k = kit(theme, true);
  return [
    k.shape("roundRect", 40, 678, 120, 26, theme.colors.accent, "pied", { text: brand, size: 10, color: "#ffffff", bold: true, align: "center" }),
    k.shape("rect", 176, 690, 940, 1, theme.colors.muted, "pied"),
    k.text(1120, 676, 130, 30, caption, { size: 10, color: theme.colors.muted, align: "right", layer: "pied" }),
  ];
}

export function templateDeck(theme: DeckTheme, slides: Slide[], layered: boolean, shared: SlideElement[] = []): DeckDocument {
  const base = newDeck(theme);
  return { ...base, ...(layered && { layers: TEMPLATE_LAYERS }), shared, slides };
}

export const illustration = (a: string, b: string, c: string) => `
  <svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 400 400">
    <rect width="400" height="400" fill="${c}"/>
    <circle cx="290" cy="120" r="70" fill="${a}"/>
    <path d="M0 300 C 100 220, 200 360, 400 260 L400 400 L0 400 Z" fill="${b}"/>
    <path d="M0 340 C 120 300, 260 400, 400 330 L400 400 L0 400 Z" fill="${a}" opacity="0.6"/>
  </svg>`;

export const portrait = (skin: string, hair: string, shirt: string) => `
  <svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200">
    <rect width="200" height="200" fill="#ece8df"/>
    <path d="M30 200 C 40 140, 160 140, 170 200 Z" fill="${shirt}"/>
    <circle cx="100" cy="88" r="42" fill="${skin}"/>
    <path d="M58 80 C 60 40, 140 40, 142 80 C 120 60, 80 60, 58 80 Z" fill="${hair}"/>
  </svg>`;
