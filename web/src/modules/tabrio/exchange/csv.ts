// Delimited text files: the encoding and the separator are guessed from the bytes, fields
// follow the usual quoting rules, and each field is read the way a user of a French or an
// English system typed it (decimal comma or point, day or month first).
import { classifyCell } from "../../../formula";
import { type CellLook, CellPacker, TEXT_LIMIT, cutText } from "./model";
import { isoToSerial, serialToEngine } from "./numberFormats";

export type Encoding = "utf-8" | "windows-1252";
export type Locale = "fr" | "en";

/** Windows-1252 at 0x80–0x9F, where it differs from Latin-1 (some decoders treat the two as one). */
const CP1252_HIGH = [..."€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008dŽ\u008f\u0090‘’“”•–—˜™š›œ\u009džŸ"];

/** The text of the file: a UTF-8 BOM is dropped; bytes that are not UTF-8 are read as Windows-1252. */
export function decodeText(bytes: Uint8Array): { text: string; encoding: Encoding } {
  const start = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf ? 3 : 0;
  const body = bytes.subarray(start);
  try {
    return { text: new TextDecoder("utf-8", { fatal: true }).decode(body), encoding: "utf-8" };
  } catch {
    const text = new TextDecoder("windows-1252").decode(body).replace(/[\u0080-\u009f]/g, (ch) => CP1252_HIGH[ch.charCodeAt(0) - 0x80] ?? ch);
    return { text, encoding: "windows-1252" };
  }
}

const CANDIDATES = ["\t", ";", ",", "|"] as const;

/** Counts a separator outside quotes on each of the first lines. */
function countsPerLine(sample: string, sep: string): number[] {
  const out: number[] = [];
  let quoted = false;
  let n = 0;
  for (let i = 0; i < sample.length && out.length < 50; i++) {
    const ch = sample[i];
    if (ch === '"') quoted = !quoted;
    else if (!quoted && ch === sep) n++;
    else if (!quoted && ch === "\n") {
      out.push(n);
      n = 0;
    }
  }
  if (n > 0 || out.length === 0) out.push(n);
  return out;
}

/**
 * The separator that splits the first lines into the same number of fields most often; a
 * tab-separated name decides for the tab. Ties go to the earlier candidate, so ";" wins over ","
 * when both split evenly (a French file whose numbers have decimal commas).
 */
export function detectSeparator(text: string, fileName = ""): string {
  if (/\.tsv$/i.test(fileName)) return "\t";
  const sample = text.slice(0, 64 * 1024).replace(/\r\n?/g, "\n");
  let best: string = ",";
  let bestScore = 0;
  for (const sep of CANDIDATES) {
    const counts = countsPerLine(sample, sep);
    const first = counts[0] ?? 0;
    if (first === 0) continue;
    const same = counts.filter((c) => c === first).length;
    const score = (same / counts.length) * 1000 + Math.min(first, 999) / 1000;
    if (score > bestScore) {
      bestScore = score;
      best = sep;
    }
  }
  return best;
}

/**
 * Walks the fields of delimited text; quoted fields may hold separators, doubled quotes and
 * line breaks. `field` gets each field's place in the text, `to` excluded, and its value when
 * it is not the text there as it stands (a quoted field), else null; `rowEnd` closes each row.
 * The runs of plain characters between the marks are taken whole, not a character at a time.
 */
function walkDelimited(text: string, sep: string, field: (from: number, to: number, value: string | null) => void, rowEnd: (at: number) => void): void {
  const n = text.length;
  const s = sep.charCodeAt(0);
  let i = 0;
  // Fields of the row so far: a text ending in a lone empty quoted field ends with no row for it.
  let fields = 0;
  while (i < n) {
    const from = i;
    let empty = false;
    if (text.charCodeAt(i) !== 34) {
      // A field that opens with no quote is the text up to the next separator or line break.
      while (i < n) {
        const c = text.charCodeAt(i);
        if (c === s || c === 10 || c === 13) break;
        i++;
      }
      field(from, i, null);
    } else {
      let value = "";
      let quoted = false;
      while (i < n) {
        const ch = text.charCodeAt(i);
        if (quoted) {
          if (ch === 34) {
            if (text.charCodeAt(i + 1) === 34) {
              value += '"';
              i += 2;
            } else {
              quoted = false;
              i++;
            }
            continue;
          }
          const q = text.indexOf('"', i);
          const end = q < 0 ? n : q;
          value += text.slice(i, end);
          i = end;
          continue;
        }
        if (ch === 34 && value === "") {
          quoted = true;
          i++;
          continue;
        }
        if (ch === s || ch === 10 || ch === 13) break;
        let end = i + 1;
        for (; end < n; end++) {
          const c = text.charCodeAt(end);
          if (c === s || c === 10 || c === 13 || c === 34) break;
        }
        value += text.slice(i, end);
        i = end;
      }
      field(from, i, value);
      empty = value === "";
    }
    fields++;
    if (i >= n) {
      if (fields > 1 || !empty) rowEnd(n);
      return;
    }
    const ch = text.charCodeAt(i);
    i++;
    if (ch === s) {
      // A separator closing the text still opens its last, empty field.
      if (i === n) {
        field(n, n, null);
        rowEnd(n);
      }
      continue;
    }
    if (ch === 13 && text.charCodeAt(i) === 10) i++;
    rowEnd(i);
    fields = 0;
  }
}

/** The rows of the text, each a list of its fields (see `walkDelimited`). */
export function parseDelimited(text: string, sep: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  walkDelimited(
    text,
    sep,
    (from, to, value) => row.push(value ?? text.slice(from, to)),
    () => {
      rows.push(row);
      row = [];
    },
  );
  return rows;
}

const SPACES = /[\s\u00a0\u202f]/g;
const CURRENCY_SIGNS: Readonly<Record<string, string>> = { "€": "EUR", $: "USD", "£": "GBP", CHF: "CHF", "¥": "JPY" };

export interface ReadField {
  readonly value: string;
  readonly format?: "number" | "currency" | "percent" | "date";
  readonly currency?: string;
  readonly decimals?: number;
}

function readPlainNumber(t: string, locale: Locale): { n: number; decimals: number } | null {
  // Spaces only group thousands: "1 234,5" but not "12 34".
  if (/[\s\u00a0\u202f]/.test(t) && !/^[+-]?\d{1,3}([\s\u00a0\u202f]\d{3})+([.,]\d+)?$/.test(t)) return null;
  let s = t.replace(SPACES, "");
  if (s === "") return null;
  if (locale === "fr") {
    // "1.234,5" and "1234,5"; without a comma a point is a decimal point ("12.5" typed by hand).
    if (s.includes(",")) {
      if (!/^[+-]?\d{1,3}(\.\d{3})+(,\d+)?$/.test(s) && !/^[+-]?\d*,\d+$/.test(s)) return null;
      s = s.replace(/\./g, "").replace(",", ".");
    }
  } else if (s.includes(",")) {
    if (!/^[+-]?\d{1,3}(,\d{3})+(\.\d+)?$/.test(s)) return null;
    s = s.replace(/,/g, "");
  }
  if (!/^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/.test(s)) return null;
  // Codes with leading zeros stay texts: "007" is not the number 7.
  if (/^[+-]?0\d/.test(s)) return null;
  const n = Number(s);
  if (!Number.isFinite(n)) return null;
  const dot = s.indexOf(".");
  const decimals = dot < 0 || /[eE]/.test(s) ? 0 : s.length - dot - 1;
  return { n, decimals };
}

const pad = (n: number, w = 2) => String(n).padStart(w, "0");

function isoDate(y: number, m: number, d: number): string | null {
  if (m < 1 || m > 12 || d < 1 || d > 31) return null;
  const dt = new Date(Date.UTC(y, m - 1, d));
  if (dt.getUTCFullYear() !== y || dt.getUTCMonth() !== m - 1 || dt.getUTCDate() !== d) return null;
  return `${pad(y, 4)}-${pad(m)}-${pad(d)}`;
}

function readDate(t: string, locale: Locale): string | null {
  let m = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(t);
  if (m) return isoDate(Number(m[1]), Number(m[2]), Number(m[3]));
  m = /^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4}|\d{2})$/.exec(t);
  if (!m) return null;
  const a = Number(m[1]);
  const b = Number(m[2]);
  let y = Number(m[3]);
  if (m[3]!.length === 2) y += y < 70 ? 2000 : 1900;
  // The system's order first; the other one only when the first cannot be a date (13/01/2026 in English).
  const [d, mo] = locale === "fr" ? [a, b] : [b, a];
  return isoDate(y, mo, d) ?? isoDate(y, d, mo);
}

/** What a typed field holds: a number in the engine's form, an ISO date, or the text as it stands. */
/**
 * Whether a plain decimal is written as the engine's number form writes its value: at most 15
 * significant digits (which a double keeps exactly), no trailing zero, no minus zero, and not so
 * small that the form turns to an exponent.
 */
function canonical(t: string, from: number, to: number, dot: number): boolean {
  const digits = t.charCodeAt(from) === 45 ? from + 1 : from;
  if (dot >= 0 && t.charCodeAt(to - 1) === 48) return false;
  let first = digits;
  while (first < to && (t.charCodeAt(first) === 48 || t.charCodeAt(first) === 46)) first++;
  if (first === to) return to - from === 1 && t.charCodeAt(from) === 48;
  const significant = to - first - (dot > first ? 1 : 0);
  return significant <= 15 && (dot < 0 || first - dot <= 6);
}

/** `plainPoint`'s answer for a text that is no plain decimal. */
export const NOT_PLAIN = -2;

/**
 * Whether a text is a plain decimal number as most data files write it ("-12", "3.25"): the
 * place of its point, -1 for none, `NOT_PLAIN` for anything else. Read without the general
 * path's many patterns, with the answer that path gives.
 */
export const plainPoint = (t: string): number => plainPointIn(t, 0, t.length);

/** `plainPoint` of the characters `from` to `to` of a text, its point's place counted in the whole text. */
function plainPointIn(t: string, from: number, n: number): number {
  let i = t.charCodeAt(from) === 45 ? from + 1 : from;
  const digits = i;
  let dot = -1;
  for (; i < n; i++) {
    const ch = t.charCodeAt(i);
    if (ch === 46 && dot < 0) dot = i;
    else if (ch < 48 || ch > 57) return NOT_PLAIN;
  }
  // Codes with leading zeros stay texts; a lone or trailing point is left to the general path.
  if (dot === digits || dot === n - 1 || n === digits || (t.charCodeAt(digits) === 48 && digits + 1 < n && t.charCodeAt(digits + 1) !== 46)) return NOT_PLAIN;
  return dot;
}

/** A plain decimal (see `plainPoint`) in the engine's number form. */
export const plainValue = (t: string, dot: number): string => (canonical(t, 0, t.length, dot) ? t : String(Number(t)));

/**
 * The most decimals a number style keeps (the settings reader drops a style with more). A field
 * written with more gets no number look: a look without its decimals would show two of them,
 * "12.29" for "12.285714285714286", where the general display shows twelve digits.
 */
const LOOK_DECIMALS = 10;

/** The decimals a number look of a field keeps, or null when it gets none (see `LOOK_DECIMALS`). */
const lookDecimals = (decimals: number): number | null => (decimals <= LOOK_DECIMALS ? decimals : null);

function plainDecimal(t: string): ReadField | null {
  const dot = plainPoint(t);
  if (dot === NOT_PLAIN) return null;
  const value = plainValue(t, dot);
  const decimals = dot < 0 ? null : lookDecimals(t.length - dot - 1);
  return decimals === null ? { value } : { value, format: "number", decimals };
}

export function readField(raw: string, locale: Locale): ReadField {
  const fast = raw.length > 0 && raw.length < 64 ? plainDecimal(raw) : null;
  if (fast) return fast;
  const t = raw.trim();
  if (t === "") return { value: "" };
  // "'=…": the mark an export puts before a text that would compute, read back as the mark.
  if (raw.startsWith("'") && ACTIVE_START.test(raw.slice(1))) return { value: raw };
  const date = readDate(t, locale);
  if (date) return { value: String(serialToEngine(isoToSerial(date)!)), format: "date" };
  if (/^(TRUE|FALSE)$/i.test(t)) return { value: t.toUpperCase() };
  const pct = /^(.*?)\s*%$/.exec(t);
  if (pct && pct[1] !== "") {
    const p = readPlainNumber(pct[1]!, locale);
    if (p) return { value: String(Number((p.n / 100).toPrecision(15))), format: "percent", decimals: p.decimals };
  }
  for (const [sign, code] of Object.entries(CURRENCY_SIGNS)) {
    if (!t.startsWith(sign) && !t.endsWith(sign)) continue;
    const body = (t.startsWith(sign) ? t.slice(sign.length) : t.slice(0, -sign.length)).trim();
    const p = readPlainNumber(body, locale);
    if (p) return { value: String(p.n), format: "currency", currency: code, decimals: p.decimals };
  }
  const p = readPlainNumber(t, locale);
  if (p) return lookDecimals(p.decimals) !== null && (p.decimals > 0 || /[\s\u00a0\u202f.,]/.test(t.replace(/^[+-]/, ""))) ? { value: String(p.n), format: "number", decimals: p.decimals } : { value: String(p.n) };
  return { value: asText(raw) };
}

/** First characters that make a spreadsheet compute a text, or run it as a command. */
export const ACTIVE_START = /^[=+\-@\t\r\uff1d]/;

/**
 * A text as a cell keeps it: one the engine would read as something else — a formula ("=…",
 * "+…", "-…"), a number ("0042"), a boolean, a measured value — or that opens with "@" or an
 * apostrophe gets the leading apostrophe that marks a text, so that it is shown and computed
 * as it stands and a data file never computes.
 */
export function asText(text: string): string {
  if (ACTIVE_START.test(text) || text.startsWith("'")) return `'${text}`;
  const cls = classifyCell(text);
  return cls.kind === "literal" && cls.value === text ? text : `'${text}`;
}

/**
 * Every non-empty field of delimited text as a cell, texts longer than a cell keeps cut (`cut`
 * names them); formatting is kept for fields typed as money, percent or dates.
 */
export function delimitedCells(text: string, sep: string, locale: Locale): { packer: CellPacker; rowCount: number; colCount: number; cut: [number, number][] } {
  const packer = new CellPacker();
  const cut: [number, number][] = [];
  const looks = new Map<string, number>();
  const decimalLooks: number[] = [];
  let colCount = 0;
  let row = 0;
  let col = 0;
  let rowFrom = 0;
  // The row's cells until its end; `values[k]` is null for a field whose value is its text as
  // it stands. A row of such fields only (most rows of a big file of numbers) is packed in one
  // piece: its text without its separators.
  let cols = new Uint32Array(64);
  let lengths = new Uint32Array(64);
  let lookOf = new Uint32Array(64);
  let froms = new Uint32Array(64);
  const values: (string | null)[] = [];
  let count = 0;
  let asWritten = true;
  const add = (c: number, from: number, value: string | null, length: number, look: number) => {
    if (count === cols.length) {
      const grow = (a: Uint32Array) => {
        const b = new Uint32Array(a.length * 2);
        b.set(a);
        return b;
      };
      [cols, lengths, lookOf, froms] = [grow(cols), grow(lengths), grow(lookOf), grow(froms)];
    }
    cols[count] = c;
    lengths[count] = length;
    lookOf[count] = look;
    froms[count] = from;
    values[count] = value;
    if (value !== null) asWritten = false;
    count++;
  };
  const field = (from: number, to: number, quoted: string | null) => {
    const c = col++;
    const t = quoted ?? text;
    const [a, b] = quoted === null ? [from, to] : [0, quoted.length];
    if (a === b) return;
    // Most fields of a big file are plain numbers: read them, and find their look by their
    // decimals, without the general reading's answer and key.
    const dot = b - a < 64 ? plainPointIn(t, a, b) : NOT_PLAIN;
    if (dot !== NOT_PLAIN) {
      let look = 0;
      const decimals = dot < 0 ? null : lookDecimals(b - dot - 1);
      if (decimals !== null) look = decimalLooks[decimals] ?? (decimalLooks[decimals] = packer.look({ format: "number", numberStyle: { decimals } }));
      const value = !canonical(t, a, b, dot) ? String(Number(t.slice(a, b))) : quoted;
      add(c, from, value, value === null ? b - a : value.length, look);
      return;
    }
    const read = readField(quoted ?? text.slice(from, to), locale);
    let value = read.value;
    if (value === "") return;
    let look = 0;
    if (read.format) {
      const key = `${read.format} ${read.currency ?? ""} ${read.decimals ?? ""}`;
      let id = looks.get(key);
      if (id === undefined) {
        const cell: CellLook = { format: read.format };
        if (read.currency) cell.numberStyle = { currency: read.currency, decimals: read.decimals ?? 2 };
        else if (read.format !== "date" && read.decimals) cell.numberStyle = { decimals: read.decimals };
        id = packer.look(cell);
        looks.set(key, id);
      }
      look = id;
    }
    if (value.length > TEXT_LIMIT) {
      value = cutText(value);
      cut.push([row, c]);
    }
    add(c, from, value, value.length, look);
  };
  const rowEnd = (at: number) => {
    if (col > colCount) colCount = col;
    if (count > 0) {
      let joined: string;
      if (asWritten) {
        // The row's fields hold no line break: the one that ends it is left out, then its separators.
        let end = at;
        while (end > rowFrom && (text.charCodeAt(end - 1) === 10 || text.charCodeAt(end - 1) === 13)) end--;
        // Split and joined: a third of the time of replacing, and a flat text for the block's join.
        joined = text.slice(rowFrom, end).split(sep).join("");
      } else {
        const parts = new Array<string>(count);
        for (let k = 0; k < count; k++) parts[k] = values[k] ?? text.slice(froms[k]!, froms[k]! + lengths[k]!);
        joined = parts.join("");
      }
      packer.addJoined(row, cols, lengths, lookOf, count, joined);
    }
    row++;
    col = 0;
    rowFrom = at;
    count = 0;
    asWritten = true;
  };
  walkDelimited(text, sep, field, rowEnd);
  return { packer, rowCount: row, colCount, cut };
}
