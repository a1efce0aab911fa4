// The drawings a document's slides carry when the document is shown as slides: shapes and
// connectors over each slide, its speaker notes, and one master of decorations under all of
// them. Positions are percentages of the slide; the drawing surface is 100 × 56.25 units.
import type { MasterId } from "../api";

export const SURFACE_W = 100;
export const SURFACE_H = 56.25;
export const MASTER_SLIDE_INDEX = 1_000_000;

export const OVERLAY_SHAPE_KINDS = [
  "rect", "ellipse", "triangle", "arrow", "star", "callout", "textBox", "diamond", "pentagon", "hexagon",
  "octagon", "parallelogram", "trapezoid", "cross", "lightning", "cloud", "cylinder", "halfCircle", "chevron", "image",
] as const;
export type OverlayShapeKind = (typeof OVERLAY_SHAPE_KINDS)[number];
/** The palette: every kind but the half circle, which is drawn but not offered. */
export const PALETTE_KINDS = OVERLAY_SHAPE_KINDS.filter((k) => k !== "halfCircle");

export type StrokeStyle = "solid" | "dashed" | "dotted";
export type Anchor = "top" | "right" | "bottom" | "left" | "center";
export const ANIMATION_EFFECTS = ["none", "fade", "zoom", "slide-left", "slide-right", "slide-up", "rise", "emphasis-pulse"] as const;
export type AnimationEffect = (typeof ANIMATION_EFFECTS)[number];
export type AnimationTrigger = "on-click" | "after-previous" | "with-previous";

export interface ShapeAnimation {
  readonly effect: AnimationEffect;
  readonly trigger: AnimationTrigger;
  readonly duration: number;
  readonly delay: number;
  readonly order: number;
}

export interface OverlayShape {
  readonly id: string;
  readonly type: OverlayShapeKind;
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
  readonly fillColor: string;
  readonly strokeColor: string;
  readonly strokeWidth: number;
  readonly strokeStyle?: StrokeStyle;
  readonly text?: string;
  readonly textColor?: string;
  readonly fontFamily?: string;
  readonly rotation?: number;
  readonly shadow?: boolean;
  readonly locked?: boolean;
  readonly groupId?: string;
  readonly imageData?: string;
  readonly animation?: ShapeAnimation;
}

export interface ConnectorEnd {
  readonly shapeId: string;
  readonly anchor: Anchor;
}

export interface OverlayConnector {
  readonly id: string;
  readonly from: ConnectorEnd;
  readonly to: ConnectorEnd;
  readonly style: "line" | "arrow" | "doubleArrow";
  readonly strokeColor: string;
  readonly strokeWidth: number;
  readonly strokeStyle?: StrokeStyle;
  readonly routing?: "straight" | "elbow";
  readonly elbowOffset?: number;
  readonly label?: string;
}

export interface SlideOverlay {
  readonly shapes: readonly OverlayShape[];
  readonly connectors: readonly OverlayConnector[];
  readonly notes?: string;
}

export interface DocumentOverlay {
  readonly slides: Readonly<Record<number, SlideOverlay>>;
  readonly masterId: MasterId | null;
  readonly masterShapes?: readonly OverlayShape[];
}

export const EMPTY_OVERLAY: SlideOverlay = { shapes: [], connectors: [] };
export const EMPTY_DOCUMENT_OVERLAY: DocumentOverlay = { slides: {}, masterId: null };
export const DEFAULT_STROKE_WIDTH = 0.15625;

/** A random id in the version-4 layout, lower-case hexadecimal. */
export function randomShapeId(): string {
  const b = crypto.getRandomValues(new Uint8Array(16));
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const h = Array.from(b, (x) => x.toString(16).padStart(2, "0")).join("");
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

const DEFAULTS: Readonly<Record<OverlayShapeKind, readonly [number, number, string, string]>> = {
  rect: [24, 14, "DBEAFE", "1D4ED8"],
  ellipse: [22, 14, "FCE7F3", "BE185D"],
  triangle: [18, 16, "FEF3C7", "B45309"],
  arrow: [24, 8, "BFDBFE", "1E40AF"],
  star: [16, 16, "FDE68A", "B45309"],
  callout: [26, 14, "DCFCE7", "047857"],
  textBox: [30, 8, "FFFFFF", "94A3B8"],
  diamond: [18, 18, "FECACA", "B91C1C"],
  pentagon: [18, 18, "DDD6FE", "6D28D9"],
  hexagon: [22, 18, "BBF7D0", "15803D"],
  octagon: [18, 18, "C7D2FE", "4338CA"],
  parallelogram: [24, 12, "FED7AA", "C2410C"],
  trapezoid: [24, 14, "FEF3C7", "B45309"],
  cross: [16, 16, "FBCFE8", "BE185D"],
  lightning: [14, 20, "FEF08A", "CA8A04"],
  cloud: [26, 14, "BFDBFE", "1E40AF"],
  cylinder: [20, 18, "E5E7EB", "4B5563"],
  halfCircle: [22, 11, "FCA5A5", "B91C1C"],
  chevron: [22, 10, "A7F3D0", "047857"],
  image: [40, 30, "FFFFFF", "94A3B8"],
};

/** A new shape of the kind, centred on the slide. */
export function newOverlayShape(type: OverlayShapeKind, id = randomShapeId()): OverlayShape {
  const [width, height, fillColor, strokeColor] = DEFAULTS[type];
  const text = type === "textBox" ? "Texte" : type === "callout" ? "Note" : undefined;
  return {
    id,
    type,
    x: (100 - width) / 2,
    y: (100 - height) / 2,
    width,
    height,
    fillColor,
    strokeColor,
    strokeWidth: type === "textBox" ? 0 : DEFAULT_STROKE_WIDTH,
    ...(text ? { text } : {}),
  };
}

// ---- masters ------------------------------------------------------------------------

/** The masters the store keeps, in the chooser's order. */
export const MASTER_IDS: readonly MasterId[] = ["blank", "titleBar", "footerStrip", "cornerAccent", "frame"];

const bar = (id: string, x: number, y: number, width: number, height: number, fill: string, rotation?: number): OverlayShape => ({
  id,
  type: "rect",
  x,
  y,
  width,
  height,
  fillColor: fill,
  strokeColor: fill,
  strokeWidth: 0,
  ...(rotation ? { rotation } : {}),
});

const MASTER_DECORATIONS: Readonly<Record<MasterId, readonly OverlayShape[]>> = {
  blank: [],
  titleBar: [bar("master-titleBar-bar", 0, 0, 100, 7, "1E3A8A"), bar("master-titleBar-accent", 0, 7, 100, 0.9, "F59E0B")],
  footerStrip: [bar("master-footer-accent", 0, 95.2, 100, 0.8, "38BDF8"), bar("master-footer-strip", 0, 96, 100, 4, "1E293B")],
  cornerAccent: [bar("master-corner-band", 82, 3.2, 26, 4.4, "F59E0B", 45), bar("master-corner-band-inner", 88, 1.4, 22, 1.8, "1E3A8A", 45)],
  frame: [
    bar("master-frame-top", 0, 0, 100, 0.5, "1E3A8A"),
    bar("master-frame-bottom", 0, 99.5, 100, 0.5, "1E3A8A"),
    bar("master-frame-left", 0, 0, 0.28125, 100, "1E3A8A"),
    bar("master-frame-right", 99.71875, 0, 0.28125, 100, "1E3A8A"),
  ],
};

export const masterDecorations = (id: MasterId | null): readonly OverlayShape[] => (id ? MASTER_DECORATIONS[id] : []);

export const isMasterId = (value: unknown): value is MasterId => MASTER_IDS.includes(value as MasterId);

// ---- the document's state -----------------------------------------------------------

export const slideOverlay = (state: DocumentOverlay, index: number): SlideOverlay => state.slides[index] ?? EMPTY_OVERLAY;

export const withSlideOverlay = (state: DocumentOverlay, index: number, overlay: SlideOverlay): DocumentOverlay => ({
  ...state,
  slides: { ...state.slides, [index]: overlay },
});

/** Choosing a master drops any customised one. */
export function withMaster(state: DocumentOverlay, masterId: MasterId | null): DocumentOverlay {
  const { masterShapes: _dropped, ...rest } = state;
  return { ...rest, masterId };
}

export function withMasterShapes(state: DocumentOverlay, shapes: readonly OverlayShape[] | undefined): DocumentOverlay {
  const { masterShapes: _old, ...rest } = state;
  return shapes ? { ...rest, masterShapes: shapes } : rest;
}

export const decorationsInForce = (state: DocumentOverlay): readonly OverlayShape[] => state.masterShapes ?? masterDecorations(state.masterId);
