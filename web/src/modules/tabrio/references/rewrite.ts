// Moving the references of formula texts: by a structural change of one sheet, by a copy's
// offset, and the "$" cycling of the reference under the caret while a formula is typed.
import { columnLetters } from "../../../formula/address";
import { type Occurrence, type Point, isValidPoint, scanReferences } from "./scan";
import { type StructuralChange, mapIndex, mapInterval } from "./mapping";

export type Rewrite = "keep" | "invalid" | { readonly first: Point; readonly second: Point | null };

/** Only texts that begin with "=", "+" or "-" are formulas to rewrite. */
export const isFormulaText = (text: string) => text.startsWith("=") || text.startsWith("+") || text.startsWith("-");

function pointText(p: Point, kind: Occurrence["kind"]): string {
  const col = `${p.colAbs ? "$" : ""}${columnLetters(p.col)}`;
  const row = `${p.rowAbs ? "$" : ""}${p.row + 1}`;
  if (kind === "col") return col;
  if (kind === "row") return row;
  return col + row;
}

function referenceText(kind: Occurrence["kind"], first: Point, second: Point | null): string {
  return second ? `${pointText(first, kind)}:${pointText(second, kind)}` : pointText(first, kind);
}

/** Replaces each reference by what `decide` answers; a text that is not a formula is kept. */
export function rewriteReferences(text: string, decide: (o: Occurrence) => Rewrite): string {
  if (!isFormulaText(text)) return text;
  let out = "";
  let last = 0;
  for (const o of scanReferences(text)) {
    const answer = decide(o);
    if (answer === "keep") continue;
    if (answer === "invalid") {
      out += text.slice(last, o.prefixStart) + "#REF!";
    } else {
      const valid = isValidPoint(answer.first) && (answer.second === null || isValidPoint(answer.second));
      out += valid ? text.slice(last, o.start) + referenceText(o.kind, answer.first, answer.second) : text.slice(last, o.prefixStart) + "#REF!";
    }
    last = o.end;
  }
  return last === 0 ? text : out + text.slice(last);
}

const withAxis = (p: Point, axis: StructuralChange["axis"], value: number): Point =>
  axis === "row" ? { ...p, row: value } : { ...p, col: value };

/**
 * Moves the references into sheet `changedSheet` (compared without regard to case) by the
 * change; an unqualified reference belongs to `formulaSheet`, or to no sheet when it is null.
 */
export function rewriteForChange(text: string, formulaSheet: string | null, changedSheet: string, change: StructuralChange): string {
  const target = changedSheet.toLowerCase();
  return rewriteReferences(text, (o) => {
    const sheet = o.sheet ?? formulaSheet;
    if (sheet === null || sheet.toLowerCase() !== target) return "keep";
    if ((o.kind === "row" && change.axis === "col") || (o.kind === "col" && change.axis === "row")) return "keep";
    const coord = (p: Point) => (change.axis === "row" ? p.row : p.col);
    if (o.second === null) {
      const moved = mapIndex(change, coord(o.first));
      if (moved === null) return "invalid";
      if (moved === coord(o.first)) return "keep";
      return { first: withAxis(o.first, change.axis, moved), second: null };
    }
    const a = coord(o.first);
    const b = coord(o.second);
    const span = mapInterval(change, Math.min(a, b), Math.max(a, b));
    if (span === null) return "invalid";
    if (span.lo === Math.min(a, b) && span.hi === Math.max(a, b)) return "keep";
    const [na, nb] = a <= b ? [span.lo, span.hi] : [span.hi, span.lo];
    return { first: withAxis(o.first, change.axis, na), second: withAxis(o.second, change.axis, nb) };
  });
}

/** The formula of a cell copied by (dr, dc): points without "$" move. */
export function shiftFormula(text: string, dr: number, dc: number): string {
  const shift = (p: Point): Point => ({ ...p, row: p.rowAbs ? p.row : p.row + dr, col: p.colAbs ? p.col : p.col + dc });
  return rewriteReferences(text, (o) => (dr === 0 && dc === 0 ? "keep" : { first: shift(o.first), second: o.second && shift(o.second) }));
}

/** A1 → $A$1 → A$1 → $A1 → A1. */
function cyclePoint(p: Point): Point {
  if (!p.colAbs && !p.rowAbs) return { ...p, colAbs: true, rowAbs: true };
  if (p.colAbs && p.rowAbs) return { ...p, colAbs: false };
  if (p.rowAbs) return { ...p, colAbs: true, rowAbs: false };
  return { ...p, colAbs: false };
}

/** Cycles the "$" signs of the reference under the caret; the caret goes after it. */
export function cycleAbsolute(text: string, caret: number): { text: string; caret: number } {
  const o = scanReferences(text).find((x) => x.start <= caret && caret <= x.end);
  if (!o) return { text, caret };
  let first: Point;
  let second: Point | null;
  if (o.kind === "col") {
    first = { ...o.first, colAbs: !o.first.colAbs };
    second = o.second && { ...o.second, colAbs: !o.second.colAbs };
  } else if (o.kind === "row") {
    first = { ...o.first, rowAbs: !o.first.rowAbs };
    second = o.second && { ...o.second, rowAbs: !o.second.rowAbs };
  } else {
    first = cyclePoint(o.first);
    second = o.second && cyclePoint(o.second);
  }
  const written = referenceText(o.kind, first, second);
  return { text: text.slice(0, o.start) + written + text.slice(o.end), caret: o.start + written.length };
}

/**
 * After a block of sheet `movedSheet` moved by (dr, dc): the references whose points all lie
 * in the block's old rectangle follow it, "$" or not; the others stay.
 */
export function rewriteForMove(
  text: string,
  formulaSheet: string,
  movedSheet: string,
  block: { r1: number; r2: number; c1: number; c2: number },
  dr: number,
  dc: number,
): string {
  const target = movedSheet.toLowerCase();
  const inside = (p: Point) => p.row >= block.r1 && p.row <= block.r2 && p.col >= block.c1 && p.col <= block.c2;
  return rewriteReferences(text, (o) => {
    if ((o.sheet ?? formulaSheet).toLowerCase() !== target || o.kind !== "cell") return "keep";
    if (!inside(o.first) || (o.second !== null && !inside(o.second))) return "keep";
    const move = (p: Point): Point => ({ ...p, row: p.row + dr, col: p.col + dc });
    return { first: move(o.first), second: o.second && move(o.second) };
  });
}
