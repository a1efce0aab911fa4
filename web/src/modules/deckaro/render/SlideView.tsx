// One slide drawn at its own size in slide pixels; views scale it with one transform.
import { useLayoutEffect, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { isDocEmpty } from "../model/text";
import { resolveColor, slideElements } from "../model/drawing";
import type { BoxElement, DeckDocument, LineElement, LineEnd, Slide, SlideElement } from "../model/types";
import { anchorPoint } from "../ops/geometry";
import { RichTextView } from "./RichTextView";
import { SlideChart } from "../../../ui/chart/SlideChart";
import { SlideTable } from "./SlideTable";
import { dashPattern, shapePath, shapeTextInset } from "./shapePath";
import { slideTextStyle } from "./textStyle";

export interface SlideViewProps {
  readonly deck: DeckDocument;
  readonly slide: Slide;
  readonly forPrint?: boolean;
  readonly editingId?: string | null;
  readonly placeholder?: (element: SlideElement) => string | undefined;
  readonly children?: ReactNode;
}

function endPoint(end: LineEnd, candidates: readonly SlideElement[]) {
  const target = end.attach && candidates.find((e) => e.id === end.attach!.id);
  return target && target.kind !== "line" && end.attach ? anchorPoint(target, end.attach.anchor) : { x: end.x, y: end.y };
}

export function lineRoute(line: LineElement, candidates: readonly SlideElement[]) {
  const a = endPoint(line.from, candidates), b = endPoint(line.to, candidates);
  if (line.routing !== "elbow") return [a, b];
  const t = line.elbow ?? 0.5;
  const vertical = line.from.attach?.anchor === "top" || line.from.attach?.anchor === "bottom";
  if (vertical) {
    const m = a.y + (b.y - a.y) * t;
    return [a, { x: a.x, y: m }, { x: b.x, y: m }, b];
  }
  const m = a.x + (b.x - a.x) * t;
  return [a, { x: m, y: a.y }, { x: m, y: b.y }, b];
}

function SlideLineView({ deck, line, candidates }: { deck: DeckDocument; line: LineElement; candidates: readonly SlideElement[] }) {
  const points = lineRoute(line, candidates);
  const d = points.map((p, i) => `${i ? "L" : "M"}${p.x} ${p.y}`).join(" ");
  const color = resolveColor(deck.theme, line.stroke.color) ?? deck.theme.colors.text;
  const width = line.stroke.width;
  const head = (tip: { x: number; y: number }, from: { x: number; y: number }) => {
    const len = Math.max(8, 4 * width), a = Math.atan2(tip.y - from.y, tip.x - from.x);
    const wing = (v: number) => `${(tip.x - len * Math.cos(a + v)).toFixed(2)} ${(tip.y - len * Math.sin(a + v)).toFixed(2)}`;
    return `M${wing(0.42)} L${tip.x.toFixed(2)} ${tip.y.toFixed(2)} L${wing(-0.42)}`;
  };
  const common = { fill: "none", stroke: color, strokeWidth: width, strokeLinecap: "round" as const, strokeLinejoin: "round" as const };
  return (
    <svg width={deck.size.w} height={deck.size.h} style={{ position: "absolute", left: 0, top: 0, overflow: "visible", pointerEvents: "none" }}>
      <path d={d} fill="none" stroke="transparent" strokeWidth={Math.max(14, width + 10)} style={{ pointerEvents: "stroke" }} data-element-id={line.id} />
      <path d={d} {...common} strokeDasharray={dashPattern(line.stroke.dash, width)} />
      {line.to.arrow && <path d={head(points[points.length - 1], points[points.length - 2])} {...common} />}
      {line.from.arrow && <path d={head(points[0], points[1])} {...common} />}
    </svg>
  );
}

function BoxView({ deck, slide, element, editing, hint }: { deck: DeckDocument; slide: Slide; element: BoxElement; editing: boolean; hint?: string }) {
  const { theme } = deck;
  const style: CSSProperties = {
    position: "absolute", left: element.x, top: element.y, width: element.w, height: element.h,
    ...(element.rotation && { transform: `rotate(${element.rotation}deg)` }),
  };
  let inner: ReactNode = null;
  if (element.kind === "image") inner = <img src={element.src} alt={element.alt ?? ""} draggable={false} style={{ width: "100%", height: "100%", objectFit: element.fit }} />;
  else if (element.kind === "table") inner = editing ? null : <SlideTable theme={theme} element={element} />;
  else if (element.kind === "chart") inner = editing ? null : <SlideChart theme={theme} element={element} />;
  else {
    const ts = slideTextStyle(deck, slide, element);
    const inset = element.kind === "shape" ? shapeTextInset(element.shape) : { x: 0, y: 0 };
    const fill = resolveColor(theme, element.fill ?? undefined);
    const stroke = element.stroke ? resolveColor(theme, element.stroke.color) : undefined;
    const showText = element.doc && !editing;
    const empty = element.doc ? isDocEmpty(element.doc) : true;
    inner = (
      <>
        {element.kind === "shape" ? (
          <svg width={element.w} height={element.h} style={{ position: "absolute", inset: 0, overflow: "visible", ...(element.shadow && { filter: "drop-shadow(0 4px 8px rgba(0,0,0,0.25))" }) }}>
            <path d={shapePath(element.shape, element.w, element.h)} fill={fill ?? "none"} stroke={stroke ?? "none"} strokeWidth={element.stroke?.width ?? 0} strokeDasharray={element.stroke ? dashPattern(element.stroke.dash, element.stroke.width) : undefined} strokeLinejoin="round" />
          </svg>
        ) : (fill || stroke) ? (
          <div style={{ position: "absolute", inset: 0, background: fill, boxSizing: "border-box", border: stroke && element.stroke ? `${element.stroke.width}px ${element.stroke.dash} ${stroke}` : undefined }} />
        ) : null}
        {showText && (
          <div
            style={{
              position: "absolute", left: inset.x * element.w, right: inset.x * element.w, top: inset.y * element.h, bottom: inset.y * element.h,
              padding: ts.padding, display: "flex", flexDirection: "column",
              justifyContent: ts.vAlign === "middle" ? "center" : ts.vAlign === "bottom" ? "flex-end" : "flex-start",
              fontFamily: ts.fontFamily, fontSize: `${ts.sizePt}pt`, fontWeight: ts.weight, color: ts.color, textAlign: ts.align,
            }}
          >
            {empty && hint ? <p style={{ margin: 0, opacity: 0.45 }}>{hint}</p> : <RichTextView doc={element.doc!} />}
          </div>
        )}
      </>
    );
  }
  return (
    <div style={style} data-element-id={element.id} data-kind={element.kind}>
      {inner}
    </div>
  );
}

export function SlideView({ deck, slide, forPrint, editingId, placeholder, children }: SlideViewProps) {
  const candidates = [...deck.shared, ...slide.elements];
  const background = resolveColor(deck.theme, slide.background) ?? deck.theme.colors.background;
  return (
    <div
      data-testid="slide-view"
      style={{ position: "relative", width: deck.size.w, height: deck.size.h, overflow: "hidden", background, color: deck.theme.colors.text }}
    >
      {slideElements(deck, slide, { forPrint }).map((e) =>
        e.kind === "line" ? (
          <SlideLineView key={e.id} deck={deck} line={e} candidates={candidates} />
        ) : (
          <BoxView key={e.id} deck={deck} slide={slide} element={e} editing={e.id === editingId} hint={placeholder?.(e)} />
        ),
      )}
      {children}
    </div>
  );
}

/**
 * The slide scaled to fit its container both ways (min of the two ratios) and centred in it.
 * A container without a height of its own gets the slide's proportions.
 */
export function ScaledSlide({ deck, slide, className }: { deck: DeckDocument; slide: Slide; className?: string }) {
  const box = useRef<HTMLDivElement>(null);
  const [room, setRoom] = useState({ w: 0, h: 0 });
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    const measure = () => setRoom({ w: el.clientWidth, h: el.clientHeight });
    measure();
    if (typeof ResizeObserver === "undefined") {
      window.addEventListener("resize", measure);
      return () => window.removeEventListener("resize", measure);
    }
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  const scale = Math.max(0, Math.min(room.w / deck.size.w, room.h / deck.size.h));
  const w = deck.size.w * scale;
  const h = deck.size.h * scale;
  return (
    <div ref={box} className={className} style={{ position: "relative", width: "100%", height: "100%", aspectRatio: `${deck.size.w} / ${deck.size.h}`, overflow: "hidden" }}>
      {scale > 0 && (
        <div data-testid="scaled-slide" data-slide={slide.id} style={{ position: "absolute", left: (room.w - w) / 2, top: (room.h - h) / 2, width: w, height: h, overflow: "hidden" }}>
          <div style={{ transform: `scale(${scale})`, transformOrigin: "0 0" }}>
            <SlideView deck={deck} slide={slide} forPrint />
          </div>
        </div>
      )}
    </div>
  );
}

/** A rail thumbnail: `width` pixels wide, not for print, so instruction boxes and non-printing layers show. */
export function SlideThumbnail({ deck, slide, width }: { deck: DeckDocument; slide: Slide; width: number }) {
  const scale = width / deck.size.w;
  return (
    <div style={{ position: "relative", width, height: Math.round(deck.size.h * scale), overflow: "hidden" }}>
      <div style={{ transform: `scale(${scale})`, transformOrigin: "0 0" }}>
        <SlideView deck={deck} slide={slide} />
      </div>
    </div>
  );
}
