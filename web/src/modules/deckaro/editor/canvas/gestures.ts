// What a gesture on the canvas does to the deck while the pointer moves. The canvas shows the
// result as a preview and commits it once, on release.
import { isElementEditable } from "../../model/drawing";
import { newId } from "../../model/ids";
import { emptyDoc } from "../../model/layouts";
import type { BoxElement, DeckDocument, LineElement, ShapeKind, Slide, SlideElement } from "../../model/types";
import { boundingFrame, snapRect, type Frame, type Guide } from "../../ops/arrange";
import { addElements, expandToGroups, moveElements, slideScope, updateElement } from "../../ops/elements";
import type { Point } from "../../ops/geometry";
import { attachTargets, ATTACH_RADIUS, placeLineEnd } from "../lineEnds";
import { MIN_BOX, resizeBox, rotationAt, type Handle } from "../transform";
import { elementBounds } from "../../render/elementBounds";
import { frameOf, inside } from "./bounds";

export const SNAP_THRESHOLD = 6;
export type Tool = { kind: "select" } | { kind: "text" } | { kind: "shape"; shape: ShapeKind } | { kind: "line"; arrow: boolean; elbow: boolean };

export type Gesture =
  | { kind: "move"; start: Point; ids: readonly string[] }
  | { kind: "resize"; start: Point; element: BoxElement; handle: Handle }
  | { kind: "rotate"; element: BoxElement }
  | { kind: "lineEnd"; line: LineElement; end: "from" | "to" }
  | { kind: "frame"; start: Point; base: readonly string[] }
  | { kind: "draw"; start: Point; element: BoxElement }
  | { kind: "drawLine"; start: Point; line: LineElement };

export interface Modifiers {
  readonly shift: boolean;
  readonly alt: boolean;
}

export interface Step {
  readonly deck: DeckDocument;
  readonly guides?: readonly Guide[];
  readonly frame?: Frame;
  readonly selection?: readonly string[];
}

const r2 = (n: number) => Math.round(n * 100) / 100;

/** The element a drawing tool starts at the pointer, 1 x 1 until dragged. */
export function startDrawing(tool: Tool, at: Point, layerId: string): Gesture | null {
  const box = { id: newId("e"), layerId, x: Math.round(at.x), y: Math.round(at.y), w: 1, h: 1 };
  if (tool.kind === "text") return { kind: "draw", start: at, element: { ...box, kind: "text", doc: emptyDoc() } };
  if (tool.kind === "shape") return { kind: "draw", start: at, element: { ...box, kind: "shape", shape: tool.shape, fill: "@accent", stroke: null, doc: emptyDoc() } };
  return null;
}

export function startLine(tool: Extract<Tool, { kind: "line" }>, at: Point, layerId: string, deck: DeckDocument, slide: Slide, scale: number): Gesture {
  const targets = attachTargets(deck, slide, slideScope(deck, slide.id));
  const from = placeLineEnd(at, targets, ATTACH_RADIUS / scale);
  const line: LineElement = {
    id: newId("e"), layerId, kind: "line", from, to: { x: from.x, y: from.y, ...(tool.arrow && { arrow: true as const }) },
    stroke: { color: "@text", width: 2, dash: "solid" }, routing: tool.elbow ? "elbow" : "straight",
  };
  return { kind: "drawLine", start: at, line };
}

function drawnBox(g: Extract<Gesture, { kind: "draw" }>, p: Point, mods: Modifiers, release: boolean): BoxElement {
  let w = Math.abs(p.x - g.start.x), h = Math.abs(p.y - g.start.y);
  if (mods.shift && g.element.kind === "shape") w = h = Math.max(w, h);
  if (release && (w < MIN_BOX || h < MIN_BOX)) {
    const [dw, dh] = g.element.kind === "text" ? [360, 60] : [200, 130];
    return { ...g.element, x: Math.round(g.start.x - dw / 2), y: Math.round(g.start.y - dh / 2), w: dw, h: dh };
  }
  const x = p.x < g.start.x ? g.start.x - w : g.start.x, y = p.y < g.start.y ? g.start.y - h : g.start.y;
  return { ...g.element, x: Math.round(x), y: Math.round(y), w: Math.max(1, Math.round(w)), h: Math.max(1, Math.round(h)) };
}

/** The preview (or, with `release`, the final result) of a gesture with the pointer at `p`. */
export function gestureStep(deck: DeckDocument, slide: Slide, g: Gesture, p: Point, mods: Modifiers, scale: number, release = false): Step {
  const scope = slideScope(deck, slide.id);
  switch (g.kind) {
    case "move": {
      let dx = p.x - g.start.x, dy = p.y - g.start.y;
      if (mods.shift) Math.abs(dx) >= Math.abs(dy) ? (dy = 0) : (dx = 0);
      let guides: Guide[] = [];
      const moving = new Set(g.ids);
      const boxes = scope.filter((e) => moving.has(e.id) && e.kind !== "line").map((e) => elementBounds(e, scope));
      if (!mods.alt && boxes.length) {
        const bounds = boundingFrame(boxes);
        const others = scope.filter((e) => !moving.has(e.id) && e.kind !== "line" && isElementEditable(deck, e)).map((e) => elementBounds(e, scope));
        const snap = snapRect({ ...bounds, x: bounds.x + dx, y: bounds.y + dy }, others, deck.size, SNAP_THRESHOLD / scale);
        dx += snap.dx;
        dy += snap.dy;
        guides = snap.guides;
      }
      return { deck: moveElements(deck, slide.id, g.ids, r2(dx), r2(dy)), guides };
    }
    case "resize": {
      const keepRatio = g.handle.length === 2 && (mods.shift || g.element.kind === "image");
      return { deck: updateElement(deck, slide.id, g.element.id, resizeBox(g.element, g.handle, { x: p.x - g.start.x, y: p.y - g.start.y }, keepRatio)) };
    }
    case "rotate":
      return { deck: updateElement(deck, slide.id, g.element.id, { rotation: rotationAt(g.element, p, mods.alt) }) };
    case "lineEnd": {
      const targets = attachTargets(deck, slide, scope, g.line.id);
      return { deck: updateElement(deck, slide.id, g.line.id, { [g.end]: placeLineEnd(p, targets, ATTACH_RADIUS / scale, g.line[g.end].arrow) }) };
    }
    case "frame": {
      const frame = frameOf(g.start, p);
      if (!release) return { deck, frame };
      if (frame.w <= 3 && frame.h <= 3) return { deck, selection: g.base };
      const caught = scope
        .filter((e) => pickable(deck, slide, e) && inside(elementBounds(e, scope), frame))
        .map((e) => e.id);
      return { deck, selection: expandToGroups(deck, slide.id, [...new Set([...g.base, ...caught])]) };
    }
    case "draw":
      return { deck: addElements(deck, slide.id, [drawnBox(g, p, mods, release)]) };
    case "drawLine": {
      const targets = attachTargets(deck, slide, scope);
      let to = placeLineEnd(p, targets, ATTACH_RADIUS / scale, g.line.to.arrow);
      if (release && Math.hypot(to.x - g.line.from.x, to.y - g.line.from.y) < MIN_BOX) to = { x: g.line.from.x + 200, y: g.line.from.y, ...(g.line.to.arrow && { arrow: true as const }) };
      return { deck: addElements(deck, slide.id, [{ ...g.line, to }]) };
    }
  }
}

/** Whether an element is hidden from selecting on this slide (a shared layer switched off here). */
export const pickable = (deck: DeckDocument, slide: Slide, e: SlideElement) => isElementEditable(deck, e) && !slide.hiddenLayers?.includes(e.layerId);
