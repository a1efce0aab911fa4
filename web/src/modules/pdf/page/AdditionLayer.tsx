// The layer over a rendered page where the tools act: it draws the page's additions and turns
// pointer gestures into additions, moves and resizes, each one change of the history.
import { useRef, useState, type PointerEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { sanitizeAddition } from "../model/additions";
import { RESIZABLE, movedAddition, resizedAddition, stampAt } from "../model/moveAddition";
import { displayedSize, type PdfAddition, type PdfPageEntry, type ReplaceAddition } from "../model/types";
import { changeAdditions, chooseTool, setPageState, usePdfPage } from "../store";
import { AdditionShape } from "./AdditionShapes";
import { TextEditor, type Editing } from "./TextEditor";

type Gesture =
  | { kind: "rect"; x0: number; y0: number; x1: number; y1: number }
  | { kind: "stroke"; points: [number, number][] }
  | { kind: "move" | "resize"; id: string; x0: number; y0: number; dx: number; dy: number };

const MIN_BOX = 3;

interface Tools {
  onPick(box: { x: number; y: number; w: number; h: number }): void;
  onFix(x: number, y: number, background: (x: number, y: number) => string): void;
  onReopen(correction: ReplaceAddition): void;
  overlay: ReactNode;
}

/** The colour of the rendered page at a point, white when it cannot be read or is not opaque. */
function pixelColor(canvas: HTMLCanvasElement | null | undefined, x: number, y: number, width: number): string {
  try {
    if (!canvas || canvas.width === 0) return "#ffffff";
    const ratio = canvas.width / width;
    const [r, g, b, alpha] = canvas.getContext("2d")!.getImageData(Math.floor(x * ratio), Math.floor(y * ratio), 1, 1).data;
    if (alpha < 250) return "#ffffff";
    return `#${[r, g, b].map((v) => v.toString(16).padStart(2, "0")).join("")}`;
  } catch {
    return "#ffffff";
  }
}

export function AdditionLayer({ page, scale, onPick, onFix, onReopen, overlay }: { page: PdfPageEntry; scale: number } & Tools) {
  const { t } = useTranslation("pdf");
  const svg = useRef<SVGSVGElement>(null);
  const tool = usePdfPage((s) => s.tool);
  const color = usePdfPage((s) => s.color);
  const textSize = usePdfPage((s) => s.textSize);
  const signature = usePdfPage((s) => s.signature);
  const selected = usePdfPage((s) => (s.selectedAddition?.pageId === page.id ? s.selectedAddition.id : null));
  // The live gesture is read from the ref: pointer events may come faster than the page redraws.
  const live = useRef<Gesture | null>(null);
  const [gesture, setShownGesture] = useState<Gesture | null>(null);
  const setGesture = (next: Gesture | null) => {
    live.current = next;
    setShownGesture(next);
  };
  const [editing, setEditing] = useState<Editing | null>(null);
  const { width, height } = displayedSize(page);

  const pointOf = (event: PointerEvent | React.MouseEvent): [number, number] => {
    const box = svg.current!.getBoundingClientRect();
    const clamp = (v: number, max: number) => Math.min(max, Math.max(0, v));
    return [clamp((event.clientX - box.left) / scale, width), clamp((event.clientY - box.top) / scale, height)];
  };
  const add = (raw: unknown) => {
    const addition = sanitizeAddition(raw);
    if (addition) changeAdditions(page.id, (list) => (list.length >= 2000 ? list : [...list, addition]));
    return addition;
  };
  const select = (id: string | null) => setPageState({ selectedAddition: id ? { pageId: page.id, id } : null });

  const onPointerDown = (event: PointerEvent<SVGSVGElement>) => {
    if (event.button !== 0 || editing) return;
    const [x, y] = pointOf(event);
    const target = (event.target as Element).closest("[data-addition],[data-handle]");
    switch (tool) {
      case "select": {
        const id = target?.getAttribute("data-addition") ?? target?.getAttribute("data-handle") ?? null;
        select(id);
        if (id) setGesture({ kind: target?.hasAttribute("data-handle") ? "resize" : "move", id, x0: x, y0: y, dx: 0, dy: 0 });
        break;
      }
      case "text":
      case "comment":
        setEditing({ kind: tool, x, y, text: "" });
        return;
      case "highlight":
      case "cover":
      case "pick":
        setGesture({ kind: "rect", x0: x, y0: y, x1: x, y1: y });
        break;
      case "draw":
        setGesture({ kind: "stroke", points: [[x, y]] });
        break;
      case "stamp": {
        if (!signature) return;
        const image = add(stampAt(x, y, width, signature.ratio, signature.dataUrl));
        chooseTool("select");
        if (image) select(image.id);
        return;
      }
      case "fix": {
        const canvas = svg.current?.parentElement?.querySelector("canvas");
        onFix(x, y, (px, py) => pixelColor(canvas, px, py, width));
        return;
      }
    }
    try {
      svg.current?.setPointerCapture(event.pointerId);
    } catch {
      // A pointer the browser no longer tracks: the gesture still ends on pointer up.
    }
  };

  const onPointerMove = (event: PointerEvent<SVGSVGElement>) => {
    const gesture = live.current;
    if (!gesture) return;
    const [x, y] = pointOf(event);
    if (gesture.kind === "rect") setGesture({ ...gesture, x1: x, y1: y });
    else if (gesture.kind === "stroke") {
      const [px, py] = gesture.points[gesture.points.length - 1];
      if (Math.hypot(x - px, y - py) >= 0.5) setGesture({ ...gesture, points: [...gesture.points, [x, y]] });
    } else setGesture({ ...gesture, dx: x - gesture.x0, dy: y - gesture.y0 });
  };

  const onPointerUp = () => {
    const done = live.current;
    setGesture(null);
    if (!done) return;
    if (done.kind === "rect") {
      const box = { x: Math.min(done.x0, done.x1), y: Math.min(done.y0, done.y1), w: Math.abs(done.x1 - done.x0), h: Math.abs(done.y1 - done.y0) };
      if (box.w < MIN_BOX || box.h < MIN_BOX) return;
      if (tool === "pick") onPick(box);
      else add({ kind: tool, ...box, color });
    } else if (done.kind === "stroke") {
      if (done.points.length >= 2) add({ kind: "stroke", points: done.points, color, width: 1.5 });
    } else if (Math.abs(done.dx) >= 0.5 || Math.abs(done.dy) >= 0.5) {
      const transform = done.kind === "move" ? movedAddition : resizedAddition;
      changeAdditions(page.id, (list) => list.map((a) => (a.id === done.id ? transform(a, done.dx, done.dy) : a)));
    }
  };

  const onDoubleClick = (event: React.MouseEvent) => {
    if (tool !== "select") return;
    const id = (event.target as Element).closest("[data-addition]")?.getAttribute("data-addition");
    const a = page.additions.find((item) => item.id === id);
    if (a?.kind === "text" || a?.kind === "comment") setEditing({ kind: a.kind, x: a.x, y: a.y, text: a.text, id: a.id });
    if (a?.kind === "replace") onReopen(a);
  };

  const commit = (edit: Editing, text: string) => {
    setEditing(null);
    const trimmed = text.trim();
    if (edit.id) {
      changeAdditions(page.id, (list) =>
        trimmed === "" ? list.filter((a) => a.id !== edit.id) : list.map((a) => (a.id === edit.id ? (sanitizeAddition({ ...a, text: trimmed }) ?? a) : a)),
      );
    } else if (trimmed !== "") {
      add(edit.kind === "text" ? { kind: "text", x: edit.x, y: edit.y, text: trimmed, size: textSize, color } : { kind: "comment", x: edit.x, y: edit.y, text: trimmed });
    }
    if (edit.kind === "comment") chooseTool("select");
  };

  const shown = (a: PdfAddition): PdfAddition => {
    if (gesture?.kind === "move" && gesture.id === a.id) return movedAddition(a, gesture.dx, gesture.dy);
    if (gesture?.kind === "resize" && gesture.id === a.id) return resizedAddition(a, gesture.dx, gesture.dy);
    return a;
  };
  const chosen = page.additions.find((a) => a.id === selected);
  const handle = chosen && RESIZABLE.has(chosen.kind) && tool === "select" ? (shown(chosen) as { x: number; y: number; w: number; h: number }) : null;

  return (
    <>
      <svg
        ref={svg}
        className="absolute inset-0 h-full w-full touch-none"
        viewBox={`0 0 ${width} ${height}`}
        data-testid="pdf-layer"
        data-tool={tool}
        style={{ cursor: tool === "select" ? "default" : "crosshair" }}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onDoubleClick={onDoubleClick}
      >
        {page.additions.map((a) => (
          <AdditionShape key={a.id} addition={shown(a)} selected={a.id === selected} pageRotation={page.rotation} />
        ))}
        {handle && <rect data-handle={selected!} x={handle.x + handle.w - 4} y={handle.y + handle.h - 4} width={8} height={8} fill="#2563eb" style={{ cursor: "nwse-resize" }} />}
        {gesture?.kind === "rect" && (
          <rect
            x={Math.min(gesture.x0, gesture.x1)}
            y={Math.min(gesture.y0, gesture.y1)}
            width={Math.abs(gesture.x1 - gesture.x0)}
            height={Math.abs(gesture.y1 - gesture.y0)}
            fill={tool === "cover" ? "#ffffff" : tool === "pick" ? "#3b82f6" : color}
            fillOpacity={tool === "cover" ? 1 : 0.3}
            stroke="#64748b"
            strokeWidth={0.5}
          />
        )}
        {gesture?.kind === "stroke" && <polyline points={gesture.points.map((p) => p.join(",")).join(" ")} fill="none" stroke={color} strokeWidth={1.5} />}
      </svg>
      {overlay}
      {editing && <TextEditor editing={editing} scale={scale} onDone={(text) => commit(editing, text)} placeholder={t(editing.kind === "text" ? "tools.textPlaceholder" : "tools.commentPlaceholder")} />}
    </>
  );
}
