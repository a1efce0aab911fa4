// The show in the main window: one slide at a time on black, full screen when the system
// allows it, the cursor hidden; clicks and keys move through the projected slides.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { DeckDocument } from "../model/types";
import { SlideView } from "../render/SlideView";
import { keyDirection, navigate, projection, type Direction, type Position } from "./navigation";

export interface FullScreenShowProps {
  readonly deck: DeckDocument;
  readonly startId: string | null;
  onEnd(): void;
}

/** A click on the end screen leaves; a right click there goes back to the last slide. */
export function showStep(position: Position, dir: Direction, count: number): Position | "leave" {
  if (dir === "next" && position.ended) return "leave";
  return navigate(position, dir, count);
}

export function FullScreenShow({ deck, startId, onEnd }: FullScreenShowProps) {
  const { t } = useTranslation("deckaro-present");
  const [shown] = useState(() => projection(deck, startId));
  const count = shown.deck.slides.length;
  const [position, setPosition] = useState<Position>(shown.start);
  const [room, setRoom] = useState({ w: window.innerWidth, h: window.innerHeight });
  const stage = useRef<HTMLDivElement>(null);
  const onEndRef = useRef(onEnd);
  onEndRef.current = onEnd;
  const step = (dir: Direction) => {
    const next = showStep(position, dir, count);
    if (next === "leave") onEnd();
    else setPosition(next);
  };

  useLayoutEffect(() => {
    const el = stage.current;
    void el?.requestFullscreen?.().catch(() => undefined);
    const measure = () => setRoom({ w: window.innerWidth, h: window.innerHeight });
    // The system takes Escape to leave full screen before the page sees it: leaving full
    // screen is leaving the show.
    const left = () => document.fullscreenElement || onEndRef.current();
    window.addEventListener("resize", measure);
    document.addEventListener("fullscreenchange", left);
    return () => {
      window.removeEventListener("resize", measure);
      document.removeEventListener("fullscreenchange", left);
      if (document.fullscreenElement) void document.exitFullscreen().catch(() => undefined);
    };
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      event.stopPropagation();
      if (event.key === "Escape") return (event.preventDefault(), onEnd());
      const dir = keyDirection(event.key);
      if (!dir) return;
      event.preventDefault();
      // Home and End leave the end screen; the other keys never leave the show.
      setPosition((p) => navigate(p, dir, count));
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  });

  const scale = Math.min(room.w / shown.deck.size.w, room.h / shown.deck.size.h);
  const slide = shown.deck.slides[position.index];
  return (
    <div
      ref={stage}
      data-testid="full-screen-show"
      data-index={position.index}
      data-ended={position.ended}
      className="fixed inset-0 z-50 cursor-none overflow-hidden bg-black"
      onClick={() => step("next")}
      onContextMenu={(event) => (event.preventDefault(), step("prev"))}
    >
      {position.ended || !slide ? (
        <p className="p-8 text-lg text-white/80">{t("show.end")}</p>
      ) : (
        <div style={{ position: "absolute", left: (room.w - shown.deck.size.w * scale) / 2, top: (room.h - shown.deck.size.h * scale) / 2, transform: `scale(${scale})`, transformOrigin: "0 0" }}>
          <SlideView deck={shown.deck} slide={slide} forPrint />
        </div>
      )}
    </div>
  );
}
