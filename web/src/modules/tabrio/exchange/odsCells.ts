// The cells of an OpenDocument spreadsheet read straight from its content, in one scan of the
// part's text: a million cells is too many to build the spreadsheet library's object per cell
// first. Values by their value type, paragraph texts, formulas, repeated rows and columns,
// covered cells, the cells' styles as looks and borders come out of the scan, and with them a
// copy of the content without the cells' contents (runs of empty cells and like rows joined),
// from which the library and the extras read what surrounds the cells.
import { addressOf } from "../../../formula";
import { NOT_PLAIN, asText, plainPoint, plainValue } from "./csv";
import { engineFormula, unknownFunctions } from "./formulas";
import { type CellLook, CellPacker, IMPORT_CELL_LIMIT, TEXT_LIMIT, UnreadableWorkbook, cellKey, cutText } from "./model";
import { isoToSerial, readFormatCode, serialToEngine } from "./numberFormats";
import { type Found, nameEnd, tagAttributes, tagAttrs, xmlEntities } from "./xlsxCells";

/** What a cell style of the document gives its cells. */
export type OdsCellStyle = CellLook & { border?: Record<string, unknown> };

/** Rows or columns repeated more than this are the empty rest of the sheet: their styles alone are not spread over it. */
export const REPEAT_CAP = 1000;

export interface OdsScanContext {
  readonly styles: ReadonlyMap<string, OdsCellStyle>;
  readonly date1904: boolean;
  readonly found: Found;
  /** Whether a formula, in the form the engine's reader takes, reaches another file or program. */
  readonly outside: (formula: string) => boolean;
}

export interface OdsTable {
  readonly name: string;
  readonly packer: CellPacker;
  readonly rowCount: number;
  readonly colCount: number;
  readonly borders: Record<string, unknown>;
}

export interface OdsContent {
  readonly tables: OdsTable[];
  /** The content without the cells' contents. */
  readonly light: string;
}

/** The errors a formula's cached result may show. */
const ERRORS = new Set(["#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#GETTING_DATA"]);

const DATE_LOOK = readFormatCode("m/d/yy");
const TIME_LOOK = readFormatCode("HH:MM:SS");

/** Applies `edit` to the parts of a formula outside its string literals. */
const outsideStrings = (f: string, edit: (part: string) => string) => (f.includes('"') ? f.split(/("(?:[^"]|"")*")/).map((p, i) => (i % 2 === 1 ? p : edit(p))).join("") : edit(f));

/**
 * An OpenFormula text with the separators the rest of the import writes: "," between arguments
 * (";", and "~" joining references) and ";" between an array's rows ("|"), outside its string
 * literals; its references are the engine reader's to translate, "$" marks and all.
 */
export function odfFormulaText(raw: string): string {
  let f = raw.startsWith("of:") ? raw.slice(3) : raw;
  if (f.startsWith("==")) f = f.slice(2);
  else if (f.startsWith("=")) f = f.slice(1);
  return /[;~|]/.test(f) ? outsideStrings(f, (part) => part.replace(/[;~]/g, ",").replace(/\|/g, ";")) : f;
}

/** A paragraph's text: white space runs as one space, "text:s", tabs and line breaks as written, other marks left out. */
function paragraphText(raw: string): string {
  if (!/[<&\t\r\n]| {2}|^ | $/.test(raw)) return raw;
  const collapsed = raw.replace(/[\t\r\n]/g, " ").trim().replace(/ +/g, " ");
  return xmlEntities(
    collapsed
      .replace(/<text:s\/>/g, " ")
      .replace(/<text:s text:c="(\d+)"\/>/g, (_m, n: string) => " ".repeat(Math.min(Number(n), TEXT_LIMIT)))
      .replace(/<text:tab[^<>]*\/>/g, "\t")
      .replace(/<text:line-break\/>/g, "\n")
      .replace(/<[^<>]*>/g, ""),
  );
}

/** An ISO duration ("PT12H30M05S") in days. */
function durationDays(v: string): number | null {
  const m = /^-?P(?:(\d+(?:\.\d+)?)D)?(?:T(?:(\d+(?:\.\d+)?)H)?(?:(\d+(?:\.\d+)?)M)?(?:(\d+(?:\.\d+)?)S)?)?$/.exec(v.trim());
  if (!m) return null;
  const days = Number(m[1] ?? 0) + (Number(m[2] ?? 0) * 3600 + Number(m[3] ?? 0) * 60 + Number(m[4] ?? 0)) / 86_400;
  return v.trim().startsWith("-") ? -days : days;
}

const enum Tag {
  Other,
  Table,
  Column,
  Row,
  Cell,
  Covered,
  Paragraph,
  Annotation,
}

/** The tag of a local name. */
function tagOf(local: string): Tag {
  switch (local) {
    case "table":
      return Tag.Table;
    case "table-column":
      return Tag.Column;
    case "table-row":
      return Tag.Row;
    case "table-cell":
      return Tag.Cell;
    case "covered-table-cell":
      return Tag.Covered;
    case "p":
      return Tag.Paragraph;
    case "annotation":
      return Tag.Annotation;
    default:
      return Tag.Other;
  }
}

const isSpace = (ch: number) => ch === 32 || ch === 10 || ch === 13 || ch === 9;
const endsName = (ch: number) => isSpace(ch) || ch === 47 || ch === 62;

/** The attributes of a tag the scan reads, by their qualified names. */
type Attrs = Record<string, string>;

/** The cell being read: where it stands, what its tag says and the texts of its paragraphs. */
interface OpenCell {
  readonly covered: boolean;
  readonly attrs: Attrs;
  readonly depth: number;
  text: string;
  paragraphs: number;
  /** The cell's own paragraph being read: where its text starts. */
  paragraphFrom: number;
  annotationFrom: number;
  annotations: string;
}

/**
 * Reads the cells of every table of an OpenDocument content part (or a flat document) in one
 * pass, checking as it goes that the part is well formed from its body on (every tag closed in
 * order, attributes quoted): a damaged file is refused rather than read as fewer cells. The
 * content before the body (the styles) is copied as it stands.
 */
export function scanContent(xml: string, ctx: OdsScanContext, cellLimit = IMPORT_CELL_LIMIT, onProgress: (done: number) => void = () => {}): OdsContent {
  const body = xml.search(/<(?:[\w.-]+:)?body[\s>]/);
  const tables: OdsTable[] = [];
  if (body < 0) return { tables, light: xml };
  const n = xml.length;
  const light: string[] = [xml.slice(0, body)];
  let copied = body;
  let cellsSoFar = 0;
  const tooMany = () => new UnreadableWorkbook(`its cells make more than the ${IMPORT_CELL_LIMIT.toLocaleString("en")} cells a workbook may bring`);

  // The table being read.
  let table: { name: string; packer: CellPacker; borders: Record<string, unknown>; columnStyles: (string | null)[]; rowCount: number; colCount: number; lookIds: Map<string, number> } | null = null;
  const fail = () => new UnreadableWorkbook(table ? `the sheet "${table.name}" cannot be read` : "its content cannot be read");
  let row = 0;
  let rowRepeat = 1;
  let col = 0;
  // The row being read, as the light copy will hold it, and the last one still to write.
  let rowOpen = "";
  let rowClose = "";
  let rowCells = "";
  let rowSpecial = false;
  let bareRun = 0;
  let pending: { open: string; close: string; cells: string; repeat: number; special: boolean } | null = null;
  const flushRow = () => {
    if (!pending) return;
    const repeat = pending.repeat > 1 ? ` table:number-rows-repeated="${pending.repeat}"` : "";
    light.push(`${pending.open.replace(/>$/, `${repeat}>`)}${pending.cells}${pending.close}`);
    pending = null;
  };
  let cell: OpenCell | null = null;
  const shapes = new Map<string, Shape>();

  const lookOf = (styleName: string | null, kind: 0 | 1 | 2): number => {
    const t = table!;
    const key = `${kind}\u0000${styleName ?? ""}`;
    let id = t.lookIds.get(key);
    if (id === undefined) {
      const style = styleName === null ? undefined : ctx.styles.get(styleName);
      const { border: _border, format, numberStyle, ...face } = style ?? {};
      const number = format ? (numberStyle ? { format, numberStyle } : { format }) : {};
      // A date keeps its style's date look, or takes the short date; a time the time of day.
      const look: CellLook = kind === 0 ? { ...number, ...face } : { ...(format === "date" ? number : kind === 1 ? DATE_LOOK : TIME_LOOK), ...face };
      id = t.packer.look(look);
      t.lookIds.set(key, id);
    }
    return id;
  };

  const endCell = (c: OpenCell) => {
    const t = table!;
    const a = c.attrs;
    const repeat = Math.max(1, Number.parseInt(a["table:number-columns-repeated"] ?? "1", 10) || 1);
    const styleName = a["table:style-name"] ?? t.columnStyles[col] ?? null;
    const style = styleName === null ? undefined : ctx.styles.get(styleName);
    let value = "";
    let kind: 0 | 1 | 2 = 0;
    if (!c.covered) {
      const raw = a["table:formula"];
      const type = a["office:value-type"];
      if (raw !== undefined && raw !== "") value = formulaValue(xmlEntities(raw), row, col, t.name, ctx, shapes);
      else if (a["calcext:value-type"] === "error" && ERRORS.has(c.text)) value = c.text;
      else if (type === "float" || type === "percentage" || type === "currency") {
        const v = a["office:value"] ?? "";
        const dot = style?.format === "date" || v.length > 60 ? NOT_PLAIN : plainPoint(v);
        const number = dot === NOT_PLAIN ? Number(v) : 0;
        if (dot !== NOT_PLAIN) value = plainValue(v, dot);
        else if (v.trim() === "" || !Number.isFinite(number)) value = asText(c.text);
        else if (style?.format === "date") {
          value = String(serialToEngine(number, ctx.date1904));
          kind = 1;
        } else value = String(number);
      } else if (type === "date") {
        const serial = isoToSerial((a["office:date-value"] ?? "").replace(/(T\d\d:\d\d:\d\d)\.\d+$/, "$1").replace("T", " "));
        if (serial !== null) {
          value = String(serialToEngine(serial, false));
          kind = 1;
        } else value = asText(c.text);
      } else if (type === "time") {
        const days = durationDays(a["office:time-value"] ?? "");
        if (days !== null) {
          value = String(serialToEngine(days, ctx.date1904));
          kind = 2;
        } else value = asText(c.text);
      } else if (type === "boolean") {
        const v = (a["office:boolean-value"] ?? "").trim().toLowerCase();
        value = v === "true" || Number(v) >= 1 ? "TRUE" : "FALSE";
      } else {
        // A text cell without a paragraph of its own (an empty one written "<text:p/>"), or with empty ones, holds nothing.
        const given = a["office:string-value"];
        value = given ? asText(xmlEntities(given)) : c.paragraphs > 0 && c.text !== "" ? asText(c.text) : "";
      }
    }
    if (value.length > TEXT_LIMIT) {
      value = cutText(value);
      ctx.found.cut.push(`${t.name}!${addressOf(row, col)}`);
    }
    // A cell without a value shows only its style's fill and borders, spread no further than the run the cap allows.
    const rows = value === "" ? Math.min(rowRepeat, REPEAT_CAP) : rowRepeat;
    const filled = value !== "" || (style?.background !== undefined && repeat <= REPEAT_CAP);
    if (filled) {
      if (t.packer.size + cellsSoFar + rows * repeat > cellLimit) throw tooMany();
      const look = style || kind !== 0 ? lookOf(styleName, kind) : 0;
      for (let r = row; r < row + rows; r++) for (let k = col; k < col + repeat; k++) t.packer.add(r, k, value, look);
    }
    if (style?.border && (value !== "" || repeat <= REPEAT_CAP)) for (let r = row; r < row + rows; r++) for (let k = col; k < col + repeat; k++) t.borders[cellKey(r, k)] = style.border;
    if (value !== "") {
      t.rowCount = Math.max(t.rowCount, row + rowRepeat);
      t.colCount = Math.max(t.colCount, col + repeat);
    }
    col += repeat;
  };

  let pos = body;
  let told = pos;
  const names: string[] = [];
  let lt = xml.indexOf("<", pos);
  while (lt >= 0) {
    const next = xml.charCodeAt(lt + 1);
    if (next === 47) {
      const gt = xml.indexOf(">", lt + 2);
      if (gt < 0) throw fail();
      const end = nameEnd(xml, gt);
      const qname = xml.slice(lt + 2, end);
      // Past the body, the document's own element closes.
      if (names.length === 0 && !table) {
        pos = gt + 1;
        lt = xml.indexOf("<", pos);
        continue;
      }
      if (names.pop() !== qname) throw fail();
      const depth = names.length;
      const local = qname.slice(qname.indexOf(":") + 1);
      const kind = tagOf(local);
      if (cell) {
        if (depth === cell.depth) {
          if (!cell.covered && (cell.annotations !== "" || cell.attrs["table:number-columns-spanned"] !== undefined || cell.attrs["table:number-rows-spanned"] !== undefined)) {
            // Merges and comments are the library's to read: the cell stays, empty but for them.
            const a = cell.attrs;
            const spans = ["table:number-columns-spanned", "table:number-rows-spanned", "table:number-columns-repeated"].map((k) => (a[k] === undefined ? "" : ` ${k}="${a[k]}"`)).join("");
            if (bareRun > 0) rowCells += `<table:table-cell table:number-columns-repeated="${bareRun}"/>`;
            bareRun = 0;
            rowCells += `<${qname}${spans}>${cell.annotations}${cell.annotations === "" ? "" : "<text:p>.</text:p>"}</${qname}>`;
            rowSpecial = true;
          } else bareRun += Math.max(1, Number.parseInt(cell.attrs["table:number-columns-repeated"] ?? "1", 10) || 1);
          if (!cell.covered) {
            // A cell opened and closed counts in the sheet's size, as the library counts it.
            table!.rowCount = Math.max(table!.rowCount, row + rowRepeat);
            table!.colCount = Math.max(table!.colCount, col + 1);
          }
          endCell(cell);
          cell = null;
        } else if (kind === Tag.Paragraph && depth === cell.depth + 1 && cell.paragraphFrom >= 0) {
          const text = paragraphText(xml.slice(cell.paragraphFrom, lt));
          cell.text = cell.text !== "" ? `${cell.text}\n${text}` : text;
          cell.paragraphs++;
          cell.paragraphFrom = -1;
        } else if (kind === Tag.Annotation && depth === cell.depth + 1 && cell.annotationFrom >= 0) {
          cell.annotations += xml.slice(cell.annotationFrom, gt + 1);
          cell.annotationFrom = -1;
        }
      } else if (table && kind === Tag.Row) {
        const key = rowOpen + rowCells;
        if (pending && !pending.special && !rowSpecial && pending.open + pending.cells === key) pending.repeat += rowRepeat;
        else {
          flushRow();
          pending = { open: rowOpen, close: rowClose, cells: rowCells, repeat: rowRepeat, special: rowSpecial };
        }
        copied = gt + 1;
        row += rowRepeat;
        if (table.packer.size + cellsSoFar > cellLimit) throw tooMany();
        if (lt - told > 4_000_000) {
          told = lt;
          onProgress((lt - body) / n);
        }
      } else if (table && kind === Tag.Table) {
        tables.push({ name: table.name, packer: table.packer, rowCount: table.rowCount, colCount: table.colCount, borders: table.borders });
        cellsSoFar += table.packer.size;
        table = null;
      }
      pos = gt + 1;
      lt = xml.indexOf("<", pos);
      continue;
    }
    if (next === 33) {
      const comment = xml.startsWith("<!--", lt);
      if (!comment && !xml.startsWith("<![CDATA[", lt)) throw fail();
      const end = xml.indexOf(comment ? "-->" : "]]>", lt + 4);
      if (end < 0) throw fail();
      pos = end + 3;
      lt = xml.indexOf("<", pos);
      continue;
    }
    if (next === 63) {
      const end = xml.indexOf("?>", lt + 2);
      if (end < 0) throw fail();
      pos = end + 2;
      lt = xml.indexOf("<", pos);
      continue;
    }
    // An opening tag: its name, then its attributes, each quoted.
    const start = lt;
    let i = lt + 1;
    while (i < n && !endsName(xml.charCodeAt(i))) i++;
    if (i === lt + 1 || i >= n) throw fail();
    const qname = xml.slice(lt + 1, i);
    const kind = tagOf(qname.slice(qname.indexOf(":") + 1));
    const reads = kind !== Tag.Other && kind !== Tag.Paragraph && kind !== Tag.Annotation && !(cell && kind !== Tag.Cell && kind !== Tag.Covered);
    const attrs: Attrs = {};
    i = tagAttributes(xml, i);
    if (i < 0) throw fail();
    if (reads) for (let k = 0, at = tagAttrs.at; k < tagAttrs.count * 4; k += 4) attrs[xml.slice(at[k]!, at[k + 1]!)] = xml.slice(at[k + 2]!, at[k + 3]!);
    const closed = xml.charCodeAt(i - 2) === 47;
    pos = i;
    lt = xml.indexOf("<", lt + 1);
    // The next tag must not start inside this one (a "<" in an attribute's value).
    if (lt >= 0 && lt < pos) throw fail();
    const depth = names.length;
    if (cell) {
      if (kind === Tag.Paragraph && depth === cell.depth + 1) {
        if (closed) cell.text += "\n";
        else cell.paragraphFrom = pos;
      } else if (kind === Tag.Annotation && depth === cell.depth + 1) {
        if (!closed) cell.annotationFrom = start;
      }
    } else if (kind === Tag.Table && !closed) {
      flushRow();
      table = { name: xmlEntities(attrs["table:name"] ?? ""), packer: new CellPacker(), borders: {}, columnStyles: [], rowCount: 0, colCount: 0, lookIds: new Map() };
      row = 0;
    } else if (table && kind === Tag.Column) {
      const repeat = Math.min(Number.parseInt(attrs["table:number-columns-repeated"] ?? "1", 10) || 1, REPEAT_CAP);
      for (let k = 0; k < repeat; k++) table.columnStyles.push(attrs["table:default-cell-style-name"] ?? null);
    } else if (table && kind === Tag.Row) {
      rowRepeat = Math.max(1, Number.parseInt(attrs["table:number-rows-repeated"] ?? "1", 10) || 1);
      col = 0;
      bareRun = 0;
      rowCells = "";
      rowSpecial = false;
      const between = xml.slice(copied, start);
      if (between.trim() !== "") {
        flushRow();
        light.push(between);
      }
      const open = xml.slice(start, pos);
      rowOpen = (closed ? open.replace(/\s*\/>$/, ">") : open).replace(/\s(?:[\w.-]+:)?number-rows-repeated\s*=\s*(?:"[^"]*"|'[^']*')/, "");
      rowClose = `</${qname}>`;
      copied = pos;
      if (closed) {
        // A row without cells: it stands for its rows all the same.
        if (pending && !pending.special && pending.open + pending.cells === rowOpen) pending.repeat += rowRepeat;
        else {
          flushRow();
          pending = { open: rowOpen, close: rowClose, cells: "", repeat: rowRepeat, special: false };
        }
        row += rowRepeat;
      }
    } else if (table && (kind === Tag.Cell || kind === Tag.Covered)) {
      const open: OpenCell = { covered: kind === Tag.Covered, attrs, depth, text: "", paragraphs: 0, paragraphFrom: -1, annotationFrom: -1, annotations: "" };
      if (closed) {
        bareRun += Math.max(1, Number.parseInt(attrs["table:number-columns-repeated"] ?? "1", 10) || 1);
        endCell(open);
      } else cell = open;
    }
    if (!closed) names.push(qname);
  }
  if (names.length > 0 || table || cell) throw fail();
  flushRow();
  light.push(xml.slice(copied));
  return { tables, light: light.join("") };
}

/** A formula shape's translation: the engine's text in pieces between its runs of digits. */
interface Shape {
  readonly pieces: readonly string[];
  /** Whether the engine lacks one of the functions it calls, or the shape may have changed them. */
  readonly direct: boolean;
}

const DIGITS = /\d+/g;

/**
 * The engine's text of a formula whose functions it knows, translated once per shape: formulas
 * that differ only in their numbers (rows, mostly) share one translation, their own digits put
 * back. Null for a formula to translate alone: one without digits, or whose shape calls a
 * function the engine lacks (whose name may hold digits, "LOG10").
 */
function sharedTranslation(text: string, shapes: Map<string, Shape>): string | null {
  const runs = text.match(DIGITS);
  if (!runs) return null;
  const key = text.replace(DIGITS, "0");
  let shape = shapes.get(key);
  if (!shape) {
    const body = engineFormula(key, "odf");
    shape = { pieces: body.split(DIGITS), direct: unknownFunctions(body).length > 0 };
    shapes.set(key, shape);
  }
  if (shape.direct || shape.pieces.length !== runs.length + 1) return null;
  let out = shape.pieces[0]!;
  for (let k = 0; k < runs.length; k++) out += runs[k]! + shape.pieces[k + 1]!;
  return out;
}

/** The cell text of a formula: "=…" for the engine, "'=…" when it stays text. */
function formulaValue(raw: string, row: number, col: number, sheet: string, ctx: OdsScanContext, shapes: Map<string, Shape>): string {
  const text = odfFormulaText(raw);
  // A formula that would reach another file or program, or that the engine cannot compute,
  // stays readable as text, marked by the workbook's leading apostrophe until the user changes it.
  if (ctx.outside(text)) {
    ctx.found.external.push(`${sheet}!${addressOf(row, col)}`);
    return `'=${text}`;
  }
  const shared = sharedTranslation(text, shapes);
  if (shared !== null) return `=${shared}`;
  const body = engineFormula(text, "odf");
  const missing = unknownFunctions(body);
  if (missing.length > 0) {
    missing.forEach((m) => ctx.found.unknown.add(m));
    return `'=${body}`;
  }
  return `=${body}`;
}
