// The slide on the editing surface. Pressing selects, dragging moves, resizes, turns, draws or
// frames; a gesture shows a preview deck and commits once, on release.
import { useEffect, useLayoutEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { useTranslation } from "react-i18next";
import type { EditorView } from "prosemirror-view";
import type { DeckDocument, RichTextDoc, Slide } from "../model/types";
import type { Frame, Guide } from "../ops/arrange";
import { expandToGroups, replaceElement, slideScope, updateElement } from "../ops/elements";
import type { Point } from "../ops/geometry";
import { SlideView } from "../render/SlideView";
import { placeholderKey } from "../render/textStyle";
import { CellsEditor } from "./canvas/CellsEditor";
import { gestureStep, pickable, startDrawing, startLine, type Gesture, type Tool } from "./canvas/gestures";
import { Overlays } from "./canvas/Overlays";
import { RichTextBox } from "./richText/RichTextBox";
import type { Handle } from "./transform";
import { zoomFit, zoomWheel, type Zoom } from "./zoom";

const DRAG_START = 3;
const DOUBLE_PRESS_MS = 450;
export const CANVAS_MARGIN = 24;

export interface Editing {
  readonly id: string;
  readonly startChar?: string;
}

export interface CanvasProps {
  readonly deck: DeckDocument;
  readonly slide: Slide;
  readonly selection: readonly string[];
  readonly editing: Editing | null;
  readonly tool: Tool;
  readonly zoom: Zoom;
  readonly layerId: string;
  onSelect(ids: readonly string[]): void;
  onEdit(editing: Editing | null): void;
  onCommit(deck: DeckDocument): void;
  /** A drawing tool made this element; text boxes open for typing. */
  onDrawn(id: string, edit: boolean): void;
  onZoom(zoom: Zoom): void;
  onTextView(view: EditorView | null): void;
}

interface Live {
  gesture: Gesture;
  screen: Point;
  moved: boolean;
}

export function Canvas(p: CanvasProps) {
  const { deck, slide, selection, editing, tool, zoom } = p;
  const { t } = useTranslation("deckaro");
  const box = useRef<HTMLDivElement>(null);
  const surface = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ w: 0, h: 0 });
  const [preview, setPreview] = useState<{ deck: DeckDocument; guides: readonly Guide[]; frame: Frame | null } | null>(null);
  const live = useRef<Live | null>(null);
  const lastPress = useRef<{ id: string; at: number } | null>(null);
  const textFinisher = useRef<(() => void) | null>(null);
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    const measure = () => setSize({ w: el.clientWidth, h: el.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  const scale = zoom === "fit" ? zoomFit(size, deck.size, CANVAS_MARGIN) : zoom;

  // Ctrl with the wheel zooms; the listener is not passive so the page itself does not zoom.
  const zoomRef = useRef({ scale, onZoom: p.onZoom });
  zoomRef.current = { scale, onZoom: p.onZoom };
  useEffect(() => {
    const el = box.current;
    if (!el) return;
    const wheel = (e: WheelEvent) => {
      if (!e.ctrlKey && !e.metaKey) return;
      e.preventDefault();
      zoomRef.current.onZoom(zoomWheel(zoomRef.current.scale, e.deltaY < 0));
    };
    el.addEventListener("wheel", wheel, { passive: false });
    return () => el.removeEventListener("wheel", wheel);
  }, []);

  const shown = preview?.deck ?? deck;
  const shownSlide = shown.slides.find((s) => s.id === slide.id) ?? slide;
  const scope = slideScope(shown, slide.id);
  const editingElement = editing ? scope.find((e) => e.id === editing.id) : undefined;

  const slidePoint = (e: { clientX: number; clientY: number }): Point => {
    const r = surface.current!.getBoundingClientRect();
    return { x: (e.clientX - r.left) / scale, y: (e.clientY - r.top) / scale };
  };
  const begin = (e: ReactPointerEvent, gesture: Gesture, moved = false) => {
    live.current = { gesture, screen: { x: e.clientX, y: e.clientY }, moved };
    try {
      surface.current?.setPointerCapture?.(e.pointerId);
    } catch {
      // A pointer the browser no longer tracks cannot be captured; the gesture still follows it here.
    }
    if (moved) setPreview({ ...gestureStep(deck, slide, gesture, slidePoint(e), { shift: e.shiftKey, alt: e.altKey }, scale), guides: [], frame: null });
  };

  const down = (e: ReactPointerEvent) => {
    if (e.button !== 0) return;
    if (editing) {
      // A press outside the box being edited ends the editing and does nothing else.
      if (textFinisher.current) textFinisher.current();
      else (document.activeElement as HTMLElement | null)?.blur();
      p.onEdit(null);
      return;
    }
    const at = slidePoint(e);
    if (tool.kind === "line") return begin(e, startLine(tool, at, p.layerId, deck, slide, scale), true);
    const drawing = startDrawing(tool, at, p.layerId);
    if (drawing) return begin(e, drawing, true);

    const target = e.target as Element;
    const one = selection.length === 1 ? scope.find((x) => x.id === selection[0]) : undefined;
    const handle = target.closest("[data-handle]")?.getAttribute("data-handle");
    if (handle && one && one.kind !== "line") return begin(e, handle === "rotate" ? { kind: "rotate", element: one } : { kind: "resize", start: at, element: one, handle: handle as Handle });
    const end = target.closest("[data-line-end]")?.getAttribute("data-line-end");
    if (end && one?.kind === "line") return begin(e, { kind: "lineEnd", line: one, end: end as "from" | "to" });

    const id = target.closest("[data-element-id]")?.getAttribute("data-element-id");
    const element = id ? scope.find((x) => x.id === id) : undefined;
    if (!element || !pickable(deck, slide, element)) {
      if (!e.shiftKey) p.onSelect([]);
      return begin(e, { kind: "frame", start: at, base: e.shiftKey ? selection : [] });
    }
    const previous = lastPress.current;
    lastPress.current = { id: element.id, at: e.timeStamp };
    if (!e.shiftKey && previous?.id === element.id && e.timeStamp - previous.at <= DOUBLE_PRESS_MS && element.kind !== "image" && element.kind !== "line") {
      lastPress.current = null;
      p.onSelect([element.id]);
      p.onEdit({ id: element.id });
      return;
    }
    const group = expandToGroups(deck, slide.id, [element.id]);
    let ids: readonly string[];
    if (e.shiftKey) ids = selection.includes(element.id) ? selection.filter((x) => !group.includes(x)) : [...selection, ...group.filter((x) => !selection.includes(x))];
    else ids = selection.includes(element.id) ? selection : group;
    p.onSelect(ids);
    if (ids.includes(element.id)) begin(e, { kind: "move", start: at, ids });
  };

  const move = (e: ReactPointerEvent) => {
    const l = live.current;
    if (!l) return;
    if (!l.moved && Math.hypot(e.clientX - l.screen.x, e.clientY - l.screen.y) < DRAG_START) return;
    l.moved = true;
    const step = gestureStep(deck, slide, l.gesture, slidePoint(e), { shift: e.shiftKey, alt: e.altKey }, scale);
    setPreview({ deck: step.deck, guides: step.guides ?? [], frame: step.frame ?? null });
  };

  const up = (e: ReactPointerEvent) => {
    const l = live.current;
    live.current = null;
    setPreview(null);
    if (!l || !l.moved) return;
    const step = gestureStep(deck, slide, l.gesture, slidePoint(e), { shift: e.shiftKey, alt: e.altKey }, scale, true);
    if (step.selection) p.onSelect(step.selection);
    if (step.deck !== deck) p.onCommit(step.deck);
    const g = l.gesture;
    if (g.kind === "draw") p.onDrawn(g.element.id, g.element.kind === "text");
    if (g.kind === "drawLine") p.onDrawn(g.line.id, false);
  };

  const finishText = (doc: RichTextDoc | null) => {
    const id = editing?.id;
    p.onEdit(null);
    if (doc && id) p.onCommit(updateElement(deck, slide.id, id, { doc }));
  };
  const left = Math.max(CANVAS_MARGIN, (size.w - deck.size.w * scale) / 2);
  const top = Math.max(CANVAS_MARGIN, (size.h - deck.size.h * scale) / 2);

  return (
    <div ref={box} className="relative flex-1 overflow-auto bg-sunken" data-testid="deck-canvas" data-zoom={Math.round(scale * 100) / 100}>
      {scale > 0 && (
        <div style={{ position: "relative", width: deck.size.w * scale + left + CANVAS_MARGIN, height: deck.size.h * scale + top + CANVAS_MARGIN }}>
          <div
            ref={surface}
            style={{ position: "absolute", left, top, transform: `scale(${scale})`, transformOrigin: "0 0", boxShadow: "0 1px 6px rgba(0,0,0,.25)", cursor: tool.kind === "select" ? undefined : "crosshair", touchAction: "none" }}
            onPointerDown={down}
            onPointerMove={move}
            onPointerUp={up}
          >
            <SlideView deck={shown} slide={shownSlide} editingId={editing?.id} placeholder={(el) => { const key = placeholderKey(el); return key ? t(key) : undefined; }}>
              <Overlays deck={shown} scope={scope} selection={selection} editingId={editing?.id ?? null} scale={scale} guides={preview?.guides ?? []} frame={preview?.frame ?? null} />
              {editingElement && (editingElement.kind === "text" || editingElement.kind === "shape") && (
                <RichTextBox key={editingElement.id} deck={deck} slide={slide} element={editingElement} startChar={editing?.startChar} label={t("editor.textLabel")} finisher={textFinisher} onView={p.onTextView} onDone={finishText} />
              )}
              {editingElement && (editingElement.kind === "table" || editingElement.kind === "chart") && (
                <CellsEditor
                  key={editingElement.id}
                  element={editingElement}
                  theme={deck.theme}
                  scale={scale}
                  onDone={(cells) => {
                    p.onEdit(null);
                    if (cells) p.onCommit(replaceElement(deck, slide.id, { ...editingElement, cells }));
                  }}
                />
              )}
            </SlideView>
          </div>
        </div>
      )}
    </div>
  );
}
