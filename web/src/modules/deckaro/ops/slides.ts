// Operations on a deck's slides and theme; each returns a new deck.
import { newId } from "../model/ids";
import { newSlide } from "../model/layouts";
import type { DeckDocument, DeckTheme, Layout, Slide } from "../model/types";
import { cloneWithFreshIds } from "./elements";

const clamp = (n: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, n));

/** The layer new placeholders go on: the first that is neither shared nor locked. */
export const placeholderLayer = (deck: DeckDocument) => deck.layers.find((l) => !l.shared && !l.locked)?.id ?? "contenu";

export function addSlideAfter(deck: DeckDocument, index: number, layout: Layout = "titleContent") {
  const slide = newSlide(layout, deck.size, placeholderLayer(deck));
  const at = clamp(index + 1, 0, deck.slides.length);
  return { deck: { ...deck, slides: [...deck.slides.slice(0, at), slide, ...deck.slides.slice(at)] }, slide };
}

export function duplicateSlide(deck: DeckDocument, slideId: string): { deck: DeckDocument; slide?: Slide } {
  const at = deck.slides.findIndex((s) => s.id === slideId);
  if (at < 0) return { deck };
  const slide = { ...deck.slides[at], id: newId("s"), elements: cloneWithFreshIds(deck.slides[at].elements) };
  return { deck: { ...deck, slides: [...deck.slides.slice(0, at + 1), slide, ...deck.slides.slice(at + 1)] }, slide };
}

export function deleteSlide(deck: DeckDocument, slideId: string): DeckDocument {
  const slides = deck.slides.filter((s) => s.id !== slideId);
  return { ...deck, slides: slides.length ? slides : [newSlide("title", deck.size, placeholderLayer(deck))] };
}

export function moveSlide(deck: DeckDocument, slideId: string, index: number): DeckDocument {
  const slide = deck.slides.find((s) => s.id === slideId);
  if (!slide) return deck;
  const rest = deck.slides.filter((s) => s !== slide);
  const at = clamp(index, 0, rest.length);
  return { ...deck, slides: [...rest.slice(0, at), slide, ...rest.slice(at)] };
}

export function updateSlide(deck: DeckDocument, slideId: string, fields: Partial<Pick<Slide, "notes" | "background" | "skipped" | "layout">>): DeckDocument {
  return { ...deck, slides: deck.slides.map((s) => (s.id === slideId ? { ...s, ...fields } : s)) };
}

export const setTheme = (deck: DeckDocument, theme: DeckTheme): DeckDocument => ({ ...deck, theme });
