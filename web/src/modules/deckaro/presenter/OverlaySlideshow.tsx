// The slideshow of a document's slides with their drawings: a presenter view (slide, next
// slide, notes, timer) and an audience view (the slide alone on black) in one window,
// stepping through each slide's shape animations.
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { connectorRoute } from "../overlays/geometry";
import { decorationsInForce, slideOverlay, type DocumentOverlay, type OverlayShape, type SlideOverlay } from "../overlays/model";
import { SURFACE_H, SURFACE_W } from "../overlays/model";
import { ShapeView } from "../overlays/ShapeView";
import { createStopwatch, elapsedMs, formatElapsed, resetStopwatch, toggleStopwatch } from "./stopwatch";
import { buildTimeline, showAt, stepBack, stepForward, type Timeline } from "./timeline";

export interface DocumentSlide {
  readonly title: string;
  /** The slide's text, drawn over its drawing. */
  readonly body: ReactNode;
}

/** The colours of the slides, six hexadecimal digits each. */
export interface SlideshowColours {
  readonly background: string;
  readonly text: string;
  readonly accent: string;
}

const PLAIN: SlideshowColours = { background: "FFFFFF", text: "111827", accent: "111827" };

export interface OverlaySlideshowProps {
  readonly slides: readonly DocumentSlide[];
  readonly overlays: DocumentOverlay;
  readonly colours?: SlideshowColours;
  onClose(): void;
}

const KEYFRAMES = `
@keyframes vx-fade { from { opacity: 0 } to { opacity: 1 } }
@keyframes vx-zoom { from { opacity: 0; transform: scale(0.7) } to { opacity: 1; transform: scale(1) } }
@keyframes vx-slide-left { from { opacity: 0; transform: translateX(6px) } to { opacity: 1; transform: none } }
@keyframes vx-slide-right { from { opacity: 0; transform: translateX(-6px) } to { opacity: 1; transform: none } }
@keyframes vx-slide-up { from { opacity: 0; transform: translateY(5px) } to { opacity: 1; transform: none } }
@keyframes vx-rise { from { opacity: 0; transform: translateY(2px) } to { opacity: 1; transform: none } }
@keyframes vx-emphasis-pulse { 0% { transform: scale(1) } 50% { transform: scale(1.06) } 100% { transform: scale(1) } }
`;

const reducedMotion = () => typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches;

function AnimatedSlide({ overlay, decorations, timeline, shown }: { overlay: SlideOverlay; decorations: readonly OverlayShape[]; timeline: Timeline; shown: number }) {
  const still = reducedMotion();
  const byShape = new Map(timeline.items.map((item) => [item.shape.id, item]));
  const hidden = new Set(timeline.items.filter((i) => i.step >= shown && i.effect !== "emphasis-pulse").map((i) => i.shape.id));
  return (
    <svg viewBox={`0 0 ${SURFACE_W} ${SURFACE_H}`} preserveAspectRatio="xMidYMid meet" className="absolute inset-0 h-full w-full" aria-hidden>
      <style>{KEYFRAMES}</style>
      {decorations.map((shape) => <ShapeView key={shape.id} shape={shape} />)}
      {overlay.shapes.map((shape) => {
        const item = byShape.get(shape.id);
        if (hidden.has(shape.id)) return null;
        const playing = item && item.step < shown;
        const style = playing
          ? {
              animation: `vx-${item.effect} ${still ? 0.001 : item.duration}s ease-out ${still ? 0 : item.start}s both`,
              transformBox: "fill-box" as const,
              transformOrigin: "center",
            }
          : undefined;
        return (
          <g key={shape.id} style={style}>
            <ShapeView shape={shape} />
          </g>
        );
      })}
      {overlay.connectors.map((c) => {
        if (hidden.has(c.from.shapeId) || hidden.has(c.to.shapeId)) return null;
        const route = connectorRoute(c, overlay.shapes);
        if (!route) return null;
        const fades = byShape.has(c.from.shapeId) || byShape.has(c.to.shapeId);
        return <polyline key={c.id} points={route.points.map((p) => `${p.x},${p.y}`).join(" ")} fill="none" stroke={`#${c.strokeColor}`} strokeWidth={c.strokeWidth} style={fades ? { animation: "vx-fade 0.3s ease-out both" } : undefined} />;
      })}
    </svg>
  );
}

export function OverlaySlideshow({ slides, overlays, colours = PLAIN, onClose }: OverlaySlideshowProps) {
  const { t } = useTranslation("deckaro-overlays");
  const timelines = useMemo(() => slides.map((_, i) => buildTimeline(slideOverlay(overlays, i).shapes)), [slides, overlays]);
  const [position, setPosition] = useState(() => (slides.length ? showAt(0, timelines) : { slide: 0, shown: 0 }));
  const [audience, setAudience] = useState(false);
  const [watch, setWatch] = useState(() => createStopwatch(true, Date.now()));
  const [now, setNow] = useState(() => Date.now());
  const decorations = decorationsInForce(overlays);
  const forward = () => setPosition((p) => stepForward(p, timelines));
  const back = () => setPosition((p) => stepBack(p, timelines));
  const toggleFull = () => void (document.fullscreenElement ? document.exitFullscreen() : document.documentElement.requestFullscreen())?.catch(() => undefined);

  useEffect(() => {
    const tick = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(tick);
  }, []);

  useEffect(() => {
    if (!slides.length) return;
    const onKey = (event: KeyboardEvent) => {
      const k = event.key;
      event.stopPropagation();
      if (k === "ArrowRight" || k === " " || k === "PageDown") forward();
      else if (k === "ArrowLeft" || k === "PageUp") back();
      else if (k === "Home") setPosition(showAt(0, timelines));
      else if (k === "End") setPosition(showAt(slides.length - 1, timelines));
      else if (k === "v" || k === "V") setAudience((a) => !a);
      else if (k === "f" || k === "F") toggleFull();
      else if (k === "t" || k === "T") setWatch((w) => toggleStopwatch(w, Date.now()));
      else if (k === "r" || k === "R") setWatch((w) => resetStopwatch(w, Date.now()));
      else if (k === "Escape") {
        if (document.fullscreenElement) void document.exitFullscreen().catch(() => undefined);
        else onClose();
      } else return;
      event.preventDefault();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  });

  if (!slides.length)
    return (
      <div className="fixed inset-0 z-50 flex flex-col items-center justify-center gap-3 bg-page" data-testid="overlay-slideshow">
        <p>{t("slideshow.empty")}</p>
        <button type="button" className="rounded border border-line px-2 py-1" onClick={onClose}>{t("slideshow.close")}</button>
      </div>
    );

  const index = position.slide;
  const current = slides[index];
  const stage = (
    <div className="relative w-full overflow-hidden" style={{ aspectRatio: "16 / 9", maxWidth: "calc((100vh - 96px) * 16 / 9)", background: `#${colours.background}`, color: `#${colours.text}` }} onClick={forward}>
      <AnimatedSlide overlay={slideOverlay(overlays, index)} decorations={decorations} timeline={timelines[index]} shown={position.shown} />
      <div className="absolute inset-0 p-[4%]">
        <h2 className="font-bold" style={{ fontSize: "min(2.5rem, 4vw)", color: `#${colours.accent}` }}>{current.title || t("slideshow.untitled", { n: index + 1 })}</h2>
        <div style={{ fontSize: "min(1.25rem, 2.5vw)", lineHeight: 1.5 }}>{current.body}</div>
      </div>
    </div>
  );
  const counter = `${index + 1} / ${slides.length}`;
  const atStart = index === 0 && position.shown === showAt(0, timelines).shown;
  const atEnd = index === slides.length - 1 && position.shown >= timelines[index].steps;

  if (audience)
    return (
      <div className="fixed inset-0 z-50 flex items-center justify-center bg-black" data-testid="overlay-slideshow" data-view="audience">
        {stage}
        <div className="absolute right-2 top-2 flex gap-2 text-sm text-white">
          <span>{counter}</span>
          <button type="button" onClick={toggleFull}>{t("slideshow.fullScreen")}</button>
          <button type="button" onClick={() => setAudience(false)}>{t("slideshow.presenter")}</button>
          <button type="button" onClick={onClose}>{t("slideshow.close")}</button>
        </div>
      </div>
    );

  const notes = slideOverlay(overlays, index).notes?.trim();
  return (
    <div className="fixed inset-0 z-50 flex gap-4 bg-page p-4" data-testid="overlay-slideshow" data-view="presenter" data-slide={index} data-shown={position.shown}>
      <div className="flex min-w-0 flex-1 flex-col gap-2">
        {stage}
        <div className="flex items-center gap-2">
          <button type="button" className="rounded border border-line px-2 py-1" disabled={atStart} onClick={back}>{t("slideshow.previous")}</button>
          <span>{counter}</span>
          <button type="button" className="rounded border border-line px-2 py-1" disabled={atEnd} onClick={forward}>{t("slideshow.forward")}</button>
          <button type="button" className="ml-auto rounded border border-line px-2 py-1" onClick={() => setAudience(true)}>{t("slideshow.audience")}</button>
          <button type="button" className="rounded border border-line px-2 py-1" onClick={toggleFull}>{t("slideshow.fullScreen")}</button>
          <button type="button" className="rounded border border-line px-2 py-1" onClick={onClose}>{t("slideshow.close")}</button>
        </div>
      </div>
      <aside className="flex w-[344px] shrink-0 flex-col gap-3">
        <h3 className="font-semibold">{t("slideshow.timer")}</h3>
        <span className="font-mono text-2xl">{formatElapsed(elapsedMs(watch, now))}</span>
        <div className="flex gap-2">
          <button type="button" className="rounded border border-line px-2 py-1" onClick={() => setWatch((w) => toggleStopwatch(w, Date.now()))}>{watch.running ? t("slideshow.pause") : t("slideshow.start")}</button>
          <button type="button" className="rounded border border-line px-2 py-1" onClick={() => setWatch((w) => resetStopwatch(w, Date.now()))}>{t("slideshow.reset")}</button>
        </div>
        <span>{new Date(now).toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" })}</span>
        <h3 className="font-semibold">{t("slideshow.next")}</h3>
        {index < slides.length - 1 ? (
          <div className="relative w-[328px] overflow-hidden border border-line" style={{ aspectRatio: "16 / 9", background: `#${colours.background}`, color: `#${colours.text}` }}>
            <AnimatedSlide overlay={slideOverlay(overlays, index + 1)} decorations={decorations} timeline={timelines[index + 1]} shown={timelines[index + 1].steps} />
            <p className="absolute left-2 top-1 text-xs font-bold">{slides[index + 1].title || t("slideshow.untitled", { n: index + 2 })}</p>
          </div>
        ) : (
          <p className="text-muted">{t("slideshow.last")}</p>
        )}
        <h3 className="font-semibold">{t("slideshow.notes")}</h3>
        <p className="whitespace-pre-wrap">{notes || t("slideshow.noNotes")}</p>
      </aside>
    </div>
  );
}
