// Keeping each slide's drawing on its slide when the document's slides move. A slide is
// known by its title and how many slides before it share that title; when the cut changes,
// every overlay whose slide is found at a new place moves there; the drawing of a slide
// that is gone stays stored at its place until a moved slide lands there.
import type { DocumentOverlay, SlideOverlay } from "./model";

/** One key per slide: its title and the rank of that title among equal ones. */
export function slideKeys(titles: readonly string[]): string[] {
  const seen = new Map<string, number>();
  return titles.map((title) => {
    const rank = seen.get(title) ?? 0;
    seen.set(title, rank + 1);
    return `${rank}\u0000${title}`;
  });
}

export function followSlides(state: DocumentOverlay, beforeTitles: readonly string[], afterTitles: readonly string[]): DocumentOverlay {
  const before = slideKeys(beforeTitles);
  const after = slideKeys(afterTitles);
  const newPlace = new Map(after.map((key, index) => [key, index]));
  const moves = new Map<number, number>();
  before.forEach((key, index) => {
    const to = newPlace.get(key);
    if (to !== undefined && to !== index && state.slides[index]) moves.set(index, to);
  });
  if (moves.size === 0) return state;
  const slides: Record<number, SlideOverlay> = {};
  for (const [key, overlay] of Object.entries(state.slides)) if (!moves.has(Number(key))) slides[Number(key)] = overlay;
  // A slide that moved takes its place over the drawing of a slide that is gone.
  for (const [from, to] of moves) slides[to] = state.slides[from];
  return { ...state, slides };
}
