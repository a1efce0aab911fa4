// A look at a formula's text, far cheaper than classifying and learning it, that settles for
// most formulas of a big sheet that they cannot spill: the spill plan asks it of every formula
// before it learns them, so that the first drawing of a sheet does not learn them all. It reads
// the text a character at a time: a regular expression per token cost more than the rest of
// the plan's pass over a sheet of a million cells.
import { CHARS, DIGIT, IDENT } from "./char-classes";
import { MAX_COLS, MAX_ROWS } from "./limits";

const isUpper = (c: number): boolean => c >= 65 && c <= 90;
const isLetter = (c: number): boolean => isUpper(c) || (c >= 97 && c <= 122);
const isDigit = (c: number): boolean => c >= 48 && c <= 57;
/** What a run of letters, digits, dots, underscores and dollars is made of. */
const inWord = (c: number): boolean => isLetter(c) || isDigit(c) || c === 95 || c === 46 || c === 36;

/** Whether text[start, end) is a cell of the sheet written in capitals ("B7", "$C$2"). */
function cellInSheet(text: string, start: number, end: number): boolean {
  let i = start;
  if (text.charCodeAt(i) === 36) i++;
  let col = 0;
  const first = i;
  for (; i < end && isUpper(text.charCodeAt(i)); i++) col = col * 26 + (text.charCodeAt(i) - 64);
  if (i === first || i - first > 3 || col > MAX_COLS) return false;
  if (text.charCodeAt(i) === 36) i++;
  if (i >= end || text.charCodeAt(i) === 48) return false;
  let row = 0;
  for (; i < end; i++) {
    const c = text.charCodeAt(i);
    if (!isDigit(c)) return false;
    row = row * 10 + (c - 48);
  }
  return row <= MAX_ROWS;
}

/** The end of the run of word characters from `start`. */
function wordEnd(text: string, start: number): number {
  let i = start;
  while (i < text.length && inWord(text.charCodeAt(i))) i++;
  return i;
}

/**
 * Answers true only when the formula text (with its "=") surely gives one value: it reads
 * single cells and ranges only inside a call that makes one value of them, calls only
 * functions `spills` says never spill, and names nothing else (no defined names, other sheets,
 * array constants or spill references). False means "look closer", not "spills".
 * `spills(name)`: whether the function of that upper-case name may spill, undefined if unknown;
 * `passes(name)`: whether it hands an argument's array on as its own value.
 */
export function surelyScalarText(text: string, spills: (name: string) => boolean | undefined, passes: (name: string) => boolean): boolean {
  if (text.charCodeAt(0) !== 61) return false;
  // Each open parenthesis: whether it is a call that makes one value of what it holds.
  const frames: boolean[] = [];
  let contained = 0;
  let pos = 1;
  let afterCell = false;
  const length = text.length;
  while (pos < length) {
    const c = text.charCodeAt(pos);
    if (c === 58) {
      // A range: fine only as the argument of a call that makes one value of it.
      if (!afterCell || contained === 0) return false;
      const end = wordEnd(text, pos + 1);
      if (!cellInSheet(text, pos + 1, end) || text.charCodeAt(end) === 40) return false;
      pos = end;
      afterCell = false;
      continue;
    }
    afterCell = false;
    if (c === 32 || c === 9 || c === 10 || c === 13 || c === 43 || c === 45 || c === 42 || c === 47 || c === 94 || c === 38 || c === 61 || c === 60 || c === 62 || c === 44 || c === 37) {
      pos++;
    } else if (c === 40) {
      frames.push(false);
      pos++;
    } else if (c === 41) {
      if (frames.pop()) contained--;
      pos++;
    } else if (c === 34) {
      // A string, its quotes doubled inside.
      let i = pos + 1;
      for (;;) {
        i = text.indexOf('"', i);
        if (i < 0) return false;
        if (text.charCodeAt(i + 1) !== 34) break;
        i += 2;
      }
      pos = i + 1;
    } else if (isDigit(c) || c === 46) {
      let i = pos;
      while (i < length && (isDigit(text.charCodeAt(i)) || text.charCodeAt(i) === 46)) i++;
      const e = text.charCodeAt(i);
      if (e === 69 || e === 101) {
        let j = i + 1;
        const sign = text.charCodeAt(j);
        if (sign === 43 || sign === 45) j++;
        if (isDigit(text.charCodeAt(j))) {
          while (isDigit(text.charCodeAt(j))) j++;
          i = j;
        }
      }
      pos = i;
    } else if (isLetter(c) || c === 95 || c === 36) {
      const end = wordEnd(text, pos);
      if (text.charCodeAt(end) === 40) {
        const name = text.slice(pos, end).toUpperCase();
        if (name.includes("$") || spills(name) !== false) return false;
        const holds = !passes(name);
        frames.push(holds);
        if (holds) contained++;
        pos = end + 1;
        continue;
      }
      // Cells in capitals only: that a lower-case run reads as a cell is the parser's to say.
      if (cellInSheet(text, pos, end)) afterCell = true;
      else {
        const word = end - pos === 4 || end - pos === 5 ? text.slice(pos, end).toUpperCase() : "";
        if (word !== "TRUE" && word !== "FALSE") return false;
      }
      pos = end;
    } else return false;
  }
  return frames.length === 0;
}

/** Digit runs at most this long, with no leading zero, stand for any other: a row or a number of them is always in the sheet. */
const FREE_DIGITS = 6;
/** Skeletons kept; past it they are forgotten, as the engine's other caches are. */
const SKELETONS_KEPT = 4_096;

/**
 * The end of the run of digits from `start`, negated when the run is free: the look gives the
 * same answer whatever digits it holds. It is free when it is short, opens with no zero, and is
 * followed by no letter, digit, dot, underscore, dollar or parenthesis (so it is no part of a
 * function's name, a longer word or an exponent).
 */
function digitRun(text: string, start: number): number {
  let i = start + 1;
  while (i < text.length && (CHARS[text.charCodeAt(i)]! & DIGIT) !== 0) i++;
  if (i - start > FREE_DIGITS || text.charCodeAt(start) === 48) return i;
  const next = text.charCodeAt(i);
  return (CHARS[next]! & IDENT) !== 0 || next === 46 || next === 36 || next === 40 ? i : -i;
}

interface Skeleton {
  /** The first text met of the skeleton. */
  readonly text: string;
  readonly scalar: boolean;
}

/**
 * `surelyScalarText` kept by the text's skeleton, its free runs of digits put aside: a column
 * of formulas that differ only in the rows they name ("=A2*B2", "=A3*B3"…) is looked at once,
 * and every other text of it only hashed and compared, without a string made.
 */
export class ScalarTexts {
  /** A text of each skeleton by the skeleton's hash, with the answer. */
  private readonly kept = new Map<number, Skeleton>();
  /** The last text's: a sheet's formulas are asked for by column, where the next mostly has the same. */
  private last: Skeleton | null = null;

  clear(): void {
    this.kept.clear();
    this.last = null;
  }

  answer(text: string, spills: (name: string) => boolean | undefined, passes: (name: string) => boolean): boolean {
    const last = this.last;
    if (last !== null && sameSkeleton(text, last.text)) return last.scalar;
    const hash = skeletonHash(text);
    const hit = this.kept.get(hash);
    if (hit !== undefined && sameSkeleton(text, hit.text)) {
      this.last = hit;
      return hit.scalar;
    }
    const scalar = surelyScalarText(text, spills, passes);
    // A text whose hash another skeleton holds is looked at each time.
    if (hit === undefined) {
      if (this.kept.size >= SKELETONS_KEPT) this.kept.clear();
      const skeleton = { text, scalar };
      this.kept.set(hash, skeleton);
      this.last = skeleton;
    }
    return scalar;
  }
}

function skeletonHash(text: string): number {
  let h = 0x811c9dc5;
  const n = text.length;
  for (let i = 0; i < n; ) {
    const c = text.charCodeAt(i);
    if ((CHARS[c]! & DIGIT) !== 0) {
      const end = digitRun(text, i);
      if (end < 0) {
        h = Math.imul(h ^ 0x10000, 0x01000193);
        i = -end;
        continue;
      }
      for (; i < end; i++) h = Math.imul(h ^ text.charCodeAt(i), 0x01000193);
      continue;
    }
    h = Math.imul(h ^ c, 0x01000193);
    i++;
  }
  return h;
}

/** Whether two texts are the same once their free runs of digits are put aside. */
function sameSkeleton(a: string, b: string): boolean {
  let i = 0;
  let j = 0;
  while (i < a.length && j < b.length) {
    const c = a.charCodeAt(i);
    const digit = (CHARS[c]! & DIGIT) !== 0;
    if (c !== b.charCodeAt(j) && !(digit && (CHARS[b.charCodeAt(j)]! & DIGIT) !== 0)) return false;
    if (!digit) {
      i++;
      j++;
      continue;
    }
    const endA = digitRun(a, i);
    const endB = digitRun(b, j);
    if (endA < 0 && endB < 0) {
      i = -endA;
      j = -endB;
      continue;
    }
    if (endA < 0 || endB < 0 || endA - i !== endB - j) return false;
    for (; i < endA; i++, j++) if (a.charCodeAt(i) !== b.charCodeAt(j)) return false;
  }
  return i === a.length && j === b.length;
}
