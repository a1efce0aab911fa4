// How the explorer shows times, sizes and search highlights.

const two = (n: number) => String(n).padStart(2, "0");

/** Local "YYYY-MM-DD HH:MM" for a time above 0, else "—". */
export function formatMtime(ms: number): string {
  if (!(ms > 0)) return "—";
  const d = new Date(ms);
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`;
}

/** Local "YYYY-MM-DD". */
export function formatDay(ms: number): string {
  return formatMtime(ms).slice(0, 10);
}

const UNITS = ["B", "KB", "MB", "GB", "TB"] as const;

/** "—" for no size, bytes without decimals, one decimal from KB on, never above TB. */
export function formatSize(size: number | null): string {
  if (size === null) return "—";
  if (size <= 0) return "0 B";
  const step = Math.min(UNITS.length - 1, Math.floor(Math.log(size) / Math.log(1024)));
  const value = size / 1024 ** step;
  return `${step === 0 ? value.toFixed(0) : value.toFixed(1)} ${UNITS[step]}`;
}

export interface HighlightPiece {
  readonly text: string;
  readonly marked: boolean;
}

const START = "\uE000";
const END = "\uE001";

/**
 * Splits a highlighted name at its markers: text between a start and the next end is
 * marked, a start without an end marks the rest, stray markers vanish, empty pieces are
 * dropped and neighbours of the same kind merged.
 */
export function splitHighlight(text: string): HighlightPiece[] {
  const pieces: HighlightPiece[] = [];
  const push = (piece: string, marked: boolean) => {
    if (piece === "") return;
    const last = pieces.at(-1);
    if (last && last.marked === marked) pieces[pieces.length - 1] = { text: last.text + piece, marked };
    else pieces.push({ text: piece, marked });
  };
  let marked = false;
  let current = "";
  for (const char of text) {
    if (char === START && !marked) {
      push(current, false);
      current = "";
      marked = true;
    } else if (char === END && marked) {
      push(current, true);
      current = "";
      marked = false;
    } else if (char !== START && char !== END) {
      current += char;
    }
  }
  push(current, marked);
  return pieces;
}
