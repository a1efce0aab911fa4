// The editing canvas over the current slide: shapes and connectors drawn as the slideshow
// draws them, selectable and movable with the pointer, snapped to the grid; the slide's own
// text lies underneath.
import { useRef, type PointerEvent as ReactPointerEvent } from "react";
import { moveShapes, movedPosition, withGroups } from "./editing";
import { connectorRoute } from "./geometry";
import { SURFACE_H, SURFACE_W, type OverlayShape, type SlideOverlay } from "./model";
import { ShapeView } from "./ShapeView";

export interface OverlayCanvasProps {
  readonly overlay: SlideOverlay;
  readonly decorations: readonly OverlayShape[];
  readonly selection: readonly string[];
  readonly snapStep: number | null;
  onSelect(ids: readonly string[]): void;
  onChange(overlay: SlideOverlay): void;
}

export function OverlayCanvas({ overlay, decorations, selection, snapStep, onSelect, onChange }: OverlayCanvasProps) {
  const surface = useRef<SVGSVGElement>(null);
  const drag = useRef<{ ids: string[]; start: { x: number; y: number }; from: { x: number; y: number }; base: SlideOverlay; primary: string } | null>(null);

  const percentOf = (event: ReactPointerEvent) => {
    const rect = surface.current!.getBoundingClientRect();
    return { x: ((event.clientX - rect.left) / rect.width) * 100, y: ((event.clientY - rect.top) / rect.height) * 100 };
  };

  const press = (event: ReactPointerEvent, shape: OverlayShape) => {
    event.stopPropagation();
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

  const move = (event: ReactPointerEvent) => {
    const d = drag.current;
    if (!d) return;
    const at = percentOf(event);
    const placed = movedPosition(d.from, at.x - d.start.x, at.y - d.start.y, event.shiftKey ? null : snapStep);
    onChange(moveShapes(d.base, d.ids, placed.x - d.from.x, placed.y - d.from.y));
  };

  return (
    <svg
      ref={surface}
      data-testid="overlay-canvas"
      viewBox={`0 0 ${SURFACE_W} ${SURFACE_H}`}
      preserveAspectRatio="xMidYMid meet"
      className="absolute inset-0 h-full w-full touch-none"
      onPointerDown={() => onSelect([])}
      onPointerMove={move}
      onPointerUp={() => (drag.current = null)}
    >
      {decorations.map((shape) => (
        <g key={shape.id} pointerEvents="none">
          <ShapeView shape={shape} selected={false} />
        </g>
      ))}
      {overlay.shapes.map((shape) => (
        <g key={shape.id} data-shape={shape.id} className={shape.locked ? "cursor-default" : "cursor-move"} onPointerDown={(e) => press(e, shape)}>
          <ShapeView shape={shape} selected={selection.includes(shape.id)} />
        </g>
      ))}
      {overlay.connectors.map((c) => {
        const route = connectorRoute(c, overlay.shapes);
        if (!route) return null;
        return <polyline key={c.id} points={route.points.map((p) => `${p.x},${p.y}`).join(" ")} fill="none" stroke={`#${c.strokeColor}`} strokeWidth={c.strokeWidth} pointerEvents="none" />;
      })}
    </svg>
  );
}
