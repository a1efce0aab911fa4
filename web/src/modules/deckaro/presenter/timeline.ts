// The animation timeline of an overlay slide in the slideshow: which shapes appear at which
// click (step) and when within it.
import type { AnimationEffect, AnimationTrigger, OverlayShape, ShapeAnimation } from "../overlays/model";

export interface TimelineItem {
  readonly shape: OverlayShape;
  readonly effect: AnimationEffect;
  readonly trigger: AnimationTrigger;
  readonly duration: number;
  readonly start: number;
  readonly step: number;
}

export interface Timeline {
  readonly items: readonly TimelineItem[];
  readonly steps: number;
  readonly autoStart: boolean;
}

const clamped = (v: unknown, min: number, max: number, fallback: number) =>
  typeof v === "number" && Number.isFinite(v) ? Math.min(max, Math.max(min, v)) : fallback;

/** The duration an animation plays for, in seconds. */
export const animationDuration = (a: ShapeAnimation) => clamped(a.duration, 0.2, 2, 0.4);

export function buildTimeline(shapes: readonly OverlayShape[]): Timeline {
  const animated = shapes
    .map((shape, place) => ({ shape, place }))
    .filter(({ shape }) => shape.animation && shape.animation.effect !== "none")
    .sort((a, b) => (a.shape.animation!.order ?? 0) - (b.shape.animation!.order ?? 0) || a.place - b.place);
  const items: TimelineItem[] = [];
  let step = -1;
  let prevStart = 0;
  let prevEnd = 0;
  for (const [i, { shape }] of animated.entries()) {
    const a = shape.animation!;
    const duration = animationDuration(a);
    const delay = clamped(a.delay, 0, 5, 0);
    let start: number;
    if (i === 0 || a.trigger === "on-click") {
      step += 1;
      start = delay;
    } else start = (a.trigger === "with-previous" ? prevStart : prevEnd) + delay;
    items.push({ shape, effect: a.effect, trigger: a.trigger, duration, start, step });
    prevStart = start;
    prevEnd = start + duration;
  }
  return { items, steps: step + 1, autoStart: items.length > 0 && items[0].trigger !== "on-click" };
}

export const initialSteps = (t: Timeline) => (t.autoStart && t.steps > 0 ? 1 : 0);

/** Where the overlay slideshow stands: the slide, and how many of its steps are shown. */
export interface ShowPosition {
  readonly slide: number;
  readonly shown: number;
}

export function stepForward(p: ShowPosition, timelines: readonly Timeline[]): ShowPosition {
  if (p.shown < timelines[p.slide].steps) return { ...p, shown: p.shown + 1 };
  if (p.slide < timelines.length - 1) return { slide: p.slide + 1, shown: initialSteps(timelines[p.slide + 1]) };
  return p;
}

/** Back one step, or to the previous slide at its initial steps (never at its last step). */
export function stepBack(p: ShowPosition, timelines: readonly Timeline[]): ShowPosition {
  if (p.shown > initialSteps(timelines[p.slide])) return { ...p, shown: p.shown - 1 };
  if (p.slide > 0) return { slide: p.slide - 1, shown: initialSteps(timelines[p.slide - 1]) };
  return p;
}

export const showAt = (slide: number, timelines: readonly Timeline[]): ShowPosition => ({ slide, shown: initialSteps(timelines[slide]) });
