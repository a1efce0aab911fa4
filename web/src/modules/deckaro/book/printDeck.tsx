// A stored deck printed, or saved as PDF through the system's print dialog: one page per
// slide that is not skipped, at the deck's size, layers that do not print left out. While
// printing, only the print root is shown.
import { useEffect } from "react";
import { createRoot } from "react-dom/client";
import type { DeckDocument, Slide } from "../model/types";
import { SlideView } from "../render/SlideView";

const PRINTING = "deck-printing";

export const printedSlides = (deck: DeckDocument): Slide[] => deck.slides.filter((s) => !s.skipped);

function pageStyle(deck: DeckDocument): string {
  return `@page { size: ${deck.size.w}px ${deck.size.h}px; margin: 0; }
html.${PRINTING} body > *:not(#deck-print-root) { display: none !important; }
html.${PRINTING}, html.${PRINTING} body { margin: 0; padding: 0; background: none; print-color-adjust: exact; -webkit-print-color-adjust: exact; }
#deck-print-root .deck-print-page { width: ${deck.size.w}px; height: ${deck.size.h}px; overflow: hidden; break-after: page; page-break-after: always; }
#deck-print-root .deck-print-page:last-child { break-after: auto; page-break-after: auto; }`;
}

/** Starts printing; `onDone` is told once when the print is over. */
export function printDeck(deck: DeckDocument, onDone: () => void = () => undefined): void {
  const host = document.createElement("div");
  host.id = "deck-print-root";
  const style = document.createElement("style");
  style.textContent = pageStyle(deck);
  document.head.append(style);
  document.body.append(host);
  document.documentElement.classList.add(PRINTING);
  const root = createRoot(host);
  root.render(
    <>
      {printedSlides(deck).map((slide) => (
        <div key={slide.id} className="deck-print-page">
          <SlideView deck={deck} slide={slide} forPrint />
        </div>
      ))}
    </>,
  );
  let over = false;
  const finish = () => {
    if (over) return;
    over = true;
    window.removeEventListener("afterprint", finish);
    root.unmount();
    host.remove();
    style.remove();
    document.documentElement.classList.remove(PRINTING);
    onDone();
  };
  window.addEventListener("afterprint", finish);
  window.setTimeout(() => {
    window.print();
    // Engines that print synchronously have already sent afterprint; others send it later.
  }, 150);
}

/** Where typed keys belong to a field: Ctrl+P there is left alone. */
const typing = (target: EventTarget | null) =>
  target instanceof HTMLElement && (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName));

/** Ctrl+P (or Cmd+P) prints the open deck, unless the focus is in a field or a text being edited. */
export function usePrintShortcut(deck: DeckDocument): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === "p" && !typing(event.target)) {
        event.preventDefault();
        printDeck(deck);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [deck]);
}
