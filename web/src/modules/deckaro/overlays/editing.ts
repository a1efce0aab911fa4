// The edit panel's and the canvas's operations on one slide's overlay; each returns a new
// overlay (or the same one when nothing changes) for the change entry point.
import { connectorRoute, elbowRunsAcross, nearestAnchor, type Point } from "./geometry";
import { DEFAULT_STROKE_WIDTH, SURFACE_H, randomShapeId, type AnimationEffect, type ConnectorEnd, type OverlayConnector, type OverlayShape, type SlideOverlay } from "./model";

const PER_SHAPE_FIELDS = new Set(["x", "y", "width", "height", "rotation", "imageData", "animation"]);

export function addShapeOnTop(overlay: SlideOverlay, shape: OverlayShape): SlideOverlay {
  return { ...overlay, shapes: [...overlay.shapes, shape] };
}

/**
 * Position, size, rotation, image and animation change only this shape; any other field
 * also changes the rest of a multi-selection of two or more that holds it.
 */
export function updateShape(overlay: SlideOverlay, id: string, patch: Partial<OverlayShape>, multi: readonly string[] = []): SlideOverlay {
  const together = multi.length >= 2 && multi.includes(id);
  const shared = Object.fromEntries(Object.entries(patch).filter(([k]) => !PER_SHAPE_FIELDS.has(k)));
  return {
    ...overlay,
    shapes: overlay.shapes.map((s) => (s.id === id ? { ...s, ...patch } : together && multi.includes(s.id) ? { ...s, ...shared } : s)),
  };
}

export function duplicateShape(overlay: SlideOverlay, id: string): { overlay: SlideOverlay; copy: OverlayShape | null } {
  const source = overlay.shapes.find((s) => s.id === id);
  if (!source) return { overlay, copy: null };
  const copy = { ...source, id: randomShapeId(), x: Math.min(95, source.x + 3), y: Math.min(95, source.y + 3) };
  return { overlay: addShapeOnTop(overlay, copy), copy };
}

/** Deletes the shapes (locked ones stay) and every connector touching a deleted one. */
export function deleteShapes(overlay: SlideOverlay, ids: readonly string[]): SlideOverlay {
  const gone = new Set(overlay.shapes.filter((s) => ids.includes(s.id) && !s.locked).map((s) => s.id));
  if (gone.size === 0) return overlay;
  return {
    ...overlay,
    shapes: overlay.shapes.filter((s) => !gone.has(s.id)),
    connectors: overlay.connectors.filter((c) => !gone.has(c.from.shapeId) && !gone.has(c.to.shapeId)),
  };
}

export type Stacking = "front" | "back" | "forward" | "backward";

export function restack(overlay: SlideOverlay, id: string, how: Stacking): SlideOverlay {
  const at = overlay.shapes.findIndex((s) => s.id === id);
  if (at < 0) return overlay;
  const shapes = [...overlay.shapes];
  const [shape] = shapes.splice(at, 1);
  const to = { front: shapes.length, back: 0, forward: Math.min(shapes.length, at + 1), backward: Math.max(0, at - 1) }[how];
  if (to === at) return overlay;
  shapes.splice(to, 0, shape);
  return { ...overlay, shapes };
}

export type Alignment = "left" | "right" | "center" | "top" | "bottom" | "middle";

export function align(overlay: SlideOverlay, ids: readonly string[], how: Alignment): SlideOverlay {
  const chosen = overlay.shapes.filter((s) => ids.includes(s.id));
  if (chosen.length < 2) return overlay;
  const across = how === "left" || how === "right" || how === "center";
  const start = (s: OverlayShape) => (across ? s.x : s.y);
  const size = (s: OverlayShape) => (across ? s.width : s.height);
  const min = Math.min(...chosen.map(start));
  const max = Math.max(...chosen.map((s) => start(s) + size(s)));
  const mean = chosen.reduce((sum, s) => sum + start(s) + size(s) / 2, 0) / chosen.length;
  const place = (s: OverlayShape) =>
    how === "left" || how === "top" ? min : how === "right" || how === "bottom" ? max - size(s) : mean - size(s) / 2;
  return { ...overlay, shapes: overlay.shapes.map((s) => (ids.includes(s.id) ? { ...s, [across ? "x" : "y"]: place(s) } : s)) };
}

export function distribute(overlay: SlideOverlay, ids: readonly string[], axis: "x" | "y"): SlideOverlay {
  const size = axis === "x" ? "width" : "height";
  const chosen = overlay.shapes.filter((s) => ids.includes(s.id)).sort((a, b) => a[axis] - b[axis]);
  if (chosen.length < 3) return overlay;
  const first = chosen[0];
  const last = chosen[chosen.length - 1];
  const span = last[axis] + last[size] - first[axis];
  const gap = (span - chosen.reduce((sum, s) => sum + s[size], 0)) / (chosen.length - 1);
  const placed = new Map<string, number>();
  let at = first[axis];
  for (const s of chosen) {
    placed.set(s.id, at);
    at += s[size] + gap;
  }
  return { ...overlay, shapes: overlay.shapes.map((s) => (placed.has(s.id) ? { ...s, [axis]: placed.get(s.id)! } : s)) };
}

export function group(overlay: SlideOverlay, ids: readonly string[]): SlideOverlay {
  if (ids.length < 2) return overlay;
  const groupId = randomShapeId();
  return { ...overlay, shapes: overlay.shapes.map((s) => (ids.includes(s.id) ? { ...s, groupId } : s)) };
}

export function ungroup(overlay: SlideOverlay, ids: readonly string[]): SlideOverlay {
  const groups = new Set(overlay.shapes.filter((s) => ids.includes(s.id) && s.groupId).map((s) => s.groupId));
  if (groups.size === 0) return overlay;
  return {
    ...overlay,
    shapes: overlay.shapes.map((s) => {
      if (!s.groupId || !groups.has(s.groupId)) return s;
      const { groupId: _gone, ...rest } = s;
      return rest;
    }),
  };
}

const isAnimated = (s: OverlayShape) => !!s.animation && s.animation.effect !== "none";

export function setAnimationEffect(overlay: SlideOverlay, id: string, effect: AnimationEffect): SlideOverlay {
  return {
    ...overlay,
    shapes: overlay.shapes.map((s) => {
      if (s.id !== id) return s;
      if (effect === "none") {
        const { animation: _gone, ...rest } = s;
        return rest;
      }
      if (s.animation) return { ...s, animation: { ...s.animation, effect } };
      const order = overlay.shapes.filter(isAnimated).length;
      return { ...s, animation: { effect, trigger: "on-click", duration: 0.4, delay: 0, order } };
    }),
  };
}

/** Moves a shape by a cursor travel in percent: snapped to the step unless off, clamped to the slide. */
export function movedPosition(start: { x: number; y: number }, dx: number, dy: number, step: number | null) {
  const snap = (v: number) => (step && step > 0 ? Math.round(v / step) * step : v);
  const clamp = (v: number) => Math.min(100, Math.max(0, v));
  return { x: clamp(snap(start.x + dx)), y: clamp(snap(start.y + dy)) };
}

/** Moves a set of shapes by the same displacement; locked shapes stay put. */
export function moveShapes(overlay: SlideOverlay, ids: readonly string[], dx: number, dy: number): SlideOverlay {
  const clamp = (v: number) => Math.min(100, Math.max(0, v));
  return {
    ...overlay,
    shapes: overlay.shapes.map((s) => (ids.includes(s.id) && !s.locked ? { ...s, x: clamp(s.x + dx), y: clamp(s.y + dy) } : s)),
  };
}

/** The ids a move or a selection takes along: whole groups. */
export function withGroups(overlay: SlideOverlay, ids: readonly string[]): string[] {
  const groups = new Set(overlay.shapes.filter((s) => ids.includes(s.id) && s.groupId).map((s) => s.groupId));
  return overlay.shapes.filter((s) => ids.includes(s.id) || (s.groupId && groups.has(s.groupId))).map((s) => s.id);
}

export const clearSlide = (overlay: SlideOverlay): SlideOverlay => ({ ...overlay, shapes: [], connectors: [] });

/** A colour typed by the user: 3 or 6 hex digits, "#" optional; six upper-case digits, or null. */
export function readHexColor(text: string): string | null {
  const match = /^#?([0-9a-fA-F]{3}|[0-9a-fA-F]{6})$/.exec(text.trim());
  if (!match) return null;
  const digits = match[1].length === 3 ? [...match[1]].map((d) => d + d).join("") : match[1];
  return digits.toUpperCase();
}

export type Handle = "nw" | "n" | "ne" | "e" | "se" | "s" | "sw" | "w";
export const HANDLES: readonly Handle[] = ["nw", "n", "ne", "e", "se", "s", "sw", "w"];

/** Drags one handle to a point in percent: its edges follow, the opposite ones stay; never under 2. */
export function resizeShape(s: OverlayShape, handle: Handle, p: { x: number; y: number }, step: number | null): OverlayShape {
  const snap = (v: number) => (step && step > 0 ? Math.round(v / step) * step : v);
  const clamp = (v: number) => Math.min(100, Math.max(0, v));
  let { x, y, width, height } = s;
  const right = x + width;
  const bottom = y + height;
  if (handle.includes("w")) {
    x = Math.min(clamp(snap(p.x)), right - 2);
    width = Math.max(2, right - x);
  } else if (handle.includes("e")) width = Math.max(2, snap(clamp(p.x) - x));
  if (handle.includes("n")) {
    y = Math.min(clamp(snap(p.y)), bottom - 2);
    height = Math.max(2, bottom - y);
  } else if (handle.includes("s")) height = Math.max(2, snap(clamp(p.y) - y));
  return { ...s, x, y, width, height };
}

/** A new connector between two anchors, as the connector tool draws it. */
export function newConnector(from: ConnectorEnd, to: ConnectorEnd, color = "3B82F6"): OverlayConnector {
  return { id: `conn-${randomShapeId()}`, from, to, style: "arrow", strokeColor: color, strokeWidth: DEFAULT_STROKE_WIDTH };
}

export function addConnector(overlay: SlideOverlay, connector: OverlayConnector): SlideOverlay {
  return { ...overlay, connectors: [...overlay.connectors, connector] };
}

/** Animated shapes in timeline order: by rank, then by place in the list. */
export function animationOrder(overlay: SlideOverlay): OverlayShape[] {
  return overlay.shapes
    .map((shape, place) => ({ shape, place }))
    .filter(({ shape }) => isAnimated(shape))
    .sort((a, b) => a.shape.animation!.order - b.shape.animation!.order || a.place - b.place)
    .map(({ shape }) => shape);
}

function rankAnimations(overlay: SlideOverlay, ordered: readonly OverlayShape[]): SlideOverlay {
  const rank = new Map(ordered.map((s, i) => [s.id, i]));
  return {
    ...overlay,
    shapes: overlay.shapes.map((s) => (rank.has(s.id) && s.animation ? { ...s, animation: { ...s.animation, order: rank.get(s.id)! } } : s)),
  };
}

/** Swaps an animation with its neighbour and renumbers every rank 0, 1, 2, …. */
export function moveAnimation(overlay: SlideOverlay, id: string, by: -1 | 1): SlideOverlay {
  const ordered = animationOrder(overlay);
  const at = ordered.findIndex((s) => s.id === id);
  const to = at + by;
  if (at < 0 || to < 0 || to >= ordered.length) return overlay;
  [ordered[at], ordered[to]] = [ordered[to], ordered[at]];
  return rankAnimations(overlay, ordered);
}

export function removeAnimation(overlay: SlideOverlay, id: string): SlideOverlay {
  const without = setAnimationEffect(overlay, id, "none");
  return rankAnimations(without, animationOrder(without));
}

export const MAX_IMAGE_BYTES = 5 * 1024 * 1024;

const IMAGE_TYPES: Readonly<Record<string, string>> = { png: "image/png", jpg: "image/jpeg", jpeg: "image/jpeg", gif: "image/gif", webp: "image/webp", svg: "image/svg+xml" };

/** The extensions the image dialog offers. */
export const IMAGE_EXTENSIONS: readonly string[] = Object.keys(IMAGE_TYPES);

/** The media type an image's data URL takes from its file name's extension. */
export function imageMediaType(name: string): string {
  const extension = name.split(".").pop()?.toLowerCase() ?? "";
  return Object.prototype.hasOwnProperty.call(IMAGE_TYPES, extension) ? IMAGE_TYPES[extension] : "image/png";
}

export function updateConnector(overlay: SlideOverlay, id: string, patch: Partial<OverlayConnector>): SlideOverlay {
  return { ...overlay, connectors: overlay.connectors.map((c) => (c.id === id ? { ...c, ...patch } : c)) };
}

export const deleteConnector = (overlay: SlideOverlay, id: string): SlideOverlay => ({ ...overlay, connectors: overlay.connectors.filter((c) => c.id !== id) });

/** The text typed in place, as the shape keeps it: trailing blanks dropped, all blank = no text; null when unchanged. */
export function textTypedInPlace(shape: OverlayShape, typed: string): Partial<OverlayShape> | null {
  const trimmed = typed.replace(/[ \t\r\n]+$/, "");
  const next = trimmed.trim() === "" ? undefined : trimmed;
  return next === shape.text ? null : { text: next };
}

/** The colours offered beside every colour field. */
export const COLOR_SWATCHES = [
  "0F172A", "475569", "94A3B8", "FFFFFF", "2563EB", "0D9488", "16A34A", "F59E0B", "E11D48", "7C3AED",
  "E2E8F0", "F8FAFC", "DBEAFE", "CCFBF1", "DCFCE7", "FEF3C7", "FCE7F3", "EDE9FE", "1E3A8A", "78350F",
] as const;

/** Fill and stroke of each quick style; a solid one also writes white text with a shadow. */
export const QUICK_STYLES = {
  blueSoft: ["DBEAFE", "1D4ED8"], blueSolid: ["2563EB", "1E3A8A"],
  greenSoft: ["DCFCE7", "15803D"], greenSolid: ["16A34A", "14532D"],
  amberSoft: ["FEF3C7", "B45309"], amberSolid: ["F59E0B", "78350F"],
  roseSoft: ["FCE7F3", "BE185D"], roseSolid: ["E11D48", "881337"],
  violetSoft: ["EDE9FE", "6D28D9"], violetSolid: ["7C3AED", "4C1D95"],
  slateSoft: ["F1F5F9", "475569"], slateSolid: ["334155", "0F172A"],
} as const satisfies Record<string, readonly [string, string]>;
export type QuickStyle = keyof typeof QUICK_STYLES;

/** What a quick style changes on a shape: the soft ones clear the text colour and the shadow. */
export function quickStylePatch(style: QuickStyle): Partial<OverlayShape> {
  const [fillColor, strokeColor] = QUICK_STYLES[style];
  const solid = style.endsWith("Solid");
  return { fillColor, strokeColor, textColor: solid ? "FFFFFF" : undefined, shadow: solid ? true : undefined };
}

/** How near (in surface units) a dragged connector end must come to an anchor to take it. */
export const REATTACH_WITHIN = 5;

/**
 * Re-attaches one end of a connector to the anchor nearest `at` (percent of the slide), the
 * other end's shape excluded; the end stays where it was when no anchor is near enough.
 */
export function reattachConnectorEnd(overlay: SlideOverlay, connectorId: string, which: "from" | "to", at: Point): SlideOverlay {
  const connector = overlay.connectors.find((c) => c.id === connectorId);
  if (!connector) return overlay;
  const otherShape = (which === "from" ? connector.to : connector.from).shapeId;
  let best: { end: ConnectorEnd; distance: number } | null = null;
  for (const shape of overlay.shapes) {
    if (shape.id === otherShape) continue;
    const { anchor, distance } = nearestAnchor(shape, at);
    if (distance <= REATTACH_WITHIN && (!best || distance < best.distance)) best = { end: { shapeId: shape.id, anchor }, distance };
  }
  if (!best) return overlay;
  return updateConnector(overlay, connectorId, { [which]: best.end });
}

/** The elbow position under the pointer (percent of the slide), along the route's first axis. */
export function elbowOffsetAt(connector: OverlayConnector, shapes: readonly OverlayShape[], at: Point): number | null {
  const route = connectorRoute({ ...connector, routing: "elbow" }, shapes);
  if (!route) return null;
  const p1 = route.points[0], p2 = route.points[route.points.length - 1];
  const pointer = { x: at.x, y: (at.y * SURFACE_H) / 100 };
  const across = elbowRunsAcross(connector.from.anchor, p1, p2);
  const span = across ? p2.x - p1.x : p2.y - p1.y;
  if (Math.abs(span) < 0.000001) return 0.5;
  return Math.min(1, Math.max(0, ((across ? pointer.x - p1.x : pointer.y - p1.y) / span)));
}
