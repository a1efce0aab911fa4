// The one reading of stored overlay JSON. The store keeps any JSON text, so every value is
// checked here before the editor, the screen or an export sees it: kinds and styles from
// their lists, colours as six hex digits, numbers finite and bounded, images as data URLs.
// A value that does not pass falls back to a default; the shape or connector is kept.
import { FONT_KEYS } from "./geometry";
import {
  ANIMATION_EFFECTS, DEFAULT_STROKE_WIDTH, OVERLAY_SHAPE_KINDS,
  type Anchor, type AnimationTrigger, type ConnectorEnd, type OverlayConnector, type OverlayShape, type ShapeAnimation, type SlideOverlay, type StrokeStyle,
} from "./model";

type Obj = Record<string, unknown>;
const isObj = (v: unknown): v is Obj => typeof v === "object" && v !== null && !Array.isArray(v);

const HEX6 = /^[0-9A-Fa-f]{6}$/;
const IMAGE_DATA_URL = /^data:image\/(png|jpeg|gif|webp|svg\+xml);base64,[A-Za-z0-9+/=]+$/;
const ANCHORS: readonly Anchor[] = ["top", "right", "bottom", "left", "center"];
const STROKE_STYLES: readonly StrokeStyle[] = ["solid", "dashed", "dotted"];
const TRIGGERS: readonly AnimationTrigger[] = ["on-click", "after-previous", "with-previous"];
const MAX_TEXT = 100_000;

const colour = (v: unknown, fallback: string) => (typeof v === "string" && HEX6.test(v) ? v.toUpperCase() : fallback);
const finite = (v: unknown, fallback: number, min = -1000, max = 1000) => (typeof v === "number" && Number.isFinite(v) ? Math.min(max, Math.max(min, v)) : fallback);
const oneOf = <T extends string>(v: unknown, allowed: readonly T[], fallback: T): T => (allowed.includes(v as T) ? (v as T) : fallback);
const string = (v: unknown) => (typeof v === "string" ? v.slice(0, MAX_TEXT) : undefined);
/** Optional fields stay absent rather than becoming undefined keys in the stored JSON. */
const optional = <K extends string, V>(key: K, value: V | undefined): Partial<Record<K, V>> => (value === undefined ? {} : ({ [key]: value } as Record<K, V>));

function readAnimation(v: unknown): ShapeAnimation | undefined {
  if (!isObj(v)) return undefined;
  return {
    effect: oneOf(v.effect, ANIMATION_EFFECTS, "none"),
    trigger: oneOf(v.trigger, TRIGGERS, "on-click"),
    duration: finite(v.duration, 0.4, 0.2, 2),
    delay: finite(v.delay, 0, 0, 5),
    order: Math.round(finite(v.order, 0, 0, 10_000)),
  };
}

function readShape(v: unknown): OverlayShape | null {
  if (!isObj(v)) return null;
  const imageData = typeof v.imageData === "string" && IMAGE_DATA_URL.test(v.imageData) ? v.imageData : undefined;
  return {
    id: string(v.id) ?? "",
    type: oneOf(v.type, OVERLAY_SHAPE_KINDS, "rect"),
    x: finite(v.x, 0),
    y: finite(v.y, 0),
    width: finite(v.width, 10, 0),
    height: finite(v.height, 10, 0),
    fillColor: colour(v.fillColor, "FFFFFF"),
    strokeColor: colour(v.strokeColor, "000000"),
    strokeWidth: finite(v.strokeWidth, 0, 0, 10),
    ...optional("strokeStyle", STROKE_STYLES.includes(v.strokeStyle as StrokeStyle) ? (v.strokeStyle as StrokeStyle) : undefined),
    ...optional("text", string(v.text)),
    ...optional("textColor", typeof v.textColor === "string" && HEX6.test(v.textColor) ? v.textColor.toUpperCase() : undefined),
    ...optional("fontFamily", FONT_KEYS.includes(v.fontFamily as string) ? (v.fontFamily as string) : undefined),
    ...optional("rotation", typeof v.rotation === "number" ? finite(v.rotation, 0, -3600, 3600) : undefined),
    ...optional("shadow", typeof v.shadow === "boolean" ? v.shadow : undefined),
    ...optional("locked", typeof v.locked === "boolean" ? v.locked : undefined),
    ...optional("groupId", string(v.groupId)),
    ...optional("imageData", imageData),
    ...optional("animation", readAnimation(v.animation)),
  };
}

function readEnd(v: unknown): ConnectorEnd | null {
  if (!isObj(v) || typeof v.shapeId !== "string") return null;
  return { shapeId: v.shapeId, anchor: oneOf(v.anchor, ANCHORS, "center") };
}

function readConnector(v: unknown, index: number): OverlayConnector | null {
  if (!isObj(v)) return null;
  const from = readEnd(v.from), to = readEnd(v.to);
  if (!from || !to) return null;
  return {
    id: string(v.id) ?? `conn-${index}`,
    from,
    to,
    style: oneOf(v.style, ["line", "arrow", "doubleArrow"] as const, "arrow"),
    strokeColor: colour(v.strokeColor, "3B82F6"),
    strokeWidth: finite(v.strokeWidth, DEFAULT_STROKE_WIDTH, 0, 10),
    ...optional("strokeStyle", STROKE_STYLES.includes(v.strokeStyle as StrokeStyle) ? (v.strokeStyle as StrokeStyle) : undefined),
    ...optional("routing", v.routing === "elbow" || v.routing === "straight" ? (v.routing as "elbow" | "straight") : undefined),
    ...optional("elbowOffset", typeof v.elbowOffset === "number" && Number.isFinite(v.elbowOffset) ? Math.min(1, Math.max(0, v.elbowOffset)) : undefined),
    ...optional("label", string(v.label)),
  };
}

const list = <T>(v: readonly unknown[], read: (item: unknown, index: number) => T | null): T[] => v.map(read).filter((x): x is T => x !== null);

/** Stored overlay shapes (a customised master), checked. */
export const readShapes = (v: unknown): OverlayShape[] => (Array.isArray(v) ? list(v, readShape) : []);

/** A stored overlay, or null when it is not an object with shape and connector lists. */
export function readSlideOverlay(value: unknown): SlideOverlay | null {
  if (!isObj(value) || !Array.isArray(value.shapes) || !Array.isArray(value.connectors)) return null;
  return { shapes: list(value.shapes, readShape), connectors: list(value.connectors, readConnector), ...optional("notes", string(value.notes)) };
}

/** A stored overlay text; null when it is not JSON or not an overlay. */
export function parseSlideOverlay(text: string): SlideOverlay | null {
  try {
    return readSlideOverlay(JSON.parse(text));
  } catch {
    return null;
  }
}
