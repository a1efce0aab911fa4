// The pure parts of the signature dialog: the crop of a drawn signature and the rule that
// decides whether a new signature is also kept.

export const PAD = { width: 520, height: 200 } as const;
const MARGIN = 6;
export const MAX_SAVED = 10;
export const MAX_SAVED_URL = 2_097_152;

export interface Bounds {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

/** The drawn area grown by 6 units on each side and kept inside the pad, at least 1 × 1. */
export function cropOf(bounds: Bounds): { x: number; y: number; w: number; h: number } {
  const x = Math.max(0, Math.floor(bounds.minX - MARGIN));
  const y = Math.max(0, Math.floor(bounds.minY - MARGIN));
  const right = Math.min(PAD.width, Math.ceil(bounds.maxX + MARGIN));
  const bottom = Math.min(PAD.height, Math.ceil(bounds.maxY + MARGIN));
  return { x, y, w: Math.max(1, right - x), h: Math.max(1, bottom - y) };
}

export type KeepDecision = "save" | "full" | "heavy" | "skip";

/** Whether a new signature is saved: not when unticked or the list unknown, the list full, or the image too heavy. */
export function keepDecision(keep: boolean, saved: readonly { dataUrl: string }[] | null, dataUrl: string): KeepDecision {
  if (!keep || saved === null) return "skip";
  if (saved.length >= MAX_SAVED && !saved.some((s) => s.dataUrl === dataUrl)) return "full";
  if (dataUrl.length > MAX_SAVED_URL) return "heavy";
  return "save";
}
