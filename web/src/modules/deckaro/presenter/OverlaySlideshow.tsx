// The slideshow of a document's slides with their drawings: a presenter view (slide, next
// slide, notes, timer) and an audience view (the slide alone on black) in one window,
// stepping through each slide's shape animations. Slides are drawn as the view's cards draw
// them (theme, title placement, the drawing's SVG with its arrowheads and labels); only the
// animations are added here.
import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import type { DocumentSection } from "../book/documentNodes";
import { SlideCard } from "../book/Previews";
import type { DocumentSlideTheme } from "../book/themes";
import { decorationsInForce, slideOverlay, type DocumentOverlay, type OverlayShape, type SlideOverlay } from "../overlays/model";
import { SURFACE_H, SURFACE_W } from "../overlays/model";
import { connectorFadeStyle, EFFECT_KEYFRAMES, effectStyle } from "../overlays/effects";
import { connectorSvg, shapeSvg } from "../overlays/overlaySvg";
import { clockText, createStopwatch, elapsedMs, formatElapsed, resetStopwatch, toggleStopwatch } from "./stopwatch";
import { buildTimeline, showAt, stepBack, stepForward, type Timeline } from "./timeline";

export interface OverlaySlideshowProps {
  readonly sections: readonly DocumentSection[];
  readonly theme: DocumentSlideTheme;
  readonly overlays: DocumentOverlay;
  onClose(): void;
}

/** SVG text of the export placed in a group of the live drawing (every value escaped by its writer). */
const Svg = ({ text, style, testId }: { text: string; style?: React.CSSProperties; testId?: string }) => <g style={style} data-testid={testId} dangerouslySetInnerHTML={{ __html: text }} />;

/** The slide's drawing with `shown` steps of its timeline played. */
function AnimatedDrawing({ overlay, decorations, timeline, shown }: { overlay: SlideOverlay; decorations: readonly OverlayShape[]; timeline: Timeline; shown: number }) {
  const byShape = new Map(timeline.items.map((item) => [item.shape.id, item]));
  const hidden = new Set(timeline.items.filter((i) => i.step >= shown && i.effect !== "emphasis-pulse").map((i) => i.shape.id));
  return (
    <svg className="deckaro-overlay pointer-events-none absolute inset-0 h-full w-full" viewBox={`0 0 ${SURFACE_W} ${SURFACE_H}`} preserveAspectRatio="xMidYMid meet" aria-hidden>
      <style>{EFFECT_KEYFRAMES}</style>
      {decorations.map((shape) => <Svg key={shape.id} text={shapeSvg(shape)} />)}
      {overlay.shapes.map((shape) => {
        if (hidden.has(shape.id)) return null;
        const item = byShape.get(shape.id);
        const playing = item && item.step < shown;
        const style = playing ? effectStyle(item.effect, item.duration, item.start) : undefined;
        return <Svg key={shape.id} text={shapeSvg(shape)} style={style} testId={playing ? "show-animated" : undefined} />;
      })}
      {overlay.connectors.map((c) => {
        if (hidden.has(c.from.shapeId) || hidden.has(c.to.shapeId)) return null;
        const text = connectorSvg(c, overlay.shapes);
        if (!text) return null;
        const fades = byShape.has(c.from.shapeId) || byShape.has(c.to.shapeId);
        return <Svg key={c.id} text={text} style={fades ? connectorFadeStyle() : undefined} />;
      })}
    </svg>
  );
}

export function OverlaySlideshow({ sections: slides, theme, overlays, onClose }: OverlaySlideshowProps) {
  const { t, i18n } = useTranslation("deckaro-overlays");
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
  const drawingOf = (n: number, shown: number) => <AnimatedDrawing overlay={slideOverlay(overlays, n)} decorations={decorations} timeline={timelines[n]} shown={shown} />;
  const stage = (
    <div className="w-full" style={{ maxWidth: "calc((100vh - 96px) * 16 / 9)" }} onClick={forward} data-testid="show-stage">
      <SlideCard section={slides[index]} index={index} count={slides.length} theme={theme} drawingView={drawingOf(index, position.shown)} className="w-full" />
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
        <span>{clockText(now, i18n.language)}</span>
        <h3 className="font-semibold">{t("slideshow.next")}</h3>
        {index < slides.length - 1 ? (
          <SlideCard section={slides[index + 1]} index={index + 1} count={slides.length} theme={theme} drawingView={drawingOf(index + 1, timelines[index + 1].steps)} className="w-[328px] border border-line" />
        ) : (
          <p className="text-muted">{t("slideshow.last")}</p>
        )}
        <h3 className="font-semibold">{t("slideshow.notes")}</h3>
        <p className="whitespace-pre-wrap">{notes || t("slideshow.noNotes")}</p>
      </aside>
    </div>
  );
}
