// The one rule every incoming addition goes through (the page's tools, the assistant, a
// file's notes): each field is checked and the addition rebuilt from the checked values;
// one that fails is dropped (null).
import { newAdditionId } from "./ids";
import { LIMITS, type FontFamily, type PdfAddition, type Rotation } from "./types";

type Fields = Record<string, unknown>;

const COLOR = /^#[0-9a-fA-F]{6}$/;
const KEPT_ID = /^[\w-]{1,64}$/;
const IMAGE_URL = /^data:image\/(png|jpeg);base64,[A-Za-z0-9+/]+=*$/;

export function normalColor(value: unknown, fallback = "#000000"): string {
  return typeof value === "string" && COLOR.test(value) ? value.toLowerCase() : fallback;
}

const finite = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);
const inBox = (value: unknown): value is number => finite(value) && value > 0 && value < LIMITS.box;

function numberIn(value: unknown, min: number, max: number, fallback: number): number {
  return finite(value) ? Math.min(max, Math.max(min, value)) : fallback;
}

/** Runs of spaces around tabs and line breaks become one space; trimmed; at most 2,000 characters. */
export function normalizeCorrection(text: string): string {
  return text.replace(/[ \t]*[\t\r\n][ \t\r\n]*/g, " ").trim().slice(0, 2000);
}

function cleanOps(ops: unknown, opCount: number): number[] | null {
  if (!Array.isArray(ops) || ops.length > 5000) return null;
  const seen = new Set<number>();
  for (const n of ops) {
    if (!Number.isInteger(n) || n < 0 || n >= 10_000_000 || seen.has(n)) return null;
    seen.add(n);
  }
  const sorted = [...seen].sort((a, b) => a - b);
  if (sorted.length > 0 && sorted[sorted.length - 1] >= opCount) return null;
  return sorted;
}

const ROTATIONS: readonly Rotation[] = [0, 90, 180, 270];
const FONTS: readonly FontFamily[] = ["sans", "serif", "mono"];

/** The addition rebuilt from checked fields, or null when it fails the rule. */
export function sanitizeAddition(input: unknown): PdfAddition | null {
  if (typeof input !== "object" || input === null) return null;
  const a = input as Fields;
  const id = typeof a.id === "string" && KEPT_ID.test(a.id) ? a.id : newAdditionId();
  switch (a.kind) {
    case "text": {
      if (!finite(a.x) || !finite(a.y) || typeof a.text !== "string" || a.text.length === 0) return null;
      const size = numberIn(a.size, 4, 144, 12);
      return { id, kind: "text", x: a.x, y: a.y, text: a.text.slice(0, LIMITS.textLength), size, color: normalColor(a.color) };
    }
    case "comment": {
      if (!finite(a.x) || !finite(a.y) || typeof a.text !== "string" || a.text.trim() === "") return null;
      return { id, kind: "comment", x: a.x, y: a.y, text: a.text.slice(0, LIMITS.textLength) };
    }
    case "highlight":
    case "cover": {
      if (!finite(a.x) || !finite(a.y) || !inBox(a.w) || !inBox(a.h)) return null;
      const color = a.kind === "cover" ? "#ffffff" : normalColor(a.color);
      return { id, kind: a.kind, x: a.x, y: a.y, w: a.w, h: a.h, color };
    }
    case "stroke": {
      if (!Array.isArray(a.points)) return null;
      const points: [number, number][] = [];
      for (const p of a.points.slice(0, LIMITS.strokePoints)) {
        if (!Array.isArray(p) || !finite(p[0]) || !finite(p[1])) return null;
        points.push([p[0], p[1]]);
      }
      if (points.length < 2) return null;
      return { id, kind: "stroke", points, color: normalColor(a.color), width: numberIn(a.width, 0.25, 40, 1.5) };
    }
    case "image": {
      if (!finite(a.x) || !finite(a.y) || !inBox(a.w) || !inBox(a.h)) return null;
      if (typeof a.dataUrl !== "string" || a.dataUrl.length > LIMITS.imageDataUrl || !IMAGE_URL.test(a.dataUrl)) return null;
      return { id, kind: "image", x: a.x, y: a.y, w: a.w, h: a.h, dataUrl: a.dataUrl };
    }
    case "replace": {
      if (!finite(a.x) || !finite(a.y) || !inBox(a.w) || !inBox(a.h)) return null;
      const opCount = Number.isInteger(a.opCount) && (a.opCount as number) >= 0 ? (a.opCount as number) : 0;
      return {
        id,
        kind: "replace",
        x: a.x,
        y: a.y,
        w: a.w,
        h: a.h,
        text: normalizeCorrection(typeof a.text === "string" ? a.text : ""),
        from: normalizeCorrection(typeof a.from === "string" ? a.from : ""),
        size: numberIn(a.size, 2, 400, 12),
        color: normalColor(a.color),
        background: normalColor(a.background, "#ffffff"),
        font: FONTS.includes(a.font as FontFamily) ? (a.font as FontFamily) : "sans",
        bold: a.bold === true,
        italic: a.italic === true,
        at: ROTATIONS.includes(a.at as Rotation) ? (a.at as Rotation) : 0,
        ops: cleanOps(a.ops, opCount),
        opCount,
      };
    }
    default:
      return null;
  }
}

/** The page's additions with `incoming` appended through the rule, at most 2,000 in all. */
export function withAdditions(current: readonly PdfAddition[], incoming: readonly unknown[]): PdfAddition[] {
  const next = [...current];
  for (const raw of incoming) {
    if (next.length >= LIMITS.additionsPerPage) break;
    const addition = sanitizeAddition(raw);
    if (addition) next.push(addition);
  }
  return next;
}
