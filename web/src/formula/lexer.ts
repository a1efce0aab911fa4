// Reads a formula (without its "=") into tokens. Whole-column and whole-row ranges are tried
// before numbers and names, so "A:C" and "1:3" never split into smaller tokens.
import { columnIndex } from "./address";
import { fail } from "./errors";
import { MAX_COLS, MAX_ROWS, WHOLE_COLUMN_END, WHOLE_ROW_END } from "./limits";
import { type ErrorCode, isErrorCode } from "./values";

/** A reference as written: a cell, or a rectangle whose far corner may be a whole-sheet marker. */
export type RefShape =
  | { readonly kind: "cell"; readonly row: number; readonly col: number }
  | { readonly kind: "range"; readonly r1: number; readonly c1: number; readonly r2: number; readonly c2: number };

export type Token =
  | { readonly t: "number"; readonly value: number }
  | { readonly t: "string"; readonly value: string }
  | { readonly t: "error"; readonly code: ErrorCode }
  | { readonly t: "ref"; readonly sheet: string | null; readonly ref: RefShape; readonly spill: boolean; readonly whole: boolean }
  | { readonly t: "ident"; readonly upper: string; readonly text: string }
  | { readonly t: "op"; readonly op: string }
  | { readonly t: "punct"; readonly p: "(" | ")" | ":" | "," | "%" };

const WHOLE_COLS = /\$?([A-Za-z]{1,3}):\$?([A-Za-z]{1,3})(?![A-Za-z0-9_.(!$])/y;
const WHOLE_ROWS = /\$?(\d{1,7}):\$?(\d{1,7})(?![A-Za-z0-9_.$])/y;
const NUMBER = /(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?/y;
const CELL = /\$?([A-Za-z]{1,3})\$?(\d{1,7})(?![A-Za-z0-9_.])/y;
const IDENT = /[A-Za-z_](?:[A-Za-z0-9_]|\.(?=[A-Za-z0-9_]))*/y;
const ERROR_LITERAL = /#(REF!|N\/A|DIV\/0!|VALUE!|NAME\?|NUM!|NULL!|SPILL!)/iy;
const PLAIN_CELL = /^([A-Za-z]{1,3})(\d{1,7})$/;

function at(re: RegExp, s: string, pos: number): RegExpExecArray | null {
  re.lastIndex = pos;
  return re.exec(s);
}

function cellPoint(letters: string, digits: string): { row: number; col: number } | null {
  const col = columnIndex(letters);
  const row = Number(digits) - 1;
  if (row < 0 || row >= MAX_ROWS || col < 0 || col >= MAX_COLS) return null;
  return { row, col };
}

function wholeColumns(m: RegExpExecArray): RefShape | null {
  const c1 = columnIndex(m[1]!);
  const c2 = columnIndex(m[2]!);
  if (c1 >= MAX_COLS || c2 >= MAX_COLS) return null;
  return { kind: "range", r1: 0, c1, r2: WHOLE_COLUMN_END, c2 };
}

function wholeRows(m: RegExpExecArray): RefShape | null {
  const a = Number(m[1]);
  const b = Number(m[2]);
  if (a < 1 || a > MAX_ROWS || b < 1 || b > MAX_ROWS) return null;
  return { kind: "range", r1: a - 1, c1: 0, r2: b - 1, c2: WHOLE_ROW_END };
}

export function tokenize(src: string): Token[] {
  const out: Token[] = [];
  let i = 0;
  const n = src.length;
  while (i < n) {
    const ch = src[i]!;
    if (ch === " " || ch === "\t" || ch === "\n" || ch === "\r") {
      i++;
      continue;
    }
    const isLetter = /[A-Za-z$]/.test(ch);
    const isDigit = ch >= "0" && ch <= "9";
    if (isLetter || isDigit || ch === "$") {
      const whole = isDigit || (ch === "$" && /\d/.test(src[i + 1] ?? "")) ? at(WHOLE_ROWS, src, i) : at(WHOLE_COLS, src, i);
      if (whole) {
        const shape = isDigit || /\d/.test(src[i + 1] ?? "") ? wholeRows(whole) : wholeColumns(whole);
        if (shape) {
          out.push({ t: "ref", sheet: null, ref: shape, spill: false, whole: true });
          i += whole[0].length;
          continue;
        }
      }
    }
    if (isDigit || (ch === "." && /\d/.test(src[i + 1] ?? ""))) {
      const m = at(NUMBER, src, i)!;
      out.push({ t: "number", value: Number(m[0]) });
      i += m[0].length;
      continue;
    }
    if (ch === "$") {
      const m = at(CELL, src, i);
      const p = m ? cellPoint(m[1]!, m[2]!) : null;
      if (!m || !p) fail("#VALUE!", `Unexpected character "$"`);
      i += m[0].length;
      i = pushCellOrRange(src, i, null, p, out);
      continue;
    }
    if (/[A-Za-z_]/.test(ch)) {
      const m = at(IDENT, src, i)!;
      const text = m[0];
      let j = i + text.length;
      if (src[j] === "!") {
        i = sheetAddress(src, j + 1, text, out);
        continue;
      }
      // "A$1" and "B$7" are cells whose "$" stops the identifier early.
      const dollar = at(CELL, src, i);
      if (dollar && dollar[0].includes("$")) {
        const p = cellPoint(dollar[1]!, dollar[2]!);
        if (p) {
          i = pushCellOrRange(src, i + dollar[0].length, null, p, out);
          continue;
        }
      }
      const plain = PLAIN_CELL.exec(text);
      if (plain) {
        let k = j;
        while (k < n && /[ \t\r\n]/.test(src[k]!)) k++;
        const p = cellPoint(plain[1]!, plain[2]!);
        if (src[k] !== "(" && p) {
          i = pushCellOrRange(src, j, null, p, out);
          continue;
        }
      }
      out.push({ t: "ident", upper: text.toUpperCase(), text });
      i = j;
      continue;
    }
    switch (ch) {
      case '"': {
        let j = i + 1;
        let s = "";
        for (;;) {
          if (j >= n) fail("#VALUE!", "Missing closing quote");
          const c = src[j]!;
          if (c === '"') {
            if (src[j + 1] === '"') {
              s += '"';
              j += 2;
              continue;
            }
            break;
          }
          s += c;
          j++;
        }
        out.push({ t: "string", value: s });
        i = j + 1;
        continue;
      }
      case "'": {
        const close = src.indexOf("'", i + 1);
        if (close < 0) fail("#VALUE!", "Missing closing single quote in sheet name");
        const name = src.slice(i + 1, close);
        if (src[close + 1] !== "!") fail("#VALUE!", `Expected '!' after quoted sheet name '${name}'`);
        i = sheetAddress(src, close + 2, name, out);
        continue;
      }
      case "#": {
        const m = at(ERROR_LITERAL, src, i);
        if (!m) fail("#VALUE!", `Unexpected character "#"`);
        const code = `#${m[1]!.toUpperCase()}`;
        if (!isErrorCode(code)) fail("#VALUE!", `Unexpected character "#"`);
        out.push({ t: "error", code });
        i += m[0].length;
        continue;
      }
      case ">":
      case "<": {
        const two = src.slice(i, i + 2);
        if (two === ">=" || two === "<=" || two === "<>") {
          out.push({ t: "op", op: two });
          i += 2;
        } else {
          out.push({ t: "op", op: ch });
          i++;
        }
        continue;
      }
      case "=":
      case "+":
      case "-":
      case "*":
      case "/":
      case "^":
      case "&":
        out.push({ t: "op", op: ch });
        i++;
        continue;
      case "(":
      case ")":
      case ":":
      case ",":
      case "%":
        out.push({ t: "punct", p: ch });
        i++;
        continue;
      case ";":
        out.push({ t: "punct", p: "," });
        i++;
        continue;
      default:
        fail("#VALUE!", `Unexpected character "${ch}"`);
    }
  }
  return out;
}

/** Pushes a cell token, or a spill reference when "#" follows it directly. */
function pushCellOrRange(src: string, i: number, sheet: string | null, p: { row: number; col: number }, out: Token[]): number {
  if (src[i] === "#") {
    out.push({ t: "ref", sheet, ref: { kind: "cell", row: p.row, col: p.col }, spill: true, whole: false });
    return i + 1;
  }
  out.push({ t: "ref", sheet, ref: { kind: "cell", row: p.row, col: p.col }, spill: false, whole: false });
  return i;
}

/** The address after "Sheet!": a whole range, a cell or a cell range, as one token. */
function sheetAddress(src: string, i: number, sheet: string, out: Token[]): number {
  const bad = (): never => fail("#REF!", `Invalid cell reference after '${sheet}!'`);
  const rows = at(WHOLE_ROWS, src, i);
  if (rows) {
    const shape = wholeRows(rows) ?? bad();
    out.push({ t: "ref", sheet, ref: shape, spill: false, whole: true });
    return i + rows[0].length;
  }
  const cols = at(WHOLE_COLS, src, i);
  if (cols) {
    const shape = wholeColumns(cols) ?? bad();
    out.push({ t: "ref", sheet, ref: shape, spill: false, whole: true });
    return i + cols[0].length;
  }
  const first = at(CELL, src, i);
  if (!first) return bad();
  const p = cellPoint(first[1]!, first[2]!) ?? bad();
  let j = i + first[0].length;
  if (src[j] === ":") {
    const second = at(CELL, src, j + 1);
    const q = second ? cellPoint(second[1]!, second[2]!) : null;
    if (second && q) {
      out.push({ t: "ref", sheet, ref: { kind: "range", r1: p.row, c1: p.col, r2: q.row, c2: q.col }, spill: false, whole: false });
      return j + 1 + second[0].length;
    }
  }
  return pushCellOrRange(src, j, sheet, p, out);
}
