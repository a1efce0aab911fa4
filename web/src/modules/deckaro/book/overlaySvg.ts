// A slide's overlay drawn as SVG text for the standalone HTML export: the master's
// decorations first, then the slide's shapes and connectors, on a 100 × 56.25 surface.
// Every value was checked by overlayRead; text is escaped again as it is written.
import { escapeHtml } from "./markup";
import type { Anchor, OverlayConnectorView, OverlayShapeView, SlideOverlayView } from "./overlayRead";

const RATIO = 0.5625;
const n = (v: number) => String(Math.round(v * 1000) / 1000);

/** Outline points of the polygon kinds, in a unit box. */
const POLYGONS: Readonly<Record<string, readonly (readonly [number, number])[]>> = {
  triangle: [[0.5, 0], [1, 1], [0, 1]],
  diamond: [[0.5, 0], [1, 0.5], [0.5, 1], [0, 0.5]],
  pentagon: [[0.5, 0], [1, 0.38], [0.81, 1], [0.19, 1], [0, 0.38]],
  hexagon: [[0.25, 0], [0.75, 0], [1, 0.5], [0.75, 1], [0.25, 1], [0, 0.5]],
  octagon: [[0.29, 0], [0.71, 0], [1, 0.29], [1, 0.71], [0.71, 1], [0.29, 1], [0, 0.71], [0, 0.29]],
  parallelogram: [[0.2, 0], [1, 0], [0.8, 1], [0, 1]],
  trapezoid: [[0.2, 0], [0.8, 0], [1, 1], [0, 1]],
  cross: [[0.35, 0], [0.65, 0], [0.65, 0.35], [1, 0.35], [1, 0.65], [0.65, 0.65], [0.65, 1], [0.35, 1], [0.35, 0.65], [0, 0.65], [0, 0.35], [0.35, 0.35]],
  arrow: [[0, 0.3], [0.65, 0.3], [0.65, 0], [1, 0.5], [0.65, 1], [0.65, 0.7], [0, 0.7]],
  chevron: [[0, 0], [0.75, 0], [1, 0.5], [0.75, 1], [0, 1], [0.25, 0.5]],
  lightning: [[0.55, 0], [0.15, 0.55], [0.45, 0.55], [0.3, 1], [0.85, 0.4], [0.55, 0.4], [0.75, 0]],
  star: [[0.5, 0], [0.61, 0.35], [0.98, 0.35], [0.68, 0.57], [0.79, 0.91], [0.5, 0.7], [0.21, 0.91], [0.32, 0.57], [0.02, 0.35], [0.39, 0.35]],
  callout: [[0, 0], [1, 0], [1, 0.75], [0.4, 0.75], [0.2, 1], [0.25, 0.75], [0, 0.75]],
};

interface Box {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}

const boxOf = (s: OverlayShapeView): Box => ({ x: s.x, y: s.y * RATIO, w: s.width, h: s.height * RATIO });

function contrast(fill: string): string {
  const [r, g, b] = [0, 2, 4].map((i) => parseInt(fill.slice(i, i + 2), 16));
  return 0.299 * r + 0.587 * g + 0.114 * b > 150 ? "111827" : "FFFFFF";
}

const dash = (style: string, width: number) => (style === "dashed" ? ` stroke-dasharray="${n(width * 4)} ${n(width * 3)}"` : style === "dotted" ? ` stroke-dasharray="${n(width)} ${n(width * 2)}"` : "");

function outline(s: OverlayShapeView, b: Box, paint: string): string {
  const polygon = POLYGONS[s.type];
  if (polygon) return `<polygon points="${polygon.map(([px, py]) => `${n(b.x + px * b.w)},${n(b.y + py * b.h)}`).join(" ")}"${paint}/>`;
  switch (s.type) {
    case "ellipse":
    case "cloud":
      return `<ellipse cx="${n(b.x + b.w / 2)}" cy="${n(b.y + b.h / 2)}" rx="${n(b.w / 2)}" ry="${n(b.h / 2)}"${paint}/>`;
    case "halfCircle":
      return `<path d="M${n(b.x)},${n(b.y + b.h)} A${n(b.w / 2)},${n(b.h)} 0 0 1 ${n(b.x + b.w)},${n(b.y + b.h)} Z"${paint}/>`;
    case "cylinder":
      return `<path d="M${n(b.x)},${n(b.y + b.h * 0.15)} A${n(b.w / 2)},${n(b.h * 0.15)} 0 0 1 ${n(b.x + b.w)},${n(b.y + b.h * 0.15)} V${n(b.y + b.h * 0.85)} A${n(b.w / 2)},${n(b.h * 0.15)} 0 0 1 ${n(b.x)},${n(b.y + b.h * 0.85)} Z"${paint}/>`;
    default:
      return `<rect x="${n(b.x)}" y="${n(b.y)}" width="${n(b.w)}" height="${n(b.h)}"${paint}/>`;
  }
}

function shapeSvg(s: OverlayShapeView): string {
  const b = boxOf(s);
  const stroke = s.strokeWidth > 0 ? ` stroke="#${s.strokeColor}" stroke-width="${n(s.strokeWidth)}"${dash(s.strokeStyle, s.strokeWidth)}` : "";
  const parts: string[] = [];
  if (s.type === "image" && s.imageData) parts.push(`<image href="${escapeHtml(s.imageData)}" x="${n(b.x)}" y="${n(b.y)}" width="${n(b.w)}" height="${n(b.h)}" preserveAspectRatio="xMidYMid meet"/>`);
  else parts.push(outline(s, b, ` fill="#${s.fillColor}"${stroke}`));
  if (s.text !== "") {
    const lines = s.text.split("\n");
    const size = 2.2;
    const top = b.y + b.h / 2 - ((lines.length - 1) * size * 1.2) / 2;
    const tspans = lines.map((line, i) => `<tspan x="${n(b.x + b.w / 2)}" y="${n(top + i * size * 1.2)}">${escapeHtml(line)}</tspan>`).join("");
    parts.push(`<text font-size="${size}" text-anchor="middle" dominant-baseline="middle" fill="#${s.textColor ?? contrast(s.fillColor)}">${tspans}</text>`);
  }
  const rotate = s.rotation !== 0 ? ` transform="rotate(${n(s.rotation)} ${n(b.x + b.w / 2)} ${n(b.y + b.h / 2)})"` : "";
  return `<g${rotate}>${parts.join("")}</g>`;
}

function anchorPoint(b: Box, anchor: Anchor): [number, number] {
  switch (anchor) {
    case "top":
      return [b.x + b.w / 2, b.y];
    case "right":
      return [b.x + b.w, b.y + b.h / 2];
    case "bottom":
      return [b.x + b.w / 2, b.y + b.h];
    case "left":
      return [b.x, b.y + b.h / 2];
    case "center":
      return [b.x + b.w / 2, b.y + b.h / 2];
  }
}

function connectorSvg(c: OverlayConnectorView, shapes: readonly OverlayShapeView[]): string {
  const from = shapes.find((s) => s.id === c.from.shapeId), to = shapes.find((s) => s.id === c.to.shapeId);
  if (!from || !to) return "";
  const [x1, y1] = anchorPoint(boxOf(from), c.from.anchor);
  const [x2, y2] = anchorPoint(boxOf(to), c.to.anchor);
  const heads = (c.style !== "line" ? ` marker-end="url(#head-${c.strokeColor})"` : "") + (c.style === "doubleArrow" ? ` marker-start="url(#head-${c.strokeColor})"` : "");
  const line = `<line x1="${n(x1)}" y1="${n(y1)}" x2="${n(x2)}" y2="${n(y2)}" stroke="#${c.strokeColor}" stroke-width="${n(c.strokeWidth)}"${dash(c.strokeStyle, c.strokeWidth)}${heads}/>`;
  const label = c.label !== "" ? `<text x="${n((x1 + x2) / 2)}" y="${n((y1 + y2) / 2)}" font-size="2" text-anchor="middle" fill="#${c.strokeColor}">${escapeHtml(c.label)}</text>` : "";
  return line + label;
}

/** Nothing when there is nothing to draw. */
export function overlaySvg(overlay: SlideOverlayView, master: readonly OverlayShapeView[]): string {
  if (overlay.shapes.length === 0 && overlay.connectors.length === 0 && master.length === 0) return "";
  const colours = [...new Set(overlay.connectors.map((c) => c.strokeColor))];
  const markers = colours.map((c) => `<marker id="head-${c}" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="4" markerHeight="4" orient="auto-start-reverse"><path d="M0,0 L10,5 L0,10 Z" fill="#${c}"/></marker>`).join("");
  const body = [...master.map(shapeSvg), ...overlay.shapes.map(shapeSvg), ...overlay.connectors.map((c) => connectorSvg(c, overlay.shapes))].join("");
  return `<svg class="overlay" viewBox="0 0 100 56.25" preserveAspectRatio="none" aria-hidden="true">${markers ? `<defs>${markers}</defs>` : ""}${body}</svg>`;
}
