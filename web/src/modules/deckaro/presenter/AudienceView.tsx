// The audience window: the current slide alone on black, as the desk sends it. It never
// moves by itself; its keys and clicks ask the desk, which answers with the position.
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { ScaledSlide } from "../render/SlideView";
import { normalizeDeck } from "../model/normalize";
import type { DeckDocument } from "../model/types";
import { channelName, readDeskMessage, type AudienceMessage } from "./channel";
import { keyDirection, type Position } from "./navigation";

const HELLO_EVERY_MS = 1000;
const HINT_FOR_MS = 6000;

function toggleFullscreen() {
  const request = document.fullscreenElement ? document.exitFullscreen() : document.documentElement.requestFullscreen();
  void request?.catch(() => undefined);
}

export function AudienceView({ channel }: { channel: string }) {
  const { t } = useTranslation("deckaro-present");
  const [deck, setDeck] = useState<DeckDocument | null>(null);
  const [position, setPosition] = useState<Position>({ index: 0, ended: false });
  const [closed, setClosed] = useState(false);
  const [hint, setHint] = useState(true);
  const send = useRef<(message: AudienceMessage) => void>(() => undefined);

  useEffect(() => {
    const line = new BroadcastChannel(channelName(channel));
    let received = false;
    send.current = (message) => line.postMessage(message);
    line.onmessage = (event: MessageEvent) => {
      const message = readDeskMessage(event.data);
      if (!message) return;
      if (message.type === "close") {
        setClosed(true);
        window.close();
        return;
      }
      if (message.type === "deck") {
        received = true;
        setDeck(normalizeDeck(message.deck));
        setClosed(false);
      }
      setPosition({ index: message.index, ended: message.ended });
    };
    // The desk may not be listening yet: keep asking until it answers.
    send.current({ type: "hello" });
    const hello = setInterval(() => received || send.current({ type: "hello" }), HELLO_EVERY_MS);
    const bye = () => send.current({ type: "bye" });
    window.addEventListener("pagehide", bye);
    window.addEventListener("beforeunload", bye);
    const hideHint = setTimeout(() => setHint(false), HINT_FOR_MS);
    return () => {
      clearInterval(hello);
      clearTimeout(hideHint);
      window.removeEventListener("pagehide", bye);
      window.removeEventListener("beforeunload", bye);
      line.close();
    };
  }, [channel]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "f" || event.key === "F" || event.key === "F11") {
        event.preventDefault();
        toggleFullscreen();
        return;
      }
      const dir = keyDirection(event.key);
      if (!dir) return;
      event.preventDefault();
      send.current({ type: "nav", dir });
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const slide = deck && !position.ended ? deck.slides[position.index] : undefined;
  let content;
  if (closed) content = <p className="text-lg text-white/80">{t("audience.over")}</p>;
  else if (!deck) content = <p className="text-lg text-white/80">{t("audience.waiting")}</p>;
  else if (!slide) content = <p className="text-lg text-white/80">{t("audience.end")}</p>;
  else content = <ScaledSlide deck={deck} slide={slide} />;

  return (
    <main
      data-testid="projection"
      data-channel={channel}
      data-index={position.index}
      data-ended={position.ended}
      className="fixed inset-0 flex cursor-default select-none items-center justify-center bg-black"
      onClick={() => send.current({ type: "nav", dir: "next" })}
      onDoubleClick={() => document.fullscreenElement || toggleFullscreen()}
    >
      {content}
      {hint && !closed && <p className="absolute bottom-4 rounded bg-white/10 px-3 py-1 text-sm text-white/80">{t("audience.hint")}</p>}
    </main>
  );
}
