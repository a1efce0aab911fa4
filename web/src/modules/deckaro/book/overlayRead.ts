// The slide overlays of a document, as the book's exports read them: every value that comes
// from stored overlay JSON is checked here (colours, numbers, kinds, images) before any
// export writes it, and what does not pass falls back to a default.
export interface OverlayShapeView {
  readonly id: string;
  readonly type: string;
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
  readonly fillColor: string;
  readonly strokeColor: string;
  readonly strokeWidth: number;
  readonly strokeStyle: "solid" | "dashed" | "dotted";
  readonly text: string;
  readonly textColor: string | null;
  readonly rotation: number;
  readonly imageData: string | null;
}

export interface OverlayConnectorView {
  readonly from: { readonly shapeId: string; readonly anchor: Anchor };
  readonly to: { readonly shapeId: string; readonly anchor: Anchor };
  readonly style: "line" | "arrow" | "doubleArrow";
  readonly strokeColor: string;
  readonly strokeWidth: number;
  readonly strokeStyle: "solid" | "dashed" | "dotted";
  readonly label: string;
}

export type Anchor = "top" | "right" | "bottom" | "left" | "center";

export interface SlideOverlayView {
  readonly shapes: readonly OverlayShapeView[];
  readonly connectors: readonly OverlayConnectorView[];
  readonly notes: string;
}

/** What the exports draw over the slides: each slide's overlay by index and the master's decorations. */
export interface DocumentOverlays {
  readonly slides: Readonly<Record<number, unknown>>;
  readonly masterShapes: readonly unknown[];
}

export const NO_OVERLAYS: DocumentOverlays = { slides: {}, masterShapes: [] };

type Obj = Record<string, unknown>;
const isObj = (v: unknown): v is Obj => typeof v === "object" && v !== null && !Array.isArray(v);
const HEX6 = /^[0-9A-Fa-f]{6}$/;
const IMAGE_DATA_URL = /^data:image\/(png|jpeg|gif|webp|svg\+xml);base64,[A-Za-z0-9+/=]+$/;
const ANCHORS: readonly Anchor[] = ["top", "right", "bottom", "left", "center"];
const STROKE_STYLES = ["solid", "dashed", "dotted"] as const;

const colour = (v: unknown, fallback: string) => (typeof v === "string" && HEX6.test(v) ? v.toUpperCase() : fallback);
const finite = (v: unknown, fallback: number, min = -1000, max = 1000) => (typeof v === "number" && Number.isFinite(v) ? Math.min(max, Math.max(min, v)) : fallback);
const text = (v: unknown) => (typeof v === "string" ? v.slice(0, 5000) : "");
const oneOf = <T extends string>(v: unknown, allowed: readonly T[], fallback: T): T => (allowed.includes(v as T) ? (v as T) : fallback);

function readShape(v: unknown): OverlayShapeView | null {
  if (!isObj(v) || typeof v.type !== "string") return null;
  const imageData = typeof v.imageData === "string" && IMAGE_DATA_URL.test(v.imageData) ? v.imageData : null;
  return {
    id: text(v.id),
    type: v.type,
    x: finite(v.x, 0),
    y: finite(v.y, 0),
    width: finite(v.width, 10, 0),
    height: finite(v.height, 10, 0),
    fillColor: colour(v.fillColor, "FFFFFF"),
    strokeColor: colour(v.strokeColor, "000000"),
    strokeWidth: finite(v.strokeWidth, 0, 0, 10),
    strokeStyle: oneOf(v.strokeStyle, STROKE_STYLES, "solid"),
    text: text(v.text),
    textColor: typeof v.textColor === "string" && HEX6.test(v.textColor) ? v.textColor.toUpperCase() : null,
    rotation: finite(v.rotation, 0, -3600, 3600),
    imageData,
  };
}

function readEnd(v: unknown): OverlayConnectorView["from"] | null {
  if (!isObj(v) || typeof v.shapeId !== "string") return null;
  return { shapeId: v.shapeId, anchor: oneOf(v.anchor, ANCHORS, "center") };
}

function readConnector(v: unknown): OverlayConnectorView | null {
  if (!isObj(v)) return null;
  const from = readEnd(v.from), to = readEnd(v.to);
  if (!from || !to) return null;
  return {
    from,
    to,
    style: oneOf(v.style, ["line", "arrow", "doubleArrow"] as const, "arrow"),
    strokeColor: colour(v.strokeColor, "000000"),
    strokeWidth: finite(v.strokeWidth, 0.15625, 0, 10),
    strokeStyle: oneOf(v.strokeStyle, STROKE_STYLES, "solid"),
    label: text(v.label),
  };
}

const list = <T>(v: unknown, read: (item: unknown) => T | null): T[] => (Array.isArray(v) ? v.map(read).filter((x): x is T => x !== null) : []);

export function readSlideOverlay(v: unknown): SlideOverlayView {
  if (!isObj(v)) return { shapes: [], connectors: [], notes: "" };
  return { shapes: list(v.shapes, readShape), connectors: list(v.connectors, readConnector), notes: text(v.notes) };
}

export const readMasterShapes = (v: readonly unknown[]) => list(v, readShape);
