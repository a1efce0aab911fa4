// The speaker's desk: the current and next slide, the notes, the stopwatch and the clock,
// over the editor, while the audience window shows the current slide. The desk alone owns
// the position; the audience window's requests come back to it over the channel.
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { DeckDocument } from "../model/types";
import { ScaledSlide } from "../render/SlideView";
import { channelName, readAudienceMessage, type DeskMessage } from "./channel";
import { keyDirection, navigate, projection, type Direction, type Position } from "./navigation";
import { openProjection } from "./session";
import { clockText, createStopwatch, elapsedMs, formatElapsed, resetStopwatch, toggleStopwatch } from "./stopwatch";

export type LinkState = "opening" | "connected" | "blocked" | "closed";

const NOTE_SIZES = [14, 16, 18, 22, 26, 32];
const CLOCK_EVERY_MS = 500;
const button = "rounded border border-line px-2 py-1 text-sm disabled:opacity-40";

export interface PresenterDeskProps {
  readonly deck: DeckDocument;
  readonly startId: string | null;
  onEnd(): void;
}

export function PresenterDesk({ deck, startId, onEnd }: PresenterDeskProps) {
  const { t, i18n } = useTranslation("deckaro-present");
  const [shown] = useState(() => projection(deck, startId));
  const count = shown.deck.slides.length;
  const [position, setPosition] = useState<Position>(shown.start);
  const [link, setLink] = useState<LinkState>("opening");
  const [watch, setWatch] = useState(() => createStopwatch(true, Date.now()));
  const [now, setNow] = useState(() => Date.now());
  const [noteSize, setNoteSize] = useState(2);
  const desk = useRef<HTMLDivElement>(null);
  const current = useRef(position);
  current.current = position;
  const post = useRef<(message: DeskMessage) => void>(() => undefined);
  const move = (dir: Direction) => setPosition((p) => navigate(p, dir, count));

  useEffect(() => {
    const session = openProjection(t("windowTitle"));
    const line = new BroadcastChannel(channelName(session.channel));
    post.current = (message) => line.postMessage(message);
    line.onmessage = (event: MessageEvent) => {
      const message = readAudienceMessage(event.data);
      if (!message) return;
      if (message.type === "hello") {
        post.current({ type: "deck", deck: shown.deck as unknown as Record<string, unknown>, ...current.current });
        setLink("connected");
      } else if (message.type === "bye") setLink("closed");
      else setPosition((p) => navigate(p, message.dir, count));
    };
    void session.ready.then((opened) => opened || setLink("blocked"));
    return () => {
      post.current({ type: "close" });
      post.current = () => undefined;
      session.close();
      line.close();
    };
    // One audience window per desk: the session lives exactly as long as the desk.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => post.current({ type: "goto", ...position }), [position]);

  useEffect(() => {
    desk.current?.focus();
    const clock = setInterval(() => setNow(Date.now()), CLOCK_EVERY_MS);
    return () => clearInterval(clock);
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      // The editor underneath must not see the speaker's keys.
      event.stopPropagation();
      if (event.key === "Escape") {
        event.preventDefault();
        onEnd();
        return;
      }
      const dir = keyDirection(event.key);
      if (!dir || (event.target instanceof HTMLElement && event.target.tagName === "BUTTON" && (event.key === " " || event.key === "Enter"))) return;
      event.preventDefault();
      move(dir);
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  });

  const slide = shown.deck.slides[position.index];
  const next = shown.deck.slides[position.index + 1];
  const notes = !position.ended && slide?.notes.trim() ? slide.notes : "";
  const clock = clockText(now, i18n.language);

  return (
    <div ref={desk} tabIndex={-1} data-testid="presenter-desk" data-link={link} data-index={position.index} data-ended={position.ended} className="fixed inset-0 z-50 flex flex-col bg-page text-ink outline-none">
      <header className="flex flex-wrap items-center gap-3 border-b border-line px-3 py-2">
        <strong data-testid="desk-counter">{position.ended ? t("desk.end") : t("desk.counter", { n: position.index + 1, total: count })}</strong>
        <span role="status" className={link === "connected" ? "text-sm" : "text-sm text-muted"}>{t(`link.${link}`)}</span>
        <span className="ml-auto font-mono text-3xl tabular-nums" data-testid="desk-elapsed">{formatElapsed(elapsedMs(watch, now))}</span>
        <button type="button" className={button} onClick={() => setWatch((w) => toggleStopwatch(w, Date.now()))}>
          {watch.running ? t("desk.pause") : t("desk.resume")}
        </button>
        <button type="button" className={button} onClick={() => setWatch((w) => resetStopwatch(w, Date.now()))}>{t("desk.reset")}</button>
        <span className="font-mono text-lg tabular-nums">{clock}</span>
        <button type="button" className={button} onClick={onEnd}>{t("desk.finish")}</button>
      </header>
      <div className="flex min-h-0 flex-1 gap-4 p-4">
        <section className="flex w-3/5 flex-col gap-2">
          <div className="min-h-0 flex-1 bg-black">
            {position.ended || !slide ? <p className="p-6 text-white/80">{t("desk.endScreen")}</p> : <ScaledSlide deck={shown.deck} slide={slide} />}
          </div>
          <div className="flex justify-center gap-2">
            <button type="button" className={button} disabled={position.index === 0 && !position.ended} onClick={() => move("prev")}>{t("desk.previous")}</button>
            <button type="button" className={button} disabled={position.ended} onClick={() => move("next")}>{t("desk.next")}</button>
          </div>
        </section>
        <aside className="flex min-w-0 flex-1 flex-col gap-3 overflow-y-auto">
          <h2 className="font-semibold">{t("desk.upNext")}</h2>
          {next && !position.ended ? <ScaledSlide deck={shown.deck} slide={next} className="max-w-sm" /> : <p className="text-muted">{t("desk.lastSlide")}</p>}
          <div className="flex items-center gap-2">
            <h2 className="font-semibold">{t("desk.notes")}</h2>
            <button type="button" className={button} aria-label={t("desk.smaller")} title={t("desk.smaller")} disabled={noteSize === 0} onClick={() => setNoteSize(noteSize - 1)}>A−</button>
            <button type="button" className={button} aria-label={t("desk.larger")} title={t("desk.larger")} disabled={noteSize === NOTE_SIZES.length - 1} onClick={() => setNoteSize(noteSize + 1)}>A+</button>
          </div>
          <p data-testid="desk-notes" className="whitespace-pre-wrap" style={{ fontSize: NOTE_SIZES[noteSize] }}>{notes || t("desk.noNotes")}</p>
        </aside>
      </div>
    </div>
  );
}
