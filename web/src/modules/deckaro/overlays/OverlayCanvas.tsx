// The editing canvas over the current slide: shapes and connectors drawn as the slideshow
// draws them, selectable and movable with the pointer, snapped to the grid; the slide's own
// text lies underneath.
import { useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { addConnector, elbowOffsetAt, HANDLES, moveShapes, movedPosition, newConnector, reattachConnectorEnd, resizeShape, updateConnector, withGroups, type Handle } from "./editing";
import { ANCHORS, anchorPoint, connectorRoute, nearestAnchor } from "./geometry";
import { animationDuration } from "../presenter/timeline";
import { SURFACE_H, SURFACE_W, type ConnectorEnd, type OverlayShape, type SlideOverlay } from "./model";
import { EFFECT_KEYFRAMES, effectStyle } from "./effects";
import { connectorSvg } from "./overlaySvg";
import { ShapeView } from "./ShapeView";

export interface OverlayCanvasProps {
  readonly overlay: SlideOverlay;
  readonly decorations: readonly OverlayShape[];
  readonly selection: readonly string[];
  readonly snapStep: number | null;
  /** Whether the grid of the snap step is drawn. */
  readonly gridShown?: boolean;
  /** One shape's effect replayed; a new counter replays it again. */
  readonly preview?: { readonly shapeId: string; readonly counter: number } | null;
  /** "connector": clicks pick anchors, two picks on two shapes make a connector. */
  readonly tool: "select" | "connector";
  readonly selectedConnector: string | null;
  onSelectConnector(id: string | null): void;
  onSelect(ids: readonly string[]): void;
  /** A double click on an unlocked shape that is not an image. */
  onEditText(id: string): void;
  onChange(overlay: SlideOverlay): void;
  /** Handles are drawn this many times their size, so that they look the same at any zoom. */
  readonly handleScale?: number;
}

const V = SURFACE_H / 100;
const handleAt = (s: OverlayShape, h: Handle) => ({
  x: h.includes("w") ? s.x : h.includes("e") ? s.x + s.width : s.x + s.width / 2,
  y: h.startsWith("n") ? s.y : h.startsWith("s") ? s.y + s.height : s.y + s.height / 2,
});

function Grid({ step }: { step: number }) {
  const lines = [];
  for (let i = 1, p = step; p < 100; i++, p = i * step) {
    const solid = i % 4 === 0;
    const style = { stroke: "#94A3B8", strokeOpacity: 0.35, strokeWidth: solid ? 0.08 : 0.04, strokeDasharray: solid ? undefined : "0.4 0.4" };
    lines.push(<line key={`v${i}`} x1={p} y1={0} x2={p} y2={SURFACE_H} {...style} />, <line key={`h${i}`} x1={0} y1={p * V} x2={SURFACE_W} y2={p * V} {...style} />);
  }
  return <g pointerEvents="none" data-testid="overlay-grid">{lines}</g>;
}

export function OverlayCanvas({ overlay, decorations, selection, snapStep, gridShown = true, preview = null, tool, selectedConnector, onSelectConnector, onSelect, onEditText, onChange, handleScale: k = 1 }: OverlayCanvasProps) {
  const surface = useRef<SVGSVGElement>(null);
  const drag = useRef<{ ids: string[]; start: { x: number; y: number }; from: { x: number; y: number }; base: SlideOverlay; primary: string } | null>(null);
  const resizing = useRef<{ id: string; handle: Handle; base: SlideOverlay } | null>(null);
  /** A connector end or elbow being dragged, with the overlay it started from. */
  const [connectorDrag, setConnectorDrag] = useState<{ id: string; part: "from" | "to" | "elbow"; base: SlideOverlay } | null>(null);
  const [pointer, setPointer] = useState<{ x: number; y: number } | null>(null);
  const [source, setSource] = useState<ConnectorEnd | null>(null);

  const pick = (event: ReactPointerEvent, shape: OverlayShape) => {
    const end = { shapeId: shape.id, anchor: nearestAnchor(shape, percentOf(event)).anchor };
    if (!source) return setSource(end);
    if (source.shapeId === shape.id) return;
    const connector = newConnector(source, end);
    onChange(addConnector(overlay, connector));
    onSelectConnector(connector.id);
    setSource(null);
  };

  const percentOf = (event: ReactPointerEvent) => {
    const rect = surface.current!.getBoundingClientRect();
    return { x: ((event.clientX - rect.left) / rect.width) * 100, y: ((event.clientY - rect.top) / rect.height) * 100 };
  };

  const press = (event: ReactPointerEvent, shape: OverlayShape) => {
    event.stopPropagation();
    if (tool === "connector") return pick(event, shape);
    if (event.shiftKey || event.ctrlKey || event.metaKey) {
      onSelect(selection.includes(shape.id) ? selection.filter((id) => id !== shape.id) : [...selection, shape.id]);
      return;
    }
    const moving = selection.length >= 2 && selection.includes(shape.id) ? [...selection] : withGroups(overlay, [shape.id]);
    onSelect(moving.length >= 2 ? moving : withGroups(overlay, [shape.id]));
    if (shape.locked) return;
    (event.target as Element).setPointerCapture?.(event.pointerId);
    drag.current = { ids: withGroups(overlay, moving), start: percentOf(event), from: { x: shape.x, y: shape.y }, base: overlay, primary: shape.id };
  };

  const grabConnector = (event: ReactPointerEvent, id: string, part: "from" | "to" | "elbow") => {
    event.stopPropagation();
    (event.target as Element).setPointerCapture?.(event.pointerId);
    setConnectorDrag({ id, part, base: overlay });
    setPointer(percentOf(event));
  };

  const release = () => {
    drag.current = null;
    resizing.current = null;
    if (connectorDrag && connectorDrag.part !== "elbow" && pointer) onChange(reattachConnectorEnd(connectorDrag.base, connectorDrag.id, connectorDrag.part, pointer));
    setConnectorDrag(null);
    setPointer(null);
  };

  const move = (event: ReactPointerEvent) => {
    if (connectorDrag) {
      const at = percentOf(event);
      setPointer(at);
      const c = connectorDrag.base.connectors.find((x) => x.id === connectorDrag.id);
      const offset = connectorDrag.part === "elbow" && c ? elbowOffsetAt(c, connectorDrag.base.shapes, at) : null;
      if (offset !== null) onChange(updateConnector(connectorDrag.base, connectorDrag.id, { elbowOffset: offset }));
      return;
    }
    const r = resizing.current;
    if (r) {
      const shape = r.base.shapes.find((s) => s.id === r.id)!;
      const resized = resizeShape(shape, r.handle, percentOf(event), event.shiftKey ? null : snapStep);
      onChange({ ...r.base, shapes: r.base.shapes.map((s) => (s.id === r.id ? resized : s)) });
      return;
    }
    const d = drag.current;
    if (!d) return;
    const at = percentOf(event);
    const placed = movedPosition(d.from, at.x - d.start.x, at.y - d.start.y, event.shiftKey ? null : snapStep);
    onChange(moveShapes(d.base, d.ids, placed.x - d.from.x, placed.y - d.from.y));
  };

  const otherEndShape = (d: { id: string; part: string }) => {
    const c = overlay.connectors.find((x) => x.id === d.id);
    return c ? (d.part === "from" ? c.to.shapeId : c.from.shapeId) : null;
  };
  const chosenConnector = overlay.connectors.find((c) => c.id === selectedConnector) ?? null;
  const selectedRoute = chosenConnector ? connectorRoute(chosenConnector, overlay.shapes) : null;

  return (
    <svg
      ref={surface}
      data-testid="overlay-canvas"
      viewBox={`0 0 ${SURFACE_W} ${SURFACE_H}`}
      preserveAspectRatio="xMidYMid meet"
      className="absolute inset-0 h-full w-full touch-none"
      onPointerDown={() => (onSelect([]), onSelectConnector(null), setSource(null))}
      onPointerMove={move}
      onPointerUp={release}
    >
      <style>{EFFECT_KEYFRAMES}</style>
      {snapStep && gridShown && <Grid step={snapStep} />}
      {decorations.map((shape) => (
        <g key={shape.id} pointerEvents="none">
          <ShapeView shape={shape} selected={false} />
        </g>
      ))}
      {overlay.shapes.map((shape) => {
        const previewed = preview?.shapeId === shape.id && shape.animation && shape.animation.effect !== "none" ? shape.animation : null;
        return (
          <g key={shape.id} data-shape={shape.id} className={shape.locked ? "cursor-default" : "cursor-move"} onPointerDown={(e) => press(e, shape)} onDoubleClick={() => !shape.locked && shape.type !== "image" && onEditText(shape.id)}>
            {previewed ? (
              <g key={preview!.counter} data-testid="overlay-preview" data-counter={preview!.counter} style={effectStyle(previewed.effect, animationDuration(previewed), 0)}>
                <ShapeView shape={shape} selected={selection.includes(shape.id)} />
              </g>
            ) : (
              <ShapeView shape={shape} selected={selection.includes(shape.id)} />
            )}
          </g>
        );
      })}
      {tool === "select" &&
        overlay.shapes
          .filter((s) => s.id === selection[0] && !s.locked)
          .flatMap((s) =>
            HANDLES.map((h) => {
              const at = handleAt(s, h);
              return (
                <rect
                  key={h}
                  data-handle={h}
                  x={at.x - 0.7 * k}
                  y={at.y * V - 0.7 * k}
                  width={1.4 * k}
                  height={1.4 * k}
                  fill="#FFFFFF"
                  stroke="#3B82F6"
                  strokeWidth={0.2}
                  className="cursor-pointer"
                  onPointerDown={(event) => {
                    event.stopPropagation();
                    (event.target as Element).setPointerCapture?.(event.pointerId);
                    resizing.current = { id: s.id, handle: h, base: overlay };
                  }}
                />
              );
            }),
          )}
      {(tool === "connector" || (connectorDrag && connectorDrag.part !== "elbow")) &&
        overlay.shapes.filter((s) => !connectorDrag || s.id !== otherEndShape(connectorDrag)).flatMap((s) =>
          ANCHORS.map((anchor) => {
            const at = anchorPoint(s, anchor);
            const chosen = source?.shapeId === s.id;
            return <circle key={`${s.id}-${anchor}`} cx={at.x} cy={at.y * V} r={1} fill={chosen ? "#3B82F6" : "#94A3B8"} pointerEvents="none" />;
          }),
        )}
      {overlay.connectors.map((c) => {
        const route = connectorRoute(c, overlay.shapes);
        if (!route) return null;
        const points = route.points.map((p) => `${p.x},${p.y}`).join(" ");
        return (
          <g key={c.id} data-connector={c.id}>
            <g pointerEvents="none" dangerouslySetInnerHTML={{ __html: connectorSvg(c, overlay.shapes) }} />
            {c.id === selectedConnector && <polyline points={points} fill="none" stroke="#3B82F6" strokeWidth={c.strokeWidth + 0.6} strokeDasharray="0.8 0.5" pointerEvents="none" />}
            <polyline
              points={points}
              fill="none"
              stroke="transparent"
              strokeWidth={Math.max(c.strokeWidth, 1.5)}
              className="cursor-pointer"
              data-connector-hit
              onPointerDown={(event) => (event.stopPropagation(), onSelect([]), onSelectConnector(c.id))}
            />
          </g>
        );
      })}
      {tool === "select" && selectedRoute && chosenConnector && (
        <g data-connector-handles={chosenConnector.id}>
          {(["from", "to"] as const).map((which) => {
            const at = which === "from" ? selectedRoute.points[0] : selectedRoute.points[selectedRoute.points.length - 1];
            const shown = connectorDrag?.part === which && pointer ? { x: pointer.x, y: (pointer.y * SURFACE_H) / 100 } : at;
            return <circle key={which} data-connector-end={which} cx={shown.x} cy={shown.y} r={0.9 * k} fill="#FFFFFF" stroke="#3B82F6" strokeWidth={0.25 * k} className="cursor-crosshair" onPointerDown={(e) => grabConnector(e, chosenConnector.id, which)} />;
          })}
          {chosenConnector.routing === "elbow" && (() => {
            const a = selectedRoute.points[1], b = selectedRoute.points[2];
            const m = { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
            return <rect data-connector-elbow x={m.x - 0.8 * k} y={m.y - 0.8 * k} width={1.6 * k} height={1.6 * k} transform={`rotate(45 ${m.x} ${m.y})`} fill="#FFFFFF" stroke="#3B82F6" strokeWidth={0.25 * k} className="cursor-move" onPointerDown={(e) => grabConnector(e, chosenConnector.id, "elbow")} />;
          })()}
        </g>
      )}
    </svg>
  );
}
