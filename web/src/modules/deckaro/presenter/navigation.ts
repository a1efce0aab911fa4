// Where a presentation stands and how it moves: the projected slides (skipped ones left
// out, except the one the show starts from), the position among them with its end screen,
// and the keys that move it.
import type { DeckDocument, Slide } from "../model/types";

export interface Position {
  readonly index: number;
  readonly ended: boolean;
}

export const DIRECTIONS = ["next", "prev", "first", "last"] as const;
export type Direction = (typeof DIRECTIONS)[number];

export function projectedSlides(slides: readonly Slide[], startId: string | null): Slide[] {
  return slides.filter((s) => !s.skipped || s.id === startId);
}

/** The deck as the audience sees it, and where the show starts in it. */
export function projection(deck: DeckDocument, startId: string | null): { deck: DeckDocument; start: Position } {
  const slides = projectedSlides(deck.slides, startId);
  const at = slides.findIndex((s) => s.id === startId);
  return { deck: { ...deck, slides }, start: { index: Math.max(0, at), ended: false } };
}

export function navigate(position: Position, direction: Direction, count: number): Position {
  const last = Math.max(0, count - 1);
  switch (direction) {
    case "next":
      if (position.ended) return position;
      return position.index >= last ? { index: last, ended: true } : { index: position.index + 1, ended: false };
    case "prev":
      if (position.ended) return { index: Math.min(position.index, last), ended: false };
      return { index: Math.max(0, position.index - 1), ended: false };
    case "first":
      return { index: 0, ended: false };
    case "last":
      return { index: last, ended: false };
  }
}

const KEY_DIRECTIONS: Readonly<Record<string, Direction>> = {
  ArrowRight: "next",
  ArrowDown: "next",
  PageDown: "next",
  " ": "next",
  Enter: "next",
  ArrowLeft: "prev",
  ArrowUp: "prev",
  PageUp: "prev",
  Backspace: "prev",
  Home: "first",
  End: "last",
};

export function keyDirection(key: string): Direction | null {
  return Object.prototype.hasOwnProperty.call(KEY_DIRECTIONS, key) ? KEY_DIRECTIONS[key] : null;
}
