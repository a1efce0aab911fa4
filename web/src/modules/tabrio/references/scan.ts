// Finds the cell, range, whole-column and whole-row references of a formula text, so that the
// page can move them (structural edits, copies) without parsing the formula. Texts in quotes,
// numbers and names are passed over; a sheet prefix ("Feuille2!" or "'Feuille 1'!") belongs
// to the reference right after it.
import { columnIndex } from "../../../formula/address";

export const LAST_ROW = 1_048_575;
export const LAST_COL = 16_383;

/** A 0-based point of a reference and whether its column and row carry a "$". */
export interface Point {
  readonly row: number;
  readonly col: number;
  readonly colAbs: boolean;
  readonly rowAbs: boolean;
}

export type OccurrenceKind = "cell" | "col" | "row";

export interface Occurrence {
  /** Where the sheet prefix starts, or `start` without one. */
  readonly prefixStart: number;
  readonly start: number;
  readonly end: number;
  readonly sheet: string | null;
  readonly first: Point;
  /** Null for a single cell. */
  readonly second: Point | null;
  readonly kind: OccurrenceKind;
}

const WHOLE_COLUMNS = /^(\$?)([A-Za-z]{1,3}):(\$?)([A-Za-z]{1,3})/;
const WHOLE_ROWS = /^(\$?)(\d{1,7}):(\$?)(\d{1,7})/;
const CELL = /^(\$?)([A-Za-z]{1,3})(\$?)(\d+)/;
const NUMBER = /^(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?/;
const IDENTIFIER = /^[A-Za-z_][A-Za-z0-9_.]*/;

const isWordChar = (c: string | undefined) => c !== undefined && /[A-Za-z0-9_.]/.test(c);

export const isValidPoint = (p: Point) => p.row >= 0 && p.row <= LAST_ROW && p.col >= 0 && p.col <= LAST_COL;

function cellAt(text: string, i: number): { point: Point; end: number } | null {
  const m = CELL.exec(text.slice(i, i + 16));
  if (!m) return null;
  const end = i + m[0].length;
  if (isWordChar(text[end])) return null;
  const row = Number(m[4]) - 1;
  if (row < 0) return null;
  return { point: { row, col: columnIndex(m[2]!), colAbs: m[1] === "$", rowAbs: m[3] === "$" }, end };
}

/** The index after a blank run starting at `i`. */
function skipBlanks(text: string, i: number): number {
  while (text[i] === " " || text[i] === "\t") i++;
  return i;
}

/** The index after a quoted run opened at `i` by `quote`, where a doubled quote stands for one. */
function skipQuoted(text: string, i: number, quote: string): number {
  let j = i + 1;
  while (j < text.length) {
    if (text[j] === quote) {
      if (text[j + 1] === quote) j += 2;
      else return j + 1;
    } else j++;
  }
  return j;
}

/** Every reference of the text, left to right. */
export function scanReferences(text: string): Occurrence[] {
  const found: Occurrence[] = [];
  let sheet: string | null = null;
  let prefixStart = -1;
  let i = 0;
  while (i < text.length) {
    const c = text[i]!;
    const pendingSheet = sheet;
    const pendingStart = prefixStart;
    sheet = null;
    if (c === '"') {
      i = skipQuoted(text, i, '"');
      continue;
    }
    if (c === "'") {
      const end = skipQuoted(text, i, "'");
      if (text[end] === "!") {
        sheet = text.slice(i + 1, end - 1).replaceAll("''", "'");
        prefixStart = i;
        i = end + 1;
      } else i = end;
      continue;
    }
    const head = text.slice(i, i + 20);
    const at = (o: Omit<Occurrence, "prefixStart" | "start" | "sheet">) =>
      found.push({ ...o, start: i, prefixStart: pendingSheet === null ? i : pendingStart, sheet: pendingSheet });

    const columns = WHOLE_COLUMNS.exec(head);
    if (columns && !/[A-Za-z0-9_.(!$]/.test(text[i + columns[0].length] ?? " ")) {
      const end = i + columns[0].length;
      at({
        end,
        kind: "col",
        first: { row: 0, col: columnIndex(columns[2]!), colAbs: columns[1] === "$", rowAbs: true },
        second: { row: LAST_ROW, col: columnIndex(columns[4]!), colAbs: columns[3] === "$", rowAbs: true },
      });
      i = end;
      continue;
    }
    const rows = WHOLE_ROWS.exec(head);
    if (rows && !/[A-Za-z0-9_.$]/.test(text[i + rows[0].length] ?? " ")) {
      const r1 = Number(rows[2]);
      const r2 = Number(rows[4]);
      if (r1 >= 1 && r2 >= 1 && r1 <= LAST_ROW + 1 && r2 <= LAST_ROW + 1) {
        const end = i + rows[0].length;
        at({
          end,
          kind: "row",
          first: { row: r1 - 1, col: 0, colAbs: true, rowAbs: rows[1] === "$" },
          second: { row: r2 - 1, col: LAST_COL, colAbs: true, rowAbs: rows[3] === "$" },
        });
        i = end;
        continue;
      }
    }
    if (/[0-9.]/.test(c)) {
      const number = NUMBER.exec(head);
      if (number) {
        i += number[0].length;
        continue;
      }
    }
    if (/[A-Za-z_$]/.test(c)) {
      const cell = cellAt(text, i);
      if (cell && text[cell.end] !== "!") {
        if (text[skipBlanks(text, cell.end)] === "(") {
          i = cell.end;
          continue;
        }
        const second = text[cell.end] === ":" ? cellAt(text, cell.end + 1) : null;
        const end = second ? second.end : cell.end;
        at({ end, kind: "cell", first: cell.point, second: second ? second.point : null });
        i = end;
        continue;
      }
      const word = IDENTIFIER.exec(head.length < 20 ? head : text.slice(i));
      if (word) {
        const end = i + word[0].length;
        if (text[end] === "!") {
          sheet = word[0];
          prefixStart = i;
          i = end + 1;
        } else i = end;
        continue;
      }
    }
    i++;
  }
  return found;
}
