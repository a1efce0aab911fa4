// Formulas that differ only in the cells and numbers they name (a column of "=A2*B2", "=A3*B3",
// ..., or of "=VLOOKUP(7,...)", "=VLOOKUP(12,...)") share one reading. The text with each cell
// reference and each number replaced by a mark is the key of a kept tree; a text of the same key
// gets that tree with its own cells and numbers put back, read by a scan far cheaper than the
// lexer's. The scan accepts only what it reads exactly as the lexer does (cells without a sheet,
// numbers, strings, function names, TRUE and FALSE, operators) and leaves anything else to the parser.
import type { CellNode, Node, NumberNode, ParsedFormula, RangeNode } from "./ast";
import type { Zone, Zones } from "./dependencies";
import { CHARS, DIGIT, IDENT, LETTER, SPACE } from "./char-classes";
import { MAX_COLS, MAX_ROWS } from "./limits";

/** What stands for a cell reference in a key, and for a number. */
const MARK = "\u0001";
const NUMBER_MARK = "\u0002";

const isDigit = (c: number): boolean => (CHARS[c]! & DIGIT) !== 0;

const DOLLAR = 36;
const DOT = 46;
const OPEN = 40;

/** Characters that stand for themselves in a formula the scan accepts: operators and punctuation, and spaces. */
const PLAIN = new Uint8Array(128);
for (const c of "+-*/^&=<>%(),;: \t\n\r") PLAIN[c.charCodeAt(0)] = 1;

/**
 * Scans a formula body for its key, its cell references and numbers (row then column of each
 * reference, the value of each number, in reading order) written to `cells`, and answers the
 * key's hash; null when the body holds anything the scan does not read as the lexer does (what
 * `cells` holds is then of no use). The key itself is no string made for each body: `hasKey`
 * tells a kept key, and `keyOf` makes one, from where the scan found the references and numbers.
 */
export function shapeHash(body: string, cells: number[]): number | null {
  // Written by index and cut to length at the end: emptied first, the list would let its room go
  // and take it again for every text.
  written = 0;
  spanCount = 0;
  const n = body.length;
  // FNV-1a over the key as the scan goes: the body's characters, each reference and number a mark.
  let h = 0x811c9dc5;
  let i = 0;
  while (i < n) {
    const c = body.charCodeAt(i);
    if (c < 128 && PLAIN[c] === 1) {
      h = Math.imul(h ^ c, FNV_PRIME);
      i++;
      continue;
    }
    if (c === 34) {
      // A string, its doubled quotes included.
      let j = i + 1;
      for (;;) {
        if (j >= n) return null;
        if (body.charCodeAt(j) === 34) {
          if (body.charCodeAt(j + 1) === 34) {
            j += 2;
            continue;
          }
          break;
        }
        j++;
      }
      for (; i <= j; i++) h = Math.imul(h ^ body.charCodeAt(i), FNV_PRIME);
      continue;
    }
    if ((CHARS[c]! & DIGIT) !== 0 || c === DOT) {
      const end = numberEnd(body, i);
      if (end < 0) return null;
      cells[written++] = numberAt(body, i, end);
      // A number's span ends where its end, bitwise negated, says: a reference's is as it is.
      spans[spanCount++] = i;
      spans[spanCount++] = ~end;
      h = Math.imul(h ^ 2, FNV_PRIME);
      i = end;
      continue;
    }
    if ((CHARS[c]! & LETTER) === 0 && c !== DOLLAR && c !== 95) return null;
    const end = cellEnd(body, i, cells);
    if (end > 0) {
      spans[spanCount++] = i;
      spans[spanCount++] = end;
      h = Math.imul(h ^ 1, FNV_PRIME);
      i = end;
      continue;
    }
    if (end === -1) return null;
    // A name: a function's when "(" follows it, TRUE or FALSE otherwise; anything else is left to the parser.
    if (c === DOLLAR) return null;
    let j = i + 1;
    while (j < n) {
      const d = body.charCodeAt(j);
      if ((CHARS[d]! & IDENT) !== 0 || (d === DOT && j + 1 < n && (CHARS[body.charCodeAt(j + 1)]! & IDENT) !== 0)) j++;
      else break;
    }
    const next = body.charCodeAt(j);
    if (next !== OPEN) {
      const word = body.slice(i, j).toUpperCase();
      if ((word !== "TRUE" && word !== "FALSE") || next === DOLLAR || next === DOT || next === 33 || next === 58 || next === 35) return null;
    }
    for (; i < j; i++) h = Math.imul(h ^ body.charCodeAt(i), FNV_PRIME);
  }
  // Set only when it changes: down a column of one shape it stays.
  if (cells.length !== written) cells.length = written;
  return h;
}

const FNV_PRIME = 0x01000193;

/** The value of the number body[start, end), as the lexer reads it. */
function numberAt(body: string, start: number, end: number): number {
  // Digits alone, short enough to be exact as they are added up, are read without a string.
  if (end - start <= 15) {
    let n = 0;
    let i = start;
    for (; i < end; i++) {
      const c = body.charCodeAt(i);
      if ((CHARS[c]! & DIGIT) === 0) break;
      n = n * 10 + (c - 48);
    }
    if (i === end) return n;
  }
  return Number(body.slice(start, end));
}

/** Whether the body the last `shapeHash` scanned has that key. */
export function hasKey(body: string, key: string): boolean {
  let at = 0;
  let from = 0;
  for (let k = 0; k <= spanCount; k += 2) {
    const to = k < spanCount ? spans[k]! : body.length;
    if (at + (to - from) > key.length) return false;
    for (let j = from; j < to; j++) if (key.charCodeAt(at++) !== body.charCodeAt(j)) return false;
    if (k < spanCount) {
      const end = spans[k + 1]!;
      if (key.charCodeAt(at++) !== (end < 0 ? 2 : 1)) return false;
      from = end < 0 ? ~end : end;
    }
  }
  return at === key.length;
}

/** The key of the body the last `shapeHash` scanned: its text with each cell reference a mark. */
export function keyOf(body: string): string {
  let key = "";
  let from = 0;
  for (let k = 0; k < spanCount; k += 2) {
    const end = spans[k + 1]!;
    key += body.slice(from, spans[k]!) + (end < 0 ? NUMBER_MARK : MARK);
    from = end < 0 ? ~end : end;
  }
  return key + body.slice(from);
}

/** How many numbers the scan under way has written to its cells. */
let written = 0;
/** Where the references and numbers the scan under way found start and end in its body (a number's end negated), as the first `spanCount` entries. */
const spans: number[] = [];
let spanCount = 0;

/** Where a number starting at `i` ends; -1 when what follows it would make the lexer read it otherwise. */
function numberEnd(body: string, i: number): number {
  const n = body.length;
  const start = i;
  while (i < n && (CHARS[body.charCodeAt(i)]! & DIGIT) !== 0) i++;
  // "1:3" is a range of whole rows.
  if (i > start && body.charCodeAt(i) === 58) return -1;
  if (body.charCodeAt(i) === DOT) {
    i++;
    while (i < n && (CHARS[body.charCodeAt(i)]! & DIGIT) !== 0) i++;
  }
  if (i === start + 1 && body.charCodeAt(start) === DOT) return -1;
  const e = body.charCodeAt(i) | 0x20;
  if (e === 101) {
    let j = i + 1;
    const sign = body.charCodeAt(j);
    if (sign === 43 || sign === 45) j++;
    if (!isDigit(body.charCodeAt(j))) return -1;
    while (j < n && isDigit(body.charCodeAt(j))) j++;
    i = j;
  }
  const next = body.charCodeAt(i);
  if ((CHARS[next]! & IDENT) !== 0 || next === DOT || next === DOLLAR) return -1;
  return i;
}

/**
 * Where a cell reference ("B7", "$B$7") starting at `i` ends, its row and column pushed to
 * `cells`; 0 when no reference starts there, -1 when one does but the lexer could read it otherwise.
 */
function cellEnd(body: string, i: number, cells: number[]): number {
  const n = body.length;
  let j = i;
  let dollars = false;
  if (body.charCodeAt(j) === DOLLAR) {
    dollars = true;
    j++;
  }
  let col = 0;
  const lettersFrom = j;
  while (j < n && (CHARS[body.charCodeAt(j)]! & LETTER) !== 0) {
    col = col * 26 + ((body.charCodeAt(j) | 0x20) - 96);
    j++;
  }
  const letters = j - lettersFrom;
  if (body.charCodeAt(j) === DOLLAR) {
    dollars = true;
    j++;
  }
  let row = 0;
  const digitsFrom = j;
  while (j < n && (CHARS[body.charCodeAt(j)]! & DIGIT) !== 0) {
    row = row * 10 + body.charCodeAt(j) - 48;
    j++;
  }
  const digits = j - digitsFrom;
  if (letters === 0 || digits === 0) return dollars ? -1 : 0;
  if (letters > 3 || digits > 7) return dollars ? -1 : 0;
  const next = body.charCodeAt(j);
  // A function whose name reads as a cell ("LOG10(").
  if (next === OPEN && !dollars) return 0;
  if ((CHARS[next]! & IDENT) !== 0 || next === DOT || next === DOLLAR || next === 33 || next === 35 || next === OPEN) return -1;
  // A space then "(" makes the lexer read a name.
  if ((CHARS[next]! & SPACE) !== 0) {
    let k = j;
    while (k < n && (CHARS[body.charCodeAt(k)]! & SPACE) !== 0) k++;
    if (body.charCodeAt(k) === OPEN) return -1;
  }
  if (row < 1 || row > MAX_ROWS || col < 1 || col > MAX_COLS) return -1;
  cells[written++] = row - 1;
  cells[written++] = col - 1;
  return j;
}

/**
 * The tree to keep for a key, from the parsed tree of a text of that key and that text's cells:
 * null when the tree's references and numbers do not match the cells one for one, in reading order.
 */
export function shapeTree(parsed: ParsedFormula, cells: readonly number[]): Node | null {
  if (parsed.usesNames) return null;
  const root = parsed.root;
  const at = { k: 0 };
  if (!sameCells(root, cells, at) || at.k !== cells.length) return null;
  return root;
}

function sameCells(node: Node, cells: readonly number[], at: { k: number }): boolean {
  switch (node.type) {
    case "cell":
      if (node.sheet !== null || node.row !== cells[at.k] || node.col !== cells[at.k + 1]) return false;
      at.k += 2;
      return true;
    case "range":
      if (node.sheet !== null || node.r1 !== cells[at.k] || node.c1 !== cells[at.k + 1] || node.r2 !== cells[at.k + 2] || node.c2 !== cells[at.k + 3])
        return false;
      at.k += 4;
      return true;
    case "binary":
      return sameCells(node.left, cells, at) && sameCells(node.right, cells, at);
    case "unary":
    case "percent":
      return sameCells(node.operand, cells, at);
    case "call":
      return node.args.every((a) => sameCells(a, cells, at));
    case "number":
      if (!Object.is(node.value, cells[at.k])) return false;
      at.k += 1;
      return true;
    case "string":
    case "boolean":
    case "error":
      return true;
    case "spill":
    case "named":
      return false;
  }
}

/** The kept tree with the cells and numbers of another text of its key put back. */
export function filledTree(tree: Node, cells: readonly number[]): ParsedFormula {
  filling = cells;
  position = 0;
  return { root: copied(tree, filled), usesNames: false };
}

/**
 * The kept tree as one evaluation serves every text of its key: each reference names its place
 * in the cells of the text evaluated, where `filledTree` would make a tree for each text.
 */
export function slottedTree(tree: Node): Node {
  position = 0;
  return copied(tree, slotted);
}

let filling: readonly number[] = [];
let position = 0;

function filled(node: Slotted): Node {
  const k = position;
  if (node.type === "number") {
    position += 1;
    return { type: "number", value: filling[k]! };
  }
  if (node.type === "cell") {
    position += 2;
    return { type: "cell", sheet: null, row: filling[k]!, col: filling[k + 1]! };
  }
  position += 4;
  return { type: "range", sheet: null, r1: filling[k]!, c1: filling[k + 1]!, r2: filling[k + 2]!, c2: filling[k + 3]! };
}

function slotted(node: Slotted): Node {
  const slot = position;
  position += node.type === "number" ? 1 : node.type === "cell" ? 2 : 4;
  return { ...node, slot };
}

/** The nodes that take their values from a text's cells. */
type Slotted = NumberNode | CellNode | RangeNode;

/** A copy of a tree, its references and numbers, in reading order, made by `leaf`. */
function copied(node: Node, leaf: (node: Slotted) => Node): Node {
  switch (node.type) {
    case "number":
    case "cell":
    case "range":
      return leaf(node);
    case "binary": {
      const left = copied(node.left, leaf);
      return { type: "binary", op: node.op, left, right: copied(node.right, leaf) };
    }
    case "unary":
      return { type: "unary", op: node.op, operand: copied(node.operand, leaf) };
    case "percent":
      return { type: "percent", operand: copied(node.operand, leaf) };
    case "call": {
      const args: Node[] = new Array(node.args.length);
      for (let i = 0; i < args.length; i++) args[i] = copied(node.args[i]!, leaf);
      return { type: "call", name: node.name, args };
    }
    default:
      return node;
  }
}

/**
 * Which of a shape's references its zones come from, found once for the shape: for each zone, its
 * reference's place in the cells list, doubled, plus one for a range; "all" when the reads of
 * the shape cannot be known. `zonesOf` tells, run on the tree filled with cells that name their places.
 */
export type ZoneRecipe = readonly number[] | "all";

export function zoneRecipe(tree: Node, slots: number, zonesOf: (root: Node) => Zones): ZoneRecipe {
  const probe: number[] = [];
  for (let k = 0; k < slots; k++) probe.push(k);
  const zones = zonesOf(filledTree(tree, probe).root);
  if (zones === "all") return "all";
  return zones.map((z) => z.r1 * 2 + (z.r2 === z.r1 ? 0 : 1));
}

/**
 * The bounds of a shape's zone `i` in a text of the shape, read from the text's cells into `out`
 * as top row, left column, bottom row, right column.
 */
export function recipeZone(recipe: readonly number[], i: number, cells: readonly number[], out: number[]): void {
  const k = recipe[i]! >> 1;
  const a = cells[k]!;
  const b = cells[k + 1]!;
  if ((recipe[i]! & 1) === 0) {
    out[0] = out[2] = a;
    out[1] = out[3] = b;
    return;
  }
  const c = cells[k + 2]!;
  const d = cells[k + 3]!;
  out[0] = Math.min(a, c);
  out[1] = Math.min(b, d);
  out[2] = Math.max(a, c);
  out[3] = Math.max(b, d);
}

const bounds = [0, 0, 0, 0];

/** The zones of a text of the shape, from its cells. */
export function zonesFrom(recipe: readonly number[], cells: readonly number[]): Zone[] {
  const out: Zone[] = new Array(recipe.length);
  for (let i = 0; i < recipe.length; i++) {
    recipeZone(recipe, i, cells, bounds);
    out[i] = { sheetName: null, sheetId: null, r1: bounds[0]!, c1: bounds[1]!, r2: bounds[2]!, c2: bounds[3]! };
  }
  return out;
}
