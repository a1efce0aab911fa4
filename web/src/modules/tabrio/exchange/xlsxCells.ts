// The cells of an XLSX sheet read straight from its `sheetData`, in one scan of the part's
// text: a million cells is too many to build the spreadsheet library's object per cell first.
// Shared texts, inline texts, every cell type, formulas (shared ones moved to each cell they
// cover), style indexes and the rows' heights and hidden marks come out of the scan.
import { addressOf } from "../../../formula";
import { NOT_PLAIN, asText, plainPoint, plainValue } from "./csv";
import { engineFormula, unknownFunctions } from "./formulas";
import { type CellLook, CellPacker, IMPORT_CELL_LIMIT, TEXT_LIMIT, UnreadableWorkbook, cellKey, cutText } from "./model";
import { isoToSerial, serialToEngine } from "./numberFormats";

const ENTITY = /&(?:#(\d+)|#x([0-9a-fA-F]+)|(amp|lt|gt|quot|apos));/g;
const NAMED: Readonly<Record<string, string>> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'" };
/** The format's escape of characters XML cannot carry: "_x000D_". */
const ESCAPE = /_x([0-9a-fA-F]{4})_/g;

/** Text or an attribute's value as written in a part, its entities decoded. */
export const xmlEntities = (raw: string): string =>
  raw.includes("&") ? raw.replace(ENTITY, (_m, dec: string, hex: string, name: string) => (name ? NAMED[name]! : String.fromCodePoint(Number.parseInt(dec ?? hex, dec ? 10 : 16)))) : raw;

/** Text content as written in the part: entities and the format's own escapes decoded. */
export function xmlText(raw: string): string {
  const s = xmlEntities(raw);
  return s.includes("_x") ? s.replace(ESCAPE, (_m, hex: string) => String.fromCharCode(Number.parseInt(hex, 16))) : s;
}

const RUN_TEXT = /<(?:\w+:)?t(?:\s[^>]*)?>([^<]*)<\/(?:\w+:)?t>|<(?:\w+:)?t\s*\/>/g;
const PHONETIC = /<(?:\w+:)?rPh\b[\s\S]*?<\/(?:\w+:)?rPh>/g;

/** The text of a shared or inline text item: its runs one after the other, phonetic guides left out. */
function itemText(item: string): string {
  const body = item.includes("rPh") ? item.replace(PHONETIC, "") : item;
  let out = "";
  for (const m of body.matchAll(RUN_TEXT)) out += m[1] ?? "";
  return xmlText(out);
}

/** The shared texts of the workbook, in their order. */
export function sharedTexts(xml: string | null): string[] {
  if (!xml) return [];
  const out: string[] = [];
  for (const m of xml.matchAll(/<(?:\w+:)?si>([\s\S]*?)<\/(?:\w+:)?si>|<(?:\w+:)?si\s*\/>/g)) out.push(m[1] === undefined ? "" : itemText(m[1]));
  return out;
}

/** What a cell style of the workbook gives the cells that use it. */
export interface XfStyle {
  /** A cell with a value: its number format, fill, font and alignment. */
  readonly look: CellLook;
  /** Whether its number format shows dates: its numbers are dates then. */
  readonly date: boolean;
  /** A number read as a date. */
  readonly dateLook: CellLook;
  /** An empty cell, when it shows anything. */
  readonly empty: CellLook | null;
  readonly border?: Record<string, unknown>;
}

/** What the scan found that concerns the whole workbook. */
export interface Found {
  readonly unknown: Set<string>;
  readonly external: string[];
  readonly cut: string[];
}

export interface ScannedSheet {
  readonly packer: CellPacker;
  readonly rowCount: number;
  readonly colCount: number;
  readonly hiddenRows: Record<string, true>;
  readonly rowHeights: Record<string, number>;
  readonly borders: Record<string, unknown>;
}

export interface ScanContext {
  readonly name: string;
  readonly shared: readonly string[];
  readonly styles: readonly XfStyle[];
  readonly date1904: boolean;
  readonly found: Found;
  /** Whether a formula reaches another file or a program. */
  readonly outside: (formula: string) => boolean;
  /** The most cells the sheet may bring, what the workbook's limit leaves. */
  readonly cellLimit: number;
}

const colOf = (ref: string, end: number): number => {
  let n = 0;
  for (let i = 0; i < end; i++) n = n * 26 + ref.charCodeAt(i) - 64;
  return n - 1;
};

/** The value of attribute `name` in a tag's attribute text, or null. */
function attr(attrs: string, name: string): string | null {
  let at = attrs.indexOf(`${name}="`);
  while (at > 0 && attrs.charCodeAt(at - 1) !== 32 && attrs.charCodeAt(at - 1) !== 9 && attrs.charCodeAt(at - 1) !== 10 && attrs.charCodeAt(at - 1) !== 13) at = attrs.indexOf(`${name}="`, at + 1);
  if (at < 0) return null;
  const from = at + name.length + 2;
  return attrs.slice(from, attrs.indexOf('"', from));
}

interface SharedFormula {
  readonly row: number;
  readonly col: number;
  /** The master's formula as the file writes it, cut at its references. */
  readonly pieces: readonly Piece[];
  /** Why the formula stays text, if it does. */
  readonly kept: "external" | "unknown" | null;
}

/** A reference of a formula: a cell, or a side of a whole-column (row -1) or whole-row (col -1) range. */
interface Reference {
  readonly col: number;
  readonly colFixed: boolean;
  readonly row: number;
  readonly rowFixed: boolean;
}
type Piece = string | Reference;

const REFERENCE = /(\$?)([A-Z]{1,3})(\$?)([1-9]\d{0,6})|(\$?)([A-Z]{1,3}):(\$?)([A-Z]{1,3})|(\$?)([1-9]\d{0,6}):(\$?)([1-9]\d{0,6})/y;
const isWordChar = (ch: number) => (ch >= 65 && ch <= 90) || (ch >= 97 && ch <= 122) || (ch >= 48 && ch <= 57) || ch === 95 || ch === 46 || ch > 127;
/** Characters before a reference-like text that make it part of a name or a number. */
const joinsBefore = (ch: number) => isWordChar(ch) || ch === 36;
/** Characters after it that make it a name, a function, a sheet's name or a table's. */
const joinsAfter = (ch: number) => isWordChar(ch) || ch === 33 || ch === 40 || ch === 91;

const letterValue = (letters: string) => colOf(letters, letters.length);

/** A formula of the file cut at its references, outside string literals and quoted sheet names. */
function referencePieces(text: string): Piece[] {
  const pieces: Piece[] = [];
  let last = 0;
  const n = text.length;
  for (let i = 0; i < n; i++) {
    const ch = text.charCodeAt(i);
    if (ch === 34 || ch === 39) {
      const end = text.indexOf(ch === 34 ? '"' : "'", i + 1);
      i = end < 0 ? n : end;
      continue;
    }
    if (!(ch === 36 || (ch >= 65 && ch <= 90) || (ch >= 49 && ch <= 57)) || (i > 0 && joinsBefore(text.charCodeAt(i - 1)))) continue;
    REFERENCE.lastIndex = i;
    const m = REFERENCE.exec(text);
    if (!m || joinsAfter(text.charCodeAt(i + m[0].length))) continue;
    pieces.push(text.slice(last, i));
    if (m[2] !== undefined) pieces.push({ col: letterValue(m[2]), colFixed: m[1] === "$", row: Number(m[4]) - 1, rowFixed: m[3] === "$" });
    else if (m[6] !== undefined) pieces.push({ col: letterValue(m[6]), colFixed: m[5] === "$", row: -1, rowFixed: false }, ":", { col: letterValue(m[8]!), colFixed: m[7] === "$", row: -1, rowFixed: false });
    else pieces.push({ col: -1, colFixed: false, row: Number(m[10]) - 1, rowFixed: m[9] === "$" }, ":", { col: -1, colFixed: false, row: Number(m[12]) - 1, rowFixed: m[11] === "$" });
    last = i + m[0].length;
    i = last - 1;
  }
  pieces.push(text.slice(last));
  return pieces;
}

const letters = (col: number) => addressOf(0, col).replace(/\d+$/, "");

/** The formula of the pieces moved by `dr` rows and `dc` columns, its fixed parts kept; a reference moved off the grid is an error. */
function movedFormula(pieces: readonly Piece[], dr: number, dc: number): string {
  let out = "";
  for (const p of pieces) {
    if (typeof p === "string") {
      out += p;
      continue;
    }
    const col = p.col < 0 ? -1 : p.colFixed ? p.col : p.col + dc;
    const row = p.row < 0 ? -1 : p.rowFixed ? p.row : p.row + dr;
    if (col > 16_383 || row > 1_048_575) out += "#REF!";
    else {
      if (col >= 0) out += (p.colFixed ? "$" : "") + letters(col);
      if (row >= 0) out += (p.rowFixed ? "$" : "") + String(row + 1);
    }
  }
  return out;
}

const enum Tag {
  Other,
  Row,
  Cell,
  Formula,
  Value,
  Inline,
  Text,
  Phonetic,
}

/** The tag of the local name at `from` (after any prefix) to `to`, read without making its text. */
function tagOf(xml: string, from: number, to: number): Tag {
  const length = to - from;
  const a = xml.charCodeAt(from);
  if (length === 1) return a === 99 ? Tag.Cell : a === 118 ? Tag.Value : a === 102 ? Tag.Formula : a === 116 ? Tag.Text : Tag.Other;
  if (length === 2) return a === 105 && xml.charCodeAt(from + 1) === 115 ? Tag.Inline : Tag.Other;
  if (length === 3) {
    const b = xml.charCodeAt(from + 1);
    const c = xml.charCodeAt(from + 2);
    if (a === 114 && b === 111 && c === 119) return Tag.Row;
    if (a === 114 && b === 80 && c === 104) return Tag.Phonetic;
  }
  return Tag.Other;
}

/** Whether the text from `a` and the text from `b` agree over `length` characters. */
function sameText(xml: string, a: number, b: number, length: number): boolean {
  for (let k = 0; k < length; k++) if (xml.charCodeAt(a + k) !== xml.charCodeAt(b + k)) return false;
  return true;
}

/** The whole number written from `from` to `to`, or -1 when it is not one. */
function digitsValue(xml: string, from: number, to: number): number {
  if (to <= from || to - from > 9) return -1;
  let n = 0;
  for (let k = from; k < to; k++) {
    const ch = xml.charCodeAt(k);
    if (ch < 48 || ch > 57) return -1;
    n = n * 10 + ch - 48;
  }
  return n;
}

/** Whether the character is one that ends a tag's name: a space, "/" or ">". */
const endsName = (ch: number) => ch === 32 || ch === 47 || ch === 62 || ch === 10 || ch === 13 || ch === 9;
const isSpace = (ch: number) => ch === 32 || ch === 10 || ch === 13 || ch === 9;

/** Where the name of a closing tag ending at `gt` ends, the spaces before its ">" left out. */
export function nameEnd(xml: string, gt: number): number {
  let end = gt;
  while (isSpace(xml.charCodeAt(end - 1))) end--;
  return end;
}

/**
 * Where the attributes of the tag last read by `tagAttributes` stand, four numbers each: its
 * name's start and end, its value's (inside the quotes); `count` of them. Kept from tag to tag
 * so that a scan of a million tags makes no object for them.
 */
export const tagAttrs = { at: new Int32Array(256), count: 0 };

/**
 * Reads the attributes of the tag whose name ends at `from`, each quoted, into `tagAttrs`, and
 * answers where the tag ends (after its ">" or "/>"), or -1 when it is not well formed.
 */
export function tagAttributes(xml: string, from: number): number {
  let i = from;
  tagAttrs.count = 0;
  for (;;) {
    while (isSpace(xml.charCodeAt(i))) i++;
    const ch = xml.charCodeAt(i);
    if (ch === 62) return i + 1;
    if (ch === 47) return xml.charCodeAt(i + 1) === 62 ? i + 2 : -1;
    const eq = xml.indexOf("=", i);
    if (eq < 0) return -1;
    let attrEnd = eq;
    while (isSpace(xml.charCodeAt(attrEnd - 1))) attrEnd--;
    if (attrEnd === i) return -1;
    let q = eq + 1;
    while (isSpace(xml.charCodeAt(q))) q++;
    const quote = xml.charCodeAt(q);
    if (quote !== 34 && quote !== 39) return -1;
    const close = xml.indexOf(quote === 34 ? '"' : "'", q + 1);
    if (close < 0) return -1;
    let at = tagAttrs.at;
    const k = tagAttrs.count * 4;
    if (k === at.length) {
      at = new Int32Array(at.length * 2);
      at.set(tagAttrs.at);
      tagAttrs.at = at;
    }
    at[k] = i;
    at[k + 1] = attrEnd;
    at[k + 2] = q + 1;
    at[k + 3] = close;
    tagAttrs.count++;
    i = close + 1;
    const after = xml.charCodeAt(i);
    if (!isSpace(after) && after !== 62 && after !== 47) return -1;
  }
}

/**
 * Reads the cells of a sheet part's text in one pass over its cell data, checking as it goes
 * that the data is well formed (every tag closed in order, attributes quoted, no stray "<"):
 * a damaged sheet is refused by its name rather than read as fewer cells.
 */
export function scanSheet(xml: string, ctx: ScanContext, onProgress: (done: number) => void = () => {}): ScannedSheet {
  const packer = new CellPacker();
  const hiddenRows: Record<string, true> = {};
  const rowHeights: Record<string, number> = {};
  const borders: Record<string, unknown> = {};
  const sharedFormulas = new Map<string, SharedFormula>();
  let rowCount = 0;
  let colCount = 0;
  const open = /<((?:\w+:)?)sheetData(\s[^>]*)?(\/?)>/.exec(xml);
  if (!open || open[3] === "/") return { packer, rowCount, colCount, hiddenRows, rowHeights, borders };
  const { found, styles, shared, date1904, name } = ctx;
  const fail = () => new UnreadableWorkbook(`the sheet "${name}" cannot be read`);
  const tooMany = () => new UnreadableWorkbook(`its cells make more than the ${IMPORT_CELL_LIMIT.toLocaleString("en")} cells a workbook may bring`);
  // The sheet's look of each cell style, by what the cell holds: a value, a date, nothing.
  const lookIds = new Int32Array(styles.length * 3).fill(-1);
  const lookId = (xf: number, kind: 0 | 1 | 2): number => {
    const at = xf * 3 + kind;
    if (lookIds[at]! < 0) {
      const st = styles[xf]!;
      lookIds[at] = packer.look(kind === 0 ? st.look : kind === 1 ? st.dateLook : st.empty!);
    }
    return lookIds[at]!;
  };
  // The tags open, by where their names stand in the text.
  const kinds: Tag[] = [];
  const nameStarts: number[] = [];
  const nameLengths: number[] = [];
  let depth = 0;
  let phonetic = 0;
  let text = "";
  let collecting = false;
  // The cell being read.
  let row = -1;
  let col = -1;
  let xf = 0;
  let type: string | null = null;
  let value: string | undefined;
  let formula: string | undefined;
  let formulaAttrs = "";
  let inline: string | undefined;

  const endCell = () => {
    const style = xf > 0 ? styles[xf] : undefined;
    if (style?.border) borders[cellKey(row, col)] = style.border;
    let out = formula !== undefined || formulaAttrs !== "" ? formulaValue(formulaAttrs, formula, row, col, sharedFormulas, ctx) : "";
    let kind: 0 | 1 = 0;
    if (out === "") {
      const v = value;
      if (type === "s") {
        if (v !== undefined) {
          const item = shared[Number(v)];
          if (item === undefined) throw fail();
          out = asText(item);
        }
      } else if (type === "inlineStr") {
        if (inline !== undefined) out = asText(inline);
      } else if (v !== undefined) {
        if (type === "b") out = v === "1" || v === "true" ? "TRUE" : "FALSE";
        else if (type === "e") out = xmlText(v);
        else if (type === "str") out = asText(xmlText(v));
        else if (type === "d") {
          const serial = isoToSerial(v.slice(0, 10));
          if (serial !== null) {
            out = String(serialToEngine(serial, false));
            kind = 1;
          } else out = asText(v);
        } else {
          const dot = style?.date || v.length > 60 ? NOT_PLAIN : plainPoint(v);
          const n = dot !== NOT_PLAIN ? 0 : Number(v);
          if (dot !== NOT_PLAIN) out = plainValue(v, dot);
          else if (v.trim() === "" || !Number.isFinite(n)) out = asText(xmlText(v));
          else if (style?.date) {
            out = String(serialToEngine(n, date1904));
            kind = 1;
          } else out = String(n);
        }
      }
    }
    if (out === "") {
      if (!style?.empty) return;
      packer.add(row, col, "", lookId(xf, 2));
      // A filled cell counts in the sheet's size, as one that holds a value does.
      if (!style.empty.background) return;
    } else {
      if (out.length > TEXT_LIMIT) {
        out = cutText(out);
        found.cut.push(`${name}!${addressOf(row, col)}`);
      }
      packer.add(row, col, out, style ? lookId(xf, kind) : 0);
    }
    if (row + 1 > rowCount) rowCount = row + 1;
    if (col + 1 > colCount) colCount = col + 1;
  };

  const n = xml.length;
  let pos = open.index + open[0].length;
  let told = pos;
  let lt = xml.indexOf("<", pos);
  for (;;) {
    if (lt < 0) throw fail();
    if (collecting && lt > pos) text += xml.slice(pos, lt);
    const next = xml.charCodeAt(lt + 1);
    if (next === 47) {
      // A closing tag: it must close the last one opened.
      const gt = xml.indexOf(">", lt + 2);
      if (gt < 0) throw fail();
      const end = nameEnd(xml, gt);
      if (depth === 0) {
        if (xml.slice(lt + 2, end) !== `${open[1]}sheetData`) throw fail();
        break;
      }
      depth--;
      const length = end - lt - 2;
      if (nameLengths[depth] !== length || !sameText(xml, nameStarts[depth]!, lt + 2, length)) throw fail();
      const kind = kinds[depth]!;
      if (kind === Tag.Value) value = text;
      else if (kind === Tag.Formula) formula = text;
      else if (kind === Tag.Text) {
        if (phonetic === 0 && inline !== undefined) inline += xmlText(text);
      } else if (kind === Tag.Phonetic) phonetic--;
      else if (kind === Tag.Cell) endCell();
      collecting = false;
      text = "";
      pos = gt + 1;
      lt = xml.indexOf("<", pos);
      continue;
    }
    if (next === 33) {
      if (xml.startsWith("<!--", lt)) {
        const end = xml.indexOf("-->", lt + 4);
        if (end < 0) throw fail();
        pos = end + 3;
        lt = xml.indexOf("<", pos);
        continue;
      }
      if (xml.startsWith("<![CDATA[", lt)) {
        const end = xml.indexOf("]]>", lt + 9);
        if (end < 0) throw fail();
        if (collecting) text += xml.slice(lt + 9, end).replace(/&/g, "&amp;").replace(/</g, "&lt;");
        pos = end + 3;
        lt = xml.indexOf("<", pos);
        continue;
      }
      throw fail();
    }
    if (next === 63) {
      const end = xml.indexOf("?>", lt + 2);
      if (end < 0) throw fail();
      pos = end + 2;
      lt = xml.indexOf("<", pos);
      continue;
    }
    // An opening tag: its name, then its attributes, each quoted.
    let i = lt + 1;
    while (i < n && !endsName(xml.charCodeAt(i))) i++;
    if (i === lt + 1 || i >= n) throw fail();
    let local = lt + 1;
    for (let k = lt + 1; k < i; k++) if (xml.charCodeAt(k) === 58) local = k + 1;
    const kind = tagOf(xml, local, i);
    const nameStart = lt + 1;
    const nameLength = i - lt - 1;
    // Where the reference's and the style's values stand, read in place.
    let rFrom = -1;
    let rTo = -1;
    let sFrom = -1;
    let sTo = -1;
    let tAttr: string | null = null;
    let hidden: string | null = null;
    let ht: string | null = null;
    const attrsFrom = i;
    i = tagAttributes(xml, i);
    if (i < 0) throw fail();
    if (kind === Tag.Row || kind === Tag.Cell) {
      const at = tagAttrs.at;
      for (let k = 0; k < tagAttrs.count * 4; k += 4) {
        const from = at[k]!;
        const length = at[k + 1]! - from;
        const attr = length === 1 ? xml.charCodeAt(from) : 0;
        if (attr === 114) {
          rFrom = at[k + 2]!;
          rTo = at[k + 3]!;
        } else if (attr === 115) {
          sFrom = at[k + 2]!;
          sTo = at[k + 3]!;
        } else if (attr === 116) tAttr = xml.slice(at[k + 2]!, at[k + 3]!);
        else if (kind === Tag.Row && length === 6 && xml.startsWith("hidden", from)) hidden = xml.slice(at[k + 2]!, at[k + 3]!);
        else if (kind === Tag.Row && length === 2 && xml.startsWith("ht", from)) ht = xml.slice(at[k + 2]!, at[k + 3]!);
      }
    }
    const closed = xml.charCodeAt(i - 2) === 47;
    pos = i;
    // The next tag, which must not start inside this one (a "<" in an attribute's value).
    lt = xml.indexOf("<", lt + 1);
    if (lt >= 0 && lt < pos) throw fail();
    if (kind === Tag.Row) {
      row = rFrom < 0 ? row + 1 : digitsValue(xml, rFrom, rTo) - 1;
      col = -1;
      if (row < 0) throw fail();
      if (hidden === "1" || hidden === "true") hiddenRows[row] = true;
      else if (ht !== null) {
        const px = (Number(ht) * 96) / 72;
        if (px > 30) rowHeights[row] = Math.round(px);
      }
      if (packer.size > ctx.cellLimit) throw tooMany();
      if (pos - told > 4_000_000) {
        told = pos;
        onProgress((pos - open.index) / n);
      }
    } else if (kind === Tag.Cell) {
      if (rFrom >= 0) {
        let k = rFrom;
        let c = 0;
        for (; k < rTo && k - rFrom < 4; k++) {
          const ch = xml.charCodeAt(k);
          if (ch < 65 || ch > 90) break;
          c = c * 26 + ch - 64;
        }
        const at = digitsValue(xml, k, rTo) - 1;
        if (k === rFrom || k - rFrom > 3 || at < 0) throw fail();
        col = c - 1;
        row = at;
      } else col++;
      if (row < 0) row = 0;
      xf = sFrom < 0 ? 0 : Math.max(0, digitsValue(xml, sFrom, sTo));
      type = tAttr;
      value = undefined;
      formula = undefined;
      formulaAttrs = "";
      inline = undefined;
      if (closed) endCell();
    } else if (kind === Tag.Formula) {
      formulaAttrs = xml.slice(attrsFrom, closed ? i - 2 : i - 1);
      if (closed) formula = "";
    } else if (kind === Tag.Inline) inline = "";
    else if (kind === Tag.Phonetic && !closed) phonetic++;
    if (closed) continue;
    if (depth === kinds.length) {
      kinds.push(kind);
      nameStarts.push(nameStart);
      nameLengths.push(nameLength);
    } else {
      kinds[depth] = kind;
      nameStarts[depth] = nameStart;
      nameLengths[depth] = nameLength;
    }
    depth++;
    collecting = kind === Tag.Value || kind === Tag.Formula || kind === Tag.Text;
    text = "";
  }
  if (packer.size > ctx.cellLimit) throw tooMany();
  return { packer, rowCount, colCount, hiddenRows, rowHeights, borders };
}

/** The cell text of a formula: "=…" for the engine, "'=…" when it stays text. */
function formulaValue(attrs: string, raw: string | undefined, row: number, col: number, sharedFormulas: Map<string, SharedFormula>, ctx: ScanContext): string {
  const si = attrs.includes("shared") && attr(attrs, "t") === "shared" ? attr(attrs, "si") : null;
  let text = raw === undefined ? "" : xmlText(raw);
  let body: string;
  let kept: SharedFormula["kept"];
  if (si !== null && text === "") {
    // A cell the shared formula of an earlier one covers: the master's, moved by the distance.
    const master = sharedFormulas.get(si);
    if (!master) return "";
    kept = master.kept;
    text = movedFormula(master.pieces, row - master.row, col - master.col);
    body = kept === "external" ? "" : engineFormula(text, "ooxml");
  } else {
    if (text === "") return "";
    kept = ctx.outside(text) ? "external" : null;
    body = kept ? "" : engineFormula(text, "ooxml");
    const missing = kept ? [] : unknownFunctions(body);
    if (missing.length > 0) {
      missing.forEach((f) => ctx.found.unknown.add(f));
      kept = "unknown";
    }
    if (si !== null) sharedFormulas.set(si, { row, col, pieces: referencePieces(text), kept });
  }
  // A formula that would reach another file or program, or that the engine cannot compute,
  // stays readable as text, marked by the workbook's leading apostrophe until the user changes it.
  if (kept === "external") {
    ctx.found.external.push(`${ctx.name}!${addressOf(row, col)}`);
    return `'=${text.replace(/^=/, "")}`;
  }
  return kept === "unknown" ? `'=${body}` : `=${body}`;
}
