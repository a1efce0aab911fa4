// Cell addresses such as "B7": column letters (A = 0) and a 1-based row. Internally cells are
// 0-based (row, col) pairs; the branded string is what the page and the memo see.
import { MAX_COLS, MAX_ROWS } from "./limits";

export type CellAddress = string & { readonly __brand: "CellAddress" };
export type SheetId = string & { readonly __brand: "SheetId" };

export interface CellPoint {
  readonly row: number;
  readonly col: number;
}

const letterCache: string[] = [];

export function columnLetters(col: number): string {
  const cached = letterCache[col];
  if (cached !== undefined) return cached;
  let n = col + 1;
  let out = "";
  while (n > 0) {
    const r = (n - 1) % 26;
    out = String.fromCharCode(65 + r) + out;
    n = Math.floor((n - 1) / 26);
  }
  if (col < MAX_COLS + 1) letterCache[col] = out;
  return out;
}

/** Column index of letters in any case, or -1 when they are not letters. */
export function columnIndex(letters: string): number {
  let n = 0;
  for (let i = 0; i < letters.length; i++) {
    const c = letters.charCodeAt(i) | 0x20;
    if (c < 97 || c > 122) return -1;
    n = n * 26 + (c - 96);
  }
  return n - 1;
}

/** Address strings by column then row, shared so that maps keyed by address hash each once. */
const addressCache: CellAddress[][] = [];
/** Past this many shared strings new ones are made each time: a scan of a huge range keeps nothing. */
const MAX_SHARED_ADDRESSES = 262_144;
let sharedAddresses = 0;

export function addressOf(row: number, col: number): CellAddress {
  const known = addressCache[col]?.[row];
  if (known !== undefined) return known;
  const address = `${columnLetters(col)}${row + 1}` as CellAddress;
  if (sharedAddresses < MAX_SHARED_ADDRESSES && col < MAX_COLS && row < MAX_ROWS) {
    (addressCache[col] ??= [])[row] = address;
    sharedAddresses++;
  }
  return address;
}

const DOLLAR = 36;

/** Reads "B7" (or "$b$7": one to three letters, one to seven digits) into a point inside the sheet, or null. */
export function parseAddress(text: string): CellPoint | null {
  const p = { row: 0, col: 0 };
  return readAddress(text, p) ? p : null;
}

/** As `parseAddress`, into `into`: answers whether `text` is an address. Makes no object. */
export function readAddress(text: string, into: { row: number; col: number }): boolean {
  // Read by hand: every cell read of a whole sheet comes through here.
  let i = text.charCodeAt(0) === DOLLAR ? 1 : 0;
  let col = 0;
  const lettersFrom = i;
  for (; i < text.length; i++) {
    const c = text.charCodeAt(i) | 0x20;
    if (c < 97 || c > 122) break;
    col = col * 26 + (c - 96);
  }
  const letters = i - lettersFrom;
  if (letters < 1 || letters > 3) return false;
  if (text.charCodeAt(i) === DOLLAR) i++;
  let row = 0;
  const digitsFrom = i;
  for (; i < text.length; i++) {
    const d = text.charCodeAt(i) - 48;
    if (d < 0 || d > 9) return false;
    row = row * 10 + d;
  }
  const digits = i - digitsFrom;
  if (digits < 1 || digits > 7) return false;
  col -= 1;
  row -= 1;
  if (row < 0 || row >= MAX_ROWS || col < 0 || col >= MAX_COLS) return false;
  into.row = row;
  into.col = col;
  return true;
}

/** Brands an address after checking it; throws on a malformed one (a programmer error). */
export function cellAddress(text: string): CellAddress {
  const p = parseAddress(text);
  if (!p) throw new Error(`not a cell address: ${text}`);
  return addressOf(p.row, p.col);
}

export function sheetId(id: string): SheetId {
  return id as SheetId;
}
