// A slide scaled to fit both sides of its container, centred: the audience window and the
// desk's current slide fill whatever room they have without cropping.
import { useLayoutEffect, useRef, useState } from "react";
import type { DeckDocument, Slide } from "../model/types";
import { SlideView } from "../render/SlideView";

export function FittedSlide({ deck, slide }: { deck: DeckDocument; slide: Slide }) {
  const box = useRef<HTMLDivElement>(null);
  const [room, setRoom] = useState({ w: 0, h: 0 });
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    const measure = () => setRoom({ w: el.clientWidth, h: el.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  const scale = Math.min(room.w / deck.size.w, room.h / deck.size.h);
  const left = (room.w - deck.size.w * scale) / 2;
  const top = (room.h - deck.size.h * scale) / 2;
  return (
    <div ref={box} className="relative h-full w-full overflow-hidden">
      {scale > 0 && (
        <div data-testid="fitted-slide" data-slide={slide.id} style={{ position: "absolute", left, top, transform: `scale(${scale})`, transformOrigin: "0 0" }}>
          <SlideView deck={deck} slide={slide} forPrint />
        </div>
      )}
    </div>
  );
}
