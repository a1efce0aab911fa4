// What the canvas draws above the slide: selection outlines, the handles of one selected
// object, snapping guides and the selection frame. Sizes are in screen pixels, divided by the zoom.
import type { DeckDocument, LineElement, SlideElement } from "../../model/types";
import type { Frame, Guide } from "../../ops/arrange";
import { lineRoute } from "../../render/SlideView";
import { HANDLES, type Handle } from "../transform";
import { elementBounds } from "../../render/elementBounds";

export const HANDLE_SIZE = 9;
const BLUE = "#2563eb";
const GREEN = "#16a34a";

const handleSpot: Record<Handle, [number, number]> = { nw: [0, 0], n: [0.5, 0], ne: [1, 0], e: [1, 0.5], se: [1, 1], s: [0.5, 1], sw: [0, 1], w: [0, 0.5] };
const cursors: Record<Handle, string> = { nw: "nwse-resize", se: "nwse-resize", ne: "nesw-resize", sw: "nesw-resize", n: "ns-resize", s: "ns-resize", e: "ew-resize", w: "ew-resize" };

function BoxHandles({ element, scale }: { element: Exclude<SlideElement, LineElement>; scale: number }) {
  const size = HANDLE_SIZE / scale;
  const square = (left: number, top: number) => ({ position: "absolute" as const, pointerEvents: "auto" as const, left: left - size / 2, top: top - size / 2, width: size, height: size, background: "white", border: `${1 / scale}px solid ${BLUE}`, boxSizing: "border-box" as const });
  return (
    // The frame lets presses through to the element; only the handles themselves catch them.
    <div style={{ position: "absolute", left: element.x, top: element.y, width: element.w, height: element.h, pointerEvents: "none", ...(element.rotation && { transform: `rotate(${element.rotation}deg)` }) }}>
      {HANDLES.map((h) => (
        <div key={h} data-handle={h} data-testid={`handle-${h}`} style={{ ...square(handleSpot[h][0] * element.w, handleSpot[h][1] * element.h), cursor: cursors[h] }} />
      ))}
      <div style={{ position: "absolute", left: element.w / 2, top: -3 * size, height: 3 * size, borderLeft: `${1 / scale}px solid ${BLUE}`, pointerEvents: "none" }} />
      <div data-handle="rotate" data-testid="handle-rotate" style={{ ...square(element.w / 2, -3 * size), borderRadius: "50%", cursor: "grab" }} />
    </div>
  );
}

function LineHandles({ line, candidates, scale }: { line: LineElement; candidates: readonly SlideElement[]; scale: number }) {
  const points = lineRoute(line, candidates);
  const size = (HANDLE_SIZE + 2) / scale;
  const ends = [["from", points[0], line.from.attach], ["to", points[points.length - 1], line.to.attach]] as const;
  return (
    <>
      {ends.map(([end, p, attached]) => (
        <div
          key={end}
          data-line-end={end}
          data-testid={`line-end-${end}`}
          data-attached={attached ? "true" : undefined}
          style={{ position: "absolute", left: p.x - size / 2, top: p.y - size / 2, width: size, height: size, borderRadius: "50%", background: attached ? GREEN : "white", border: `${1 / scale}px solid ${attached ? GREEN : BLUE}`, boxSizing: "border-box", cursor: "move" }}
        />
      ))}
    </>
  );
}

export interface OverlaysProps {
  readonly deck: DeckDocument;
  readonly scope: readonly SlideElement[];
  readonly selection: readonly string[];
  readonly editingId: string | null;
  readonly scale: number;
  readonly guides: readonly Guide[];
  readonly frame: Frame | null;
}

export function Overlays({ deck, scope, selection, editingId, scale, guides, frame }: OverlaysProps) {
  const selected = scope.filter((e) => selection.includes(e.id));
  const one = selected.length === 1 && selected[0].id !== editingId ? selected[0] : undefined;
  const line = `${1 / scale}px solid ${BLUE}`;
  return (
    <>
      {selected.map((e) => {
        const b = elementBounds(e, scope);
        const turned = e.kind !== "line" && e.rotation ? { transform: `rotate(${e.rotation}deg)` } : {};
        return <div key={`sel-${e.id}`} data-testid="selection-frame" style={{ position: "absolute", left: b.x - 2 / scale, top: b.y - 2 / scale, width: b.w + 4 / scale, height: b.h + 4 / scale, outline: `${2 / scale}px solid ${BLUE}`, pointerEvents: "none", ...turned }} />;
      })}
      {one && one.kind !== "line" && <BoxHandles element={one} scale={scale} />}
      {one?.kind === "line" && <LineHandles line={one} candidates={scope} scale={scale} />}
      {guides.map((g, i) =>
        g.axis === "x" ? (
          <div key={i} data-testid="snap-guide" style={{ position: "absolute", left: g.at, top: 0, height: deck.size.h, borderLeft: `${1 / scale}px dashed #db2777`, pointerEvents: "none" }} />
        ) : (
          <div key={i} data-testid="snap-guide" style={{ position: "absolute", top: g.at, left: 0, width: deck.size.w, borderTop: `${1 / scale}px dashed #db2777`, pointerEvents: "none" }} />
        ),
      )}
      {frame && <div data-testid="selection-marquee" style={{ position: "absolute", left: frame.x, top: frame.y, width: frame.w, height: frame.h, border: line, background: "rgba(37,99,235,0.08)", pointerEvents: "none" }} />}
    </>
  );
}
