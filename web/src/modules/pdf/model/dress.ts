// The page dressing ("Habillage des pages"): page numbers and a watermark, clamped to their bounds.
import { normalColor } from "./additions";
import type { NumberPosition, PageDress } from "./types";

const POSITIONS: readonly NumberPosition[] = ["bottom-center", "bottom-right", "bottom-left", "top-right"];

function clamp(value: unknown, min: number, max: number, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? Math.min(max, Math.max(min, value)) : fallback;
}

/** The watermark as it is drawn: spaces collapsed, trimmed, at most 80 characters. */
export function watermarkText(typed: string): string {
  return typed.replace(/\s+/g, " ").trim().slice(0, 80);
}

export function sanitizeDress(input: unknown): PageDress | undefined {
  if (typeof input !== "object" || input === null) return undefined;
  const { numbers, watermark } = input as { numbers?: Record<string, unknown>; watermark?: Record<string, unknown> };
  const dress: { numbers?: PageDress["numbers"]; watermark?: PageDress["watermark"] } = {};
  if (numbers && typeof numbers === "object") {
    dress.numbers = {
      position: POSITIONS.includes(numbers.position as NumberPosition) ? (numbers.position as NumberPosition) : "bottom-center",
      start: Math.round(clamp(numbers.start, 0, 99_999, 1)),
      total: numbers.total === true,
      size: clamp(numbers.size, 6, 36, 10),
    };
  }
  if (watermark && typeof watermark === "object") {
    const text = typeof watermark.text === "string" ? watermarkText(watermark.text) : "";
    if (text !== "") {
      dress.watermark = {
        text,
        color: normalColor(watermark.color, "#b91c1c"),
        opacity: clamp(watermark.opacity, 0.05, 1, 0.18),
        size: clamp(watermark.size, 12, 200, 64),
      };
    }
  }
  return dress.numbers || dress.watermark ? dress : undefined;
}
