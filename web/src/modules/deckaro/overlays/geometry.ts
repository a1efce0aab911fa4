// Where an overlay's parts go on the 100 × 56.25 surface: shape outlines, anchors,
// connector routes, wrapped shape text, contrast colours and dash patterns. Pure, shared
// by the screen and the exported SVG text so both draw the same thing.
import type { Anchor, OverlayConnector, OverlayShape, OverlayShapeKind, StrokeStyle } from "./model";

export interface Box {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}
export interface Point {
  readonly x: number;
  readonly y: number;
}

const V = 0.5625;

export const shapeBox = (s: OverlayShape): Box => ({ x: s.x, y: s.y * V, w: s.width, h: s.height * V });

const n = (v: number) => String(Math.round(v * 1000) / 1000);
const poly = (points: readonly (readonly [number, number])[]) => `M${points.map(([x, y]) => `${n(x)} ${n(y)}`).join(" L")} Z`;
const around = (cx: number, cy: number, count: number, radius: (k: number) => number, step: number) =>
  Array.from({ length: count }, (_, k) => {
    const a = ((k * step - 90) * Math.PI) / 180;
    return [cx + radius(k) * Math.cos(a), cy + radius(k) * Math.sin(a)] as const;
  });

/** The outline of a kind in its box, as SVG path data; the image kind has the box. */
export function overlayShapePath(kind: OverlayShapeKind, { x, y, w, h }: Box): string {
  const cx = x + w / 2;
  const cy = y + h / 2;
  switch (kind) {
    case "ellipse":
      return `M${n(x)} ${n(cy)} A${n(w / 2)} ${n(h / 2)} 0 1 0 ${n(x + w)} ${n(cy)} A${n(w / 2)} ${n(h / 2)} 0 1 0 ${n(x)} ${n(cy)} Z`;
    case "triangle":
      return poly([[cx, y], [x, y + h], [x + w, y + h]]);
    case "arrow": {
      const b = y + 0.3 * h;
      return poly([[x, b], [x + 0.7 * w, b], [x + 0.7 * w, y], [x + w, cy], [x + 0.7 * w, y + h], [x + 0.7 * w, b + 0.4 * h], [x, b + 0.4 * h]]);
    }
    case "star": {
      const r = Math.min(w, h) / 2;
      return poly(around(cx, cy, 10, (k) => (k % 2 === 0 ? r : 0.4 * r), 36));
    }
    case "callout": {
      const r = 0.08 * Math.min(w, h);
      const box = `M${n(x + r)} ${n(y)} H${n(x + w - r)} A${n(r)} ${n(r)} 0 0 1 ${n(x + w)} ${n(y + r)} V${n(y + h - r)} A${n(r)} ${n(r)} 0 0 1 ${n(x + w - r)} ${n(y + h)} H${n(x + r)} A${n(r)} ${n(r)} 0 0 1 ${n(x)} ${n(y + h - r)} V${n(y + r)} A${n(r)} ${n(r)} 0 0 1 ${n(x + r)} ${n(y)} Z`;
      return `${box} ${poly([[x + 0.15 * w, y + h], [x + 0.25 * w, y + h], [x + 0.05 * w, y + 1.15 * h]])}`;
    }
    case "diamond":
      return poly([[cx, y], [x + w, cy], [cx, y + h], [x, cy]]);
    case "pentagon":
      return poly(around(cx, cy, 5, () => Math.min(w, h) / 2, 72));
    case "hexagon":
      return poly([[cx - w / 4, y], [cx + w / 4, y], [x + w, cy], [cx + w / 4, y + h], [cx - w / 4, y + h], [x, cy]]);
    case "octagon": {
      const s = 0.1465 * w;
      const t = 0.1465 * h;
      return poly([[x + s, y], [x + w - s, y], [x + w, y + t], [x + w, y + h - t], [x + w - s, y + h], [x + s, y + h], [x, y + h - t], [x, y + t]]);
    }
    case "parallelogram":
      return poly([[x + 0.18 * w, y], [x + w, y], [x + 0.82 * w, y + h], [x, y + h]]);
    case "trapezoid":
      return poly([[x + 0.18 * w, y], [x + 0.82 * w, y], [x + w, y + h], [x, y + h]]);
    case "cross": {
      const a = w / 3;
      const b = h / 3;
      return poly([[x + a, y], [x + 2 * a, y], [x + 2 * a, y + b], [x + w, y + b], [x + w, y + 2 * b], [x + 2 * a, y + 2 * b], [x + 2 * a, y + h], [x + a, y + h], [x + a, y + 2 * b], [x, y + 2 * b], [x, y + b], [x + a, y + b]]);
    }
    case "lightning":
      return poly([[x + 0.55 * w, y], [x, y + 0.55 * h], [x + 0.4 * w, y + 0.55 * h], [x + 0.2 * w, y + h], [x + w, y + 0.4 * h], [x + 0.55 * w, y + 0.4 * h], [x + w, y]]);
    case "chevron":
      return poly([[x, y], [x + 0.85 * w, y], [x + w, cy], [x + 0.85 * w, y + h], [x, y + h], [x + 0.15 * w, cy]]);
    case "halfCircle":
      return `M${n(x)} ${n(y + h)} A${n(w / 2)} ${n(h)} 0 0 1 ${n(x + w)} ${n(y + h)} Z`;
    case "cloud": {
      const p = (fx: number, fy: number) => `${n(x + fx * w)} ${n(y + fy * h)}`;
      const arc = (r: number, fx: number, fy: number) => `A${n(r * h)} ${n(r * h)} 0 0 1 ${p(fx, fy)}`;
      return `M${p(0.15, 0.95)} ${arc(0.4, 0.15, 0.45)} ${arc(0.35, 0.4, 0.15)} ${arc(0.45, 0.7, 0.15)} ${arc(0.35, 0.92, 0.45)} ${arc(0.4, 0.85, 0.95)} Z`;
    }
    case "cylinder": {
      const r = Math.min(0.12 * h, 0.2 * w);
      const body = `M${n(x)} ${n(y + r)} V${n(y + h - r)} A${n(w / 2)} ${n(r)} 0 0 0 ${n(x + w)} ${n(y + h - r)} V${n(y + r)} A${n(w / 2)} ${n(r)} 0 0 0 ${n(x)} ${n(y + r)} Z`;
      const top = `M${n(x)} ${n(y + r)} A${n(w / 2)} ${n(r)} 0 1 0 ${n(x + w)} ${n(y + r)} A${n(w / 2)} ${n(r)} 0 1 0 ${n(x)} ${n(y + r)} Z`;
      return `${body} ${top}`;
    }
    default:
      return poly([[x, y], [x + w, y], [x + w, y + h], [x, y + h]]);
  }
}

/** An anchor of a shape, in percent of the slide. */
export function anchorPoint(s: OverlayShape, anchor: Anchor): Point {
  switch (anchor) {
    case "top":
      return { x: s.x + s.width / 2, y: s.y };
    case "right":
      return { x: s.x + s.width, y: s.y + s.height / 2 };
    case "bottom":
      return { x: s.x + s.width / 2, y: s.y + s.height };
    case "left":
      return { x: s.x, y: s.y + s.height / 2 };
    default:
      return { x: s.x + s.width / 2, y: s.y + s.height / 2 };
  }
}

export const ANCHORS: readonly Anchor[] = ["top", "right", "bottom", "left", "center"];

/** The shape's anchor nearest a point in percent; the centre counts 0.75 farther. */
export function nearestAnchor(s: OverlayShape, p: Point): { anchor: Anchor; distance: number } {
  let best = { anchor: "center" as Anchor, distance: Number.POSITIVE_INFINITY };
  for (const anchor of ANCHORS) {
    const distance = percentDistance(anchorPoint(s, anchor), p) + (anchor === "center" ? 0.75 : 0);
    if (distance < best.distance) best = { anchor, distance };
  }
  return best;
}

/** Distance in percent, the vertical difference counted at the slide's aspect. */
export const percentDistance = (a: Point, b: Point) => Math.hypot(a.x - b.x, (a.y - b.y) * V);

export interface ConnectorRoute {
  /** Points on the surface. */
  readonly points: readonly Point[];
  readonly labelAt: Point;
}

const clampOffset = (o: number | undefined) => (typeof o === "number" && Number.isFinite(o) ? Math.min(1, Math.max(0, o)) : 0.5);

/** The connector's route on the surface, or null when one of its shapes is missing. */
export function connectorRoute(c: OverlayConnector, shapes: readonly OverlayShape[]): ConnectorRoute | null {
  const from = shapes.find((s) => s.id === c.from.shapeId);
  const to = shapes.find((s) => s.id === c.to.shapeId);
  if (!from || !to) return null;
  const a = anchorPoint(from, c.from.anchor);
  const b = anchorPoint(to, c.to.anchor);
  const p1 = { x: a.x, y: a.y * V };
  const p2 = { x: b.x, y: b.y * V };
  if (c.routing !== "elbow") return { points: [p1, p2], labelAt: { x: (p1.x + p2.x) / 2, y: (p1.y + p2.y) / 2 } };
  const o = clampOffset(c.elbowOffset);
  const acrossFirst = elbowRunsAcross(c.from.anchor, p1, p2);
  if (acrossFirst) {
    const mx = p1.x + o * (p2.x - p1.x);
    return { points: [p1, { x: mx, y: p1.y }, { x: mx, y: p2.y }, p2], labelAt: { x: mx, y: (p1.y + p2.y) / 2 } };
  }
  const my = p1.y + o * (p2.y - p1.y);
  return { points: [p1, { x: p1.x, y: my }, { x: p2.x, y: my }, p2], labelAt: { x: (p1.x + p2.x) / 2, y: my } };
}

export function elbowRunsAcross(anchor: Anchor, p1: Point, p2: Point): boolean {
  if (anchor === "left" || anchor === "right") return true;
  if (anchor === "top" || anchor === "bottom") return false;
  return Math.abs(p2.x - p1.x) >= Math.abs(p2.y - p1.y);
}

/** Dash pattern of a stroke style at this width, or null for a solid line. */
export function dashPattern(style: StrokeStyle | undefined, strokeWidth: number): string | null {
  const w = Math.max(strokeWidth, 0.05);
  const r = (v: number) => String(Math.round(v * 100) / 100);
  if (style === "dashed") return `${r(4 * w)} ${r(2.5 * w)}`;
  if (style === "dotted") return `0.01 ${r(2.2 * w)}`;
  return null;
}

/** Dark text on a light fill, light text on a dark one. */
export function contrastColor(fill: string): string {
  if (!/^[0-9a-fA-F]{6}$/.test(fill)) return "111111";
  const channel = (i: number) => {
    const c = parseInt(fill.slice(i, i + 2), 16) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  const luminance = 0.2126 * channel(0) + 0.7152 * channel(2) + 0.0722 * channel(4);
  return luminance > 0.5 ? "111111" : "FAFAFA";
}

export interface ShapeText {
  readonly lines: readonly string[];
  readonly fontSize: number;
}

/** The shape's text wrapped by words to its width; a word longer than a line stands alone. */
export function shapeTextLines(text: string, box: Box): ShapeText {
  const fontSize = 0.18 * Math.min(box.w, box.h);
  const raw = Math.floor((0.9 * box.w) / (0.55 * fontSize));
  const limit = Number.isFinite(raw) ? Math.max(1, raw) : 1;
  const lines: string[] = [];
  for (const paragraph of text.split(/\r?\n/)) {
    const words = paragraph.split(/\s+/).filter(Boolean);
    if (words.length === 0) {
      lines.push("");
      continue;
    }
    let line = "";
    for (const word of words) {
      if (line && line.length + 1 + word.length <= limit) line += ` ${word}`;
      else {
        if (line) lines.push(line);
        line = word;
      }
    }
    lines.push(line);
  }
  return { lines, fontSize };
}

const FONT_STACKS: Readonly<Record<string, string>> = {
  default: "'Geist Sans', system-ui, sans-serif",
  atkinson: "'Atkinson Hyperlegible', sans-serif",
  inter: "Inter, sans-serif",
  manrope: "Manrope, sans-serif",
  "dm-sans": "'DM Sans', sans-serif",
  lato: "Lato, sans-serif",
  lora: "Lora, serif",
  merriweather: "Merriweather, serif",
  playfair: "'Playfair Display', serif",
  jetbrains: "'JetBrains Mono', monospace",
  "fira-code": "'Fira Code', monospace",
  "ibm-plex-mono": "'IBM Plex Mono', monospace",
  bebas: "'Bebas Neue', Impact, sans-serif",
  oswald: "Oswald, Impact, sans-serif",
};

export const FONT_KEYS = Object.keys(FONT_STACKS);

/** The name a font key is shown by: the first family of its stack. */
export const fontName = (key: string) => fontStack(key).split(",")[0].replace(/'/g, "").trim();

export const fontStack = (family: string | undefined) =>
  Object.prototype.hasOwnProperty.call(FONT_STACKS, family ?? "") ? FONT_STACKS[family!] : FONT_STACKS.default;

/** A colour kept as six hex digits; anything else becomes this fallback so it cannot leak into markup. */
export const safeHex = (value: unknown, fallback: string) => (typeof value === "string" && /^[0-9a-fA-F]{6}$/.test(value) ? value : fallback);
/** A finite number, or the fallback. */
export const safeNumber = (value: unknown, fallback = 0) => (typeof value === "number" && Number.isFinite(value) ? value : fallback);
