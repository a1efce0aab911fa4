// The slide on the editing surface: select by pressing, move by dragging, edit by double
// click. A drag shows a preview deck and commits once, on release.
import { useEffect, useLayoutEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { useTranslation } from "react-i18next";
import { isElementEditable } from "../model/drawing";
import { docOfLines, docText } from "../model/text";
import type { DeckDocument, Slide, SlideElement } from "../model/types";
import { moveElements, replaceElement, slideScope, updateElement } from "../ops/elements";
import { SlideView } from "../render/SlideView";
import { placeholderKey } from "../render/textStyle";
import { cellsToText, textToCells } from "./cells";

const DRAG_START = 3;
const DOUBLE_PRESS_MS = 450;
const MARGIN = 24;

interface Drag {
  readonly startX: number;
  readonly startY: number;
  readonly ids: readonly string[];
  moved: boolean;
}

export interface CanvasProps {
  readonly deck: DeckDocument;
  readonly slide: Slide;
  readonly selection: readonly string[];
  readonly editingId: string | null;
  onSelect(ids: readonly string[]): void;
  onEdit(id: string | null): void;
  onCommit(deck: DeckDocument): void;
}

function boundsOf(e: SlideElement) {
  if (e.kind !== "line") return { x: e.x, y: e.y, w: e.w, h: e.h };
  const x = Math.min(e.from.x, e.to.x), y = Math.min(e.from.y, e.to.y);
  return { x, y, w: Math.abs(e.to.x - e.from.x), h: Math.abs(e.to.y - e.from.y) };
}

function Editing({ element, deck, slide, scale, onDone }: { element: SlideElement; deck: DeckDocument; slide: Slide; scale: number; onDone(deck: DeckDocument): void }) {
  const { t } = useTranslation("deckaro");
  const cells = element.kind === "table" || element.kind === "chart";
  const initial = cells ? cellsToText(element.cells) : element.kind === "text" || element.kind === "shape" ? docText(element.doc) : "";
  const [text, setText] = useState(initial);
  const field = useRef<HTMLTextAreaElement>(null);
  // Focused once the press that opened it has run its course: that press would move the focus away.
  useEffect(() => {
    const timer = setTimeout(() => field.current?.focus(), 0);
    return () => clearTimeout(timer);
  }, []);
  const b = boundsOf(element);
  const finish = () => {
    if (text === initial) return onDone(deck);
    if (cells) onDone(replaceElement(deck, slide.id, { ...element, cells: textToCells(text) } as SlideElement));
    else onDone(updateElement(deck, slide.id, element.id, { doc: docOfLines(text) } as Partial<SlideElement>));
  };
  return (
    <textarea
      ref={field}
      data-testid="element-editor"
      aria-label={cells ? t("editor.cellsLabel") : t("editor.textLabel")}
      value={text}
      onChange={(e) => setText(e.target.value)}
      onBlur={finish}
      onKeyDown={(e) => {
        const area = e.target as HTMLTextAreaElement;
        if (e.key === "Escape") area.blur();
        // In cells, Tab separates two cells of a row rather than leaving the editor.
        if (e.key === "Tab" && cells) {
          e.preventDefault();
          area.setRangeText("\t", area.selectionStart, area.selectionEnd, "end");
          setText(area.value);
        }
        e.stopPropagation();
      }}
      onPointerDown={(e) => e.stopPropagation()}
      style={{ position: "absolute", left: b.x, top: b.y, width: Math.max(b.w, 120), height: Math.max(b.h, cells ? 160 : 60), fontSize: 14 / scale, zIndex: 10, background: "white", color: "#111827", border: "2px solid #2563eb", padding: 4 / scale, resize: "none" }}
    />
  );
}

export function Canvas({ deck, slide, selection, editingId, onSelect, onEdit, onCommit }: CanvasProps) {
  const { t } = useTranslation("deckaro");
  const box = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ w: 0, h: 0 });
  const [preview, setPreview] = useState<DeckDocument | null>(null);
  const drag = useRef<Drag | null>(null);
  const lastPress = useRef<{ id: string; at: number } | null>(null);
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    const measure = () => setSize({ w: el.clientWidth, h: el.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  const scale = Math.min(4, Math.max(0.1, Math.min((size.w - 2 * MARGIN) / deck.size.w, (size.h - 2 * MARGIN) / deck.size.h)));
  const shown = preview ?? deck;
  const shownSlide = shown.slides.find((s) => s.id === slide.id) ?? slide;
  const scope = slideScope(shown, slide.id);
  const editing = editingId ? scope.find((e) => e.id === editingId) : undefined;

  const down = (e: ReactPointerEvent) => {
    const id = (e.target as Element).closest("[data-element-id]")?.getAttribute("data-element-id") ?? null;
    const element = id ? scope.find((x) => x.id === id) : undefined;
    if (!element || !isElementEditable(deck, element)) {
      onSelect([]);
      return;
    }
    const previous = lastPress.current;
    lastPress.current = { id: element.id, at: e.timeStamp };
    if (!e.shiftKey && previous?.id === element.id && e.timeStamp - previous.at <= DOUBLE_PRESS_MS && element.kind !== "image" && element.kind !== "line") {
      lastPress.current = null;
      onSelect([element.id]);
      onEdit(element.id);
      return;
    }
    const ids = e.shiftKey ? (selection.includes(element.id) ? selection.filter((x) => x !== element.id) : [...selection, element.id]) : selection.includes(element.id) ? selection : [element.id];
    onSelect(ids);
    drag.current = { startX: e.clientX, startY: e.clientY, ids, moved: false };
    (e.currentTarget as Element).setPointerCapture?.(e.pointerId);
  };
  const move = (e: ReactPointerEvent) => {
    const d = drag.current;
    if (!d) return;
    const dx = e.clientX - d.startX, dy = e.clientY - d.startY;
    if (!d.moved && Math.hypot(dx, dy) < DRAG_START) return;
    d.moved = true;
    setPreview(moveElements(deck, slide.id, d.ids, Math.round((dx / scale) * 100) / 100, Math.round((dy / scale) * 100) / 100));
  };
  const up = () => {
    const d = drag.current;
    drag.current = null;
    if (d?.moved && preview) onCommit(preview);
    setPreview(null);
  };

  return (
    <div ref={box} className="relative flex-1 overflow-hidden bg-sunken" data-testid="deck-canvas">
      {scale > 0 && (
        <div
          style={{ position: "absolute", left: Math.max(MARGIN, (size.w - deck.size.w * scale) / 2), top: Math.max(MARGIN, (size.h - deck.size.h * scale) / 2), transform: `scale(${scale})`, transformOrigin: "0 0", boxShadow: "0 1px 6px rgba(0,0,0,.25)" }}
          onPointerDown={down}
          onPointerMove={move}
          onPointerUp={up}
        >
          <SlideView deck={shown} slide={shownSlide} editingId={editingId} placeholder={(el) => { const key = placeholderKey(el); return key ? t(key) : undefined; }}>
            {scope
              .filter((el) => selection.includes(el.id))
              .map((el) => {
                const b = boundsOf(el);
                return <div key={`sel-${el.id}`} data-testid="selection-frame" style={{ position: "absolute", left: b.x - 2, top: b.y - 2, width: b.w + 4, height: b.h + 4, outline: `${2 / scale}px solid #2563eb`, pointerEvents: "none" }} />;
              })}
            {editing && <Editing key={editing.id} element={editing} deck={deck} slide={slide} scale={scale} onDone={(next) => { onEdit(null); onCommit(next); }} />}
          </SlideView>
        </div>
      )}
    </div>
  );
}
