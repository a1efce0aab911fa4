// A look at a formula's text, far cheaper than classifying and learning it, that settles for
// most formulas of a big sheet that they cannot spill: the spill plan asks it of every formula
// before it learns them, so that the first drawing of a sheet does not learn them all.
import { MAX_COLS, MAX_ROWS } from "./limits";

// A cell comes before a name so that "$A$1" and "C$2" are read whole; neither runs on into
// letters, digits, dots or dollars, which would make the whole run a name.
const TOKEN = /\s+|"(?:[^"]|"")*"|[0-9]*\.?[0-9]+(?:[eE][+-]?[0-9]+)?%?|\$?[A-Za-z]{1,3}\$?[0-9]+(?![A-Za-z0-9_.$])|[A-Za-z_][A-Za-z0-9_.]*(?![A-Za-z0-9_.$])|[-+*/^&=<>,%()]|:/y;
/** Whether a run is a cell of the sheet written in capitals ("B7", "$C$2"). */
function cellInSheet(token: string): boolean {
  let i = token.charCodeAt(0) === 36 ? 1 : 0;
  let col = 0;
  let letters = 0;
  for (let c = token.charCodeAt(i); c >= 65 && c <= 90; c = token.charCodeAt(++i)) {
    col = col * 26 + (c - 64);
    letters++;
  }
  if (letters === 0 || letters > 3 || col > MAX_COLS) return false;
  if (token.charCodeAt(i) === 36) i++;
  if (i >= token.length || token.charCodeAt(i) === 48) return false;
  let row = 0;
  for (; i < token.length; i++) {
    const c = token.charCodeAt(i);
    if (c < 48 || c > 57) return false;
    row = row * 10 + (c - 48);
  }
  return row <= MAX_ROWS;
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
  let afterRef = false;
  while (pos < text.length) {
    TOKEN.lastIndex = pos;
    const m = TOKEN.exec(text);
    if (!m || m[0].length === 0) return false;
    const token = m[0];
    pos += token.length;
    const c = token.charCodeAt(0);
    if (token === ":") {
      // A range: fine only as the argument of a call that makes one value of it.
      if (!afterRef || contained === 0) return false;
      TOKEN.lastIndex = pos;
      const next = TOKEN.exec(text);
      if (!next || !cellInSheet(next[0]) || text.charCodeAt(pos + next[0].length) === 40) return false;
      pos += next[0].length;
      afterRef = false;
      continue;
    }
    afterRef = false;
    if (c === 40) {
      frames.push(false);
      continue;
    }
    if (c === 41) {
      if (frames.pop()) contained--;
      continue;
    }
    if ((c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c === 95 || c === 36) {
      const upper = token.toUpperCase();
      if (text.charCodeAt(pos) === 40) {
        const spilling = spills(upper);
        if (spilling !== false) return false;
        pos++;
        const holds = !passes(upper);
        frames.push(holds);
        if (holds) contained++;
        continue;
      }
      if (upper === "TRUE" || upper === "FALSE") continue;
      // Cells in capitals only: that a lower-case run reads as a cell is the parser's to say.
      if (!cellInSheet(token)) return false;
      afterRef = true;
    }
  }
  return frames.length === 0;
}
