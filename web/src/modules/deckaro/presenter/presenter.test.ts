import { describe, expect, it } from "vitest";
import { newDeck, newSlide } from "../model/layouts";
import type { Slide } from "../model/types";
import { readAudienceMessage, readDeskMessage, newChannelId } from "./channel";
import { showStep } from "./FullScreenShow";
import { keyDirection, navigate, projection, type Direction, type Position } from "./navigation";
import { placement } from "./session";
import { buildTimeline, showAt, stepBack, stepForward } from "./timeline";
import { newOverlayShape, type OverlayShape } from "../overlays/model";
import { clockText, createStopwatch, elapsedMs, formatElapsed, resetStopwatch, toggleStopwatch } from "./stopwatch";

const slide = (id: string, skipped = false): Slide => ({ ...newSlide("blank"), id, ...(skipped ? { skipped: true as const } : {}) });
const deckOf = (...slides: Slide[]) => ({ ...newDeck(), slides });

describe("the projected slides", () => {
  it("leave out skipped slides but keep the one the show starts from", () => {
    const deck = deckOf(slide("a"), slide("b", true), slide("c"), slide("d", true));
    expect(projection(deck, "a").deck.slides.map((s) => s.id)).toEqual(["a", "c"]);
    expect(projection(deck, "b")).toMatchObject({ start: { index: 1, ended: false } });
    expect(projection(deck, "b").deck.slides.map((s) => s.id)).toEqual(["a", "b", "c"]);
    const allSkipped = deckOf(slide("x", true), slide("y", true));
    expect(projection(allSkipped, "y").deck.slides.map((s) => s.id)).toEqual(["y"]);
    expect(projection(deck, "gone").start).toEqual({ index: 0, ended: false });
  });
});

describe("navigation", () => {
  const at = (index: number, ended = false): Position => ({ index, ended });
  it.each<[Position, Direction, Position]>([
    [at(0), "next", at(1)],
    [at(2), "next", at(2, true)],
    [at(2, true), "next", at(2, true)],
    [at(2, true), "prev", at(2)],
    [at(0), "prev", at(0)],
    [at(1), "prev", at(0)],
    [at(2, true), "first", at(0)],
    [at(0), "last", at(2)],
    [at(2, true), "last", at(2)],
  ])("from %o, %s gives %o (3 slides)", (from, dir, to) => expect(navigate(from, dir, 3)).toEqual(to));

  it("reads the navigation keys and nothing else", () => {
    expect(["ArrowRight", "ArrowDown", "PageDown", " ", "Enter"].map(keyDirection)).toEqual(Array(5).fill("next"));
    expect(["ArrowLeft", "ArrowUp", "PageUp", "Backspace"].map(keyDirection)).toEqual(Array(4).fill("prev"));
    expect([keyDirection("Home"), keyDirection("End"), keyDirection("a"), keyDirection("toString")]).toEqual(["first", "last", null, null]);
  });

  it("in the full-screen show, a click on the end screen leaves and a right click goes back", () => {
    expect(showStep({ index: 1, ended: true }, "next", 2)).toBe("leave");
    expect(showStep({ index: 1, ended: true }, "prev", 2)).toEqual({ index: 1, ended: false });
    expect(showStep({ index: 1, ended: false }, "next", 2)).toEqual({ index: 1, ended: true });
  });
});

describe("the stopwatch", () => {
  it("keeps the time while paused, restarts from zero, and formats hours only when there are some", () => {
    let watch = createStopwatch(true, 1000);
    watch = toggleStopwatch(watch, 66_000);
    expect(formatElapsed(elapsedMs(watch, 999_999))).toBe("01:05");
    watch = toggleStopwatch(watch, 100_000);
    expect(elapsedMs(watch, 103_000)).toBe(68_000);
    expect(resetStopwatch(watch, 200_000)).toEqual({ running: true, accumulatedMs: 0, startedAt: 200_000 });
    expect(resetStopwatch(createStopwatch(false, 5), 9)).toEqual({ running: false, accumulatedMs: 0, startedAt: null });
    expect(formatElapsed(3_601_000)).toBe("1:00:01");
    expect(formatElapsed(-5)).toBe("00:00");
  });

  it("shows the clock as the interface language writes it", () => {
    const evening = new Date(2026, 11, 24, 18, 20).getTime();
    expect(clockText(evening, "fr")).toBe("18:20");
    expect(clockText(evening, "en")).toBe("06:20 PM");
  });
});

describe("the channel", () => {
  it("takes well-formed desk messages and drops the rest", () => {
    expect(readDeskMessage({ type: "goto", index: 3, ended: false })).toEqual({ type: "goto", index: 3, ended: false });
    expect(readDeskMessage({ type: "deck", deck: { slides: [] }, index: 0, ended: true })).toMatchObject({ type: "deck", ended: true });
    expect(readDeskMessage({ type: "close", extra: 1 })).toEqual({ type: "close" });
    for (const bad of [
      { type: "goto", index: 100_000, ended: false },
      { type: "goto", index: -1, ended: false },
      { type: "goto", index: 1.5, ended: false },
      { type: "goto", index: 1, ended: "yes" },
      { type: "deck", deck: [], index: 0, ended: false },
      { type: "deck", index: 0, ended: false },
      { type: "hello" },
      [{ type: "close" }],
      "close",
      null,
    ])
      expect(readDeskMessage(bad)).toBeNull();
  });

  it("takes well-formed audience messages and drops the rest", () => {
    expect(readAudienceMessage({ type: "nav", dir: "last" })).toEqual({ type: "nav", dir: "last" });
    expect(readAudienceMessage({ type: "bye" })).toEqual({ type: "bye" });
    for (const bad of [{ type: "nav", dir: "up" }, { type: "nav" }, { type: "goto", index: 0, ended: false }, ["hello"], 7])
      expect(readAudienceMessage(bad)).toBeNull();
  });

  it("names each session with 32 fresh hexadecimal digits", () => {
    const a = newChannelId();
    expect(a).toMatch(/^[0-9a-f]{32}$/);
    expect(newChannelId()).not.toBe(a);
  });
});

describe("where the audience window opens", () => {
  const monitor = (x: number, scaleFactor = 1) => ({ name: String(x), position: { x, y: 0 }, size: { width: 1920, height: 1080 }, scaleFactor });
  it("goes full screen on the other screen, in logical pixels, and else opens 1280 × 720", () => {
    expect(placement([monitor(0), monitor(3840, 2)], monitor(0))).toEqual({ x: 1920, y: 0, fullscreen: true });
    expect(placement([monitor(0), monitor(1920)], null)).toEqual({ x: 0, y: 0, fullscreen: true });
    expect(placement([monitor(0)], monitor(0))).toEqual({ width: 1280, height: 720, fullscreen: false });
    expect(placement([], null)).toEqual({ width: 1280, height: 720, fullscreen: false });
  });
});

describe("the overlay slideshow's steps", () => {
  const animated = (id: string, trigger: "on-click" | "after-previous", order: number): OverlayShape => ({
    ...newOverlayShape("rect", id),
    animation: { effect: "fade", trigger, duration: 0.4, delay: 0, order },
  });
  const timelines = [
    buildTimeline([animated("a", "on-click", 0), animated("b", "on-click", 1)]),
    buildTimeline([animated("c", "after-previous", 0)]),
    buildTimeline([]),
  ];
  it("shows each click's step, then the next slide at its initial steps; back returns to a slide's initial steps", () => {
    let p = showAt(0, timelines);
    expect(p).toEqual({ slide: 0, shown: 0 });
    p = stepForward(stepForward(p, timelines), timelines);
    expect(p).toEqual({ slide: 0, shown: 2 });
    p = stepForward(p, timelines);
    expect(p).toEqual({ slide: 1, shown: 1 });
    p = stepForward(stepForward(p, timelines), timelines);
    expect(p).toEqual({ slide: 2, shown: 0 });
    expect(stepForward(p, timelines)).toBe(p);
    expect(stepBack(stepBack(p, timelines), timelines)).toEqual({ slide: 0, shown: 0 });
  });
});
