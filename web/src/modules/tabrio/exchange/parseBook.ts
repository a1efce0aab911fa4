// Reading a workbook file into the import model, in a worker (readWorker.ts) so that the window
// keeps answering: a package's parts are inflated once, in bounded steps, and refused when they
// would inflate beyond the limits, or a sheet whose repeated rows and cells would make more
// cells than the page holds, before anything is built. The spreadsheet library reads the cells,
// formulas, number formats, fills, merges, sizes, hidden rows and columns, comments and the
// filter of every format; what it leaves out (fonts, alignment, borders, frozen panes, rules,
// charts) is read from the same inflated parts by the format's extras reader.
import type * as XLSX from "@e965/xlsx";
import { OFFICE_ZIP_LIMITS, ZipPackage, ZipRefused, type ZipLimits, sizeText } from "../../../ui/zipArchive";
import { addressOf } from "../../../formula";
import { asText, decodeText, delimitedCells, detectSeparator, type Locale } from "./csv";
import { engineFormula, unknownFunctions } from "./formulas";
import { IMPORT_CELL_LIMIT, type ImportedCell, type ImportedSheet, type ImportedWorkbook, type PackagedFormat, UnreadableWorkbook, type WorkbookFormat, cellKey, cutLongTexts, formatOfName, packCells, workbookNameOfFile } from "./model";

export { IMPORT_CELL_LIMIT };
import { DIGIT_PX, readFormatCode, serialToEngine } from "./numberFormats";
import { type PartTexts, parsePart, partTexts } from "./xmlPart";
import { strToU8, zipSync } from "fflate";
import { type Found, type ScannedSheet, scanSheet, sharedTexts } from "./xlsxCells";
import { addXlsxExtras, bookStyles, sheetParts } from "./xlsxExtras";
import { scanContent } from "./odsCells";

export type { PackagedFormat, WorkbookFormat };

/**
 * A workbook package's bounds: a sheet of as many cells as a workbook may bring, written as
 * verbosely as the other office suite writes it, takes about 66 bytes a cell in XLSX, and in
 * ODS about 170, so that a million cells of ODS content pass 160 MB. No document tree of a
 * whole sheet is built: XLSX cells are scanned, and the ODS extras read a copy of the content
 * without the cells' contents.
 */
export const WORKBOOK_ZIP_LIMITS: ZipLimits = { ...OFFICE_ZIP_LIMITS, maxPartBytes: 160 * 1024 * 1024, maxTotalBytes: 256 * 1024 * 1024 };
export const ODS_ZIP_LIMITS: ZipLimits = { ...WORKBOOK_ZIP_LIMITS, maxPartBytes: 256 * 1024 * 1024, maxTotalBytes: 320 * 1024 * 1024 };
/** The largest file read whole without a package: flat documents and binary workbooks. */
export const FLAT_FILE_LIMIT = 64 * 1024 * 1024;

/**
 * The cells an OpenDocument content part would build, repeats multiplied out: a cell counts
 * when it holds a value or text, so the empty rest of a sheet, written as one long run, does not.
 */
export function repeatedCells(xml: string): number {
  let cells = 0;
  let rows = 1;
  const tags = /<table:(table-row|table-cell|covered-table-cell)\b([^>]*?)(\/?)>/g;
  for (let m = tags.exec(xml); m; m = tags.exec(xml)) {
    const attrs = m[2]!;
    if (m[1] === "table-row") {
      rows = Number(/number-rows-repeated="(\d+)"/.exec(attrs)?.[1] ?? 1);
      continue;
    }
    const empty = m[3] === "/" && !/office:value-type=/.test(attrs);
    if (empty) continue;
    cells += rows * Number(/number-columns-repeated="(\d+)"/.exec(attrs)?.[1] ?? 1);
    if (cells > IMPORT_CELL_LIMIT) return cells;
  }
  return cells;
}

/**
 * The library expands every repeat of a cell it reads: the scan's copy keeps the repeats of
 * the cells it leaves to the library (merges, comments), which its own bound does not count.
 */
function checkRepeats(xml: string): void {
  if (repeatedCells(xml) > IMPORT_CELL_LIMIT) throw new UnreadableWorkbook(`its repeated rows and cells make more than the ${IMPORT_CELL_LIMIT.toLocaleString("en")} cells a workbook may bring`);
}

/**
 * The parts of a package, each inflated once within the limits (a part that gives more than
 * its directory declares is refused), progress told from 0 to 1; a flat file is only sized.
 */
export async function inflatePackage(bytes: Uint8Array, format: PackagedFormat, onProgress: (done: number) => void = () => {}): Promise<PartTexts> {
  if (format === "xls" || format === "fods") {
    if (bytes.length > FLAT_FILE_LIMIT) throw new UnreadableWorkbook(`the file is larger than ${sizeText(FLAT_FILE_LIMIT)}`);
    return partTexts({});
  }
  try {
    const zip = new ZipPackage(bytes, format === "ods" ? ODS_ZIP_LIMITS : WORKBOOK_ZIP_LIMITS);
    const names = [...zip.entries.keys()];
    const parts: Record<string, Uint8Array | string> = {};
    for (const [i, name] of names.entries()) {
      parts[name] = (await zip.read(name))!;
      onProgress((i + 1) / names.length);
    }
    return partTexts(parts);
  } catch (error) {
    throw error instanceof ZipRefused ? new UnreadableWorkbook(error.message) : error;
  }
}

/** The library's reading of a checked file, its cells' objects and all. */
async function libraryBook(bytes: Uint8Array): Promise<XLSX.WorkBook> {
  const x = await import("@e965/xlsx");
  try {
    return x.read(bytes, { type: "array", cellStyles: true, cellNF: true, cellFormula: true, cellDates: false, cellHTML: false, bookVBA: false, WTF: false });
  } catch (error) {
    throw new UnreadableWorkbook(error instanceof Error ? error.message : String(error));
  }
}

/** Sheet names as the back end takes them: unique, not blank, at most 100 characters. */
export function uniqueNames(names: readonly string[]): string[] {
  const seen = new Set<string>();
  return names.map((raw, i) => {
    const base = raw.trim().slice(0, 100) || `Feuille ${i + 1}`;
    let name = base;
    for (let n = 2; seen.has(name.toLowerCase()); n++) name = `${base.slice(0, 95)} (${n})`;
    seen.add(name.toLowerCase());
    return name;
  });
}

export function readDelimitedFile(bytes: Uint8Array, fileName: string, locale: Locale): ImportedWorkbook {
  const { text } = decodeText(bytes);
  if (text.includes("\u0000")) throw new UnreadableWorkbook("binary content, not a text file");
  const name = workbookNameOfFile(fileName).slice(0, 100) || "Feuille 1";
  const { packer, rowCount, colCount, cut } = delimitedCells(text, detectSeparator(text, fileName), locale);
  const cutTexts = cut.map(([row, col]) => `${name}!${addressOf(row, col)}`);
  const sheet: ImportedSheet = { name, rowCount, colCount, ...packer.pack(), settings: {} };
  return { sheets: [sheet], unknownFunctions: [], externalFormulas: [], cutTexts, dropped: {} };
}

const rgbOf = (color: { rgb?: string } | undefined) => (color?.rgb && /^[0-9a-f]{6,8}$/i.test(color.rgb) ? `#${color.rgb.slice(-6).toLowerCase()}` : undefined);

/**
 * Whether a formula of the file reaches outside the workbook: a DDE call to another program
 * ("cmd|' /C calc'!A0") or a reference into another file ("'C:\\x\\[y.xlsx]S'!A1", "[1]S!A1" in
 * OOXML; "['file:///y.ods'#$S.A1]" in OpenFormula).
 */
export function reachesOutside(formula: string, odf: boolean): boolean {
  const code = formula.includes('"') ? formula.replace(/"(?:[^"]|"")*"/g, '""') : formula;
  if (code.includes("|")) return true;
  return odf ? /'[^']*'#/.test(code) : code.includes("[");
}

function cellOf(x: typeof XLSX, cell: XLSX.CellObject, row: number, col: number, odf: boolean, date1904: boolean, found: Found, sheetName: string): ImportedCell | null {
  const out: ImportedCell = { row, col, value: "" };
  Object.assign(out, readFormatCode(cell.z === undefined ? undefined : String(cell.z)));
  if (cell.f) {
    const body = engineFormula(cell.f, odf ? "odf" : "ooxml");
    const missing = unknownFunctions(body);
    // A formula the engine cannot compute, or one that would reach another file or program,
    // stays readable as text, marked by the workbook's leading apostrophe until the user changes it.
    if (reachesOutside(cell.f, odf)) {
      found.external.push(`${sheetName}!${x.utils.encode_cell({ r: row, c: col })}`);
      out.value = `'=${cell.f.replace(/^of:/, "").replace(/^=/, "")}`;
    } else if (missing.length > 0) {
      missing.forEach((m) => found.unknown.add(m));
      out.value = `'=${body}`;
    } else out.value = `=${body}`;
  } else if (cell.t === "n" && typeof cell.v === "number") {
    if (out.format !== "date" && cell.z !== undefined && x.SSF.is_date(String(cell.z))) Object.assign(out, { format: "date", numberStyle: { date: "short" } });
    out.value = String(out.format === "date" ? serialToEngine(cell.v, date1904) : cell.v);
  } else if (cell.t === "b") out.value = cell.v ? "TRUE" : "FALSE";
  else if (cell.t === "e") out.value = cell.w ?? "";
  else if (cell.t === "d" && cell.v instanceof Date) {
    out.value = String(cell.v.getTime() / 86_400_000);
    if (out.format !== "date") Object.assign(out, { format: "date", numberStyle: { date: "short" } });
  }
  else if (cell.v !== undefined && cell.v !== null) out.value = asText(String(cell.v));
  const fill = cell.s as { patternType?: string; fgColor?: { rgb?: string } } | undefined;
  if (fill?.patternType === "solid") out.background = rgbOf(fill.fgColor);
  if (out.value === "" && !out.background) return null;
  return out;
}

/** A sheet as the library read it, its cells still one object each for the extras readers. */
export interface ReadSheet extends Omit<ImportedSheet, "cells" | "looks"> {
  cells: ImportedCell[];
}

function sheetOf(x: typeof XLSX, ws: XLSX.WorkSheet | undefined, name: string, odf: boolean, date1904: boolean, found: Found, withCells = true): ReadSheet {
  if (!ws) throw new UnreadableWorkbook(`the sheet "${name}" cannot be read`);
  const cells: ImportedCell[] = [];
  const comments: Record<string, string> = {};
  const range = ws["!ref"] ? x.utils.decode_range(ws["!ref"]) : null;
  let rowCount = 0;
  let colCount = 0;
  for (const key of Object.keys(ws)) {
    if (key.startsWith("!")) continue;
    const { r, c } = x.utils.decode_cell(key);
    const cell = ws[key] as XLSX.CellObject;
    const read = withCells ? cellOf(x, cell, r, c, odf, date1904, found, name) : null;
    if (read) {
      cells.push(read);
      rowCount = Math.max(rowCount, r + 1);
      colCount = Math.max(colCount, c + 1);
    }
    const text = cell.c?.map((k) => k.t ?? "").join("\n").trim();
    if (text) comments[cellKey(r, c)] = text.slice(0, 1000);
  }
  cells.sort((a, b) => a.row - b.row || a.col - b.col);
  const settings: Record<string, unknown> = {};
  const merges = (ws["!merges"] ?? []).map((m) => ({ r1: m.s.r, c1: m.s.c, r2: m.e.r, c2: m.e.c }));
  if (merges.length > 0) settings.merges = merges;
  if (Object.keys(comments).length > 0) settings.comments = comments;
  const colWidths: Record<string, number> = {};
  const hiddenCols: Record<string, true> = {};
  (ws["!cols"] ?? []).forEach((col, i) => {
    if (!col) return;
    if (col.hidden) hiddenCols[i] = true;
    // Older formats list every column of the grid: widths beyond the used ones are left.
    else if (range && i > range.e.c) return;
    else {
      const px = col.width !== undefined ? col.width * DIGIT_PX : col.wpx;
      if (px && Math.abs(px - 100) > 8) colWidths[i] = Math.round(px);
    }
  });
  const rowHeights: Record<string, number> = {};
  const hiddenRows: Record<string, true> = {};
  (ws["!rows"] ?? []).forEach((row, i) => {
    if (!row) return;
    if (row.hidden) hiddenRows[i] = true;
    else if (row.hpx && row.hpx > 30) rowHeights[i] = Math.round(row.hpx);
  });
  if (Object.keys(colWidths).length + Object.keys(rowHeights).length > 0) settings.layout = { colWidths, rowHeights };
  if (Object.keys(hiddenCols).length > 0) settings.hidden_cols = hiddenCols;
  if (Object.keys(hiddenRows).length > 0) settings.hidden_rows = hiddenRows;
  const auto = ws["!autofilter"]?.ref;
  if (auto) {
    const r = x.utils.decode_range(auto);
    settings.filter = { range: { r1: r.s.r, c1: r.s.c, r2: r.e.r, c2: r.e.c }, columns: {} };
  }
  return { name, rowCount: Math.max(rowCount, range ? range.e.r + 1 : 0), colCount: Math.max(colCount, range ? range.e.c + 1 : 0), cells, settings };
}

/** A colour ("RRGGBB") lightened (tint above 0) or darkened (below) as the format defines it, through its lightness. */
export function tinted(hex: string, tint: number): string {
  if (tint === 0) return hex;
  const [r, g, b] = [0, 2, 4].map((i) => Number.parseInt(hex.slice(i, i + 2), 16) / 255) as [number, number, number];
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const chroma = max - min;
  let lightness = (max + min) / 2;
  let hue = 0;
  let saturation = 0;
  if (chroma !== 0) {
    saturation = chroma / (max + min > 1 ? 2 - max - min : max + min);
    hue = (max === r ? ((g - b) / chroma + 6) % 6 : max === g ? (b - r) / chroma + 2 : (r - g) / chroma + 4) / 6;
  } else lightness = r;
  lightness = tint < 0 ? lightness * (1 + tint) : 1 - (1 - lightness) * (1 - tint);
  const c = saturation * 2 * (lightness < 0.5 ? lightness : 1 - lightness);
  const m = lightness - c / 2;
  const out = [m, m, m];
  const h6 = hue * 6;
  if (saturation !== 0) {
    const sector = Math.floor(h6);
    const x = c * (sector % 2 === 0 ? h6 - sector : sector + 1 - h6);
    const [major, minor] = [[0, 1], [1, 0], [1, 2], [2, 1], [2, 0], [0, 2]][sector % 6]!;
    out[major]! += c;
    out[minor]! += x;
  }
  return out.map((v) => Math.min(255, Math.max(0, Math.round(v * 255))).toString(16).padStart(2, "0").toUpperCase()).join("");
}

/** The share of the progress that inflating a package takes, the rest going to its cells. */
const UNPACKED = 0.3;

/** The part of a sheet holding its cells, start and end, or null when it has none. */
function cellData(xml: string): { start: number; end: number; tag: string } | null {
  const open = /<((?:\w+:)?)sheetData(\s[^>]*)?(\/?)>/.exec(xml);
  if (!open || open[3] === "/") return null;
  const close = `</${open[1]}sheetData>`;
  const end = xml.indexOf(close, open.index);
  return end < 0 ? null : { start: open.index, end: end + close.length, tag: `<${open[1]}sheetData/>` };
}

const EMPTY_TEXTS = '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="0" uniqueCount="0"/>';

/** The shared texts' part: the workbook's relationship of that type. */
function sharedTextsPart(parts: PartTexts): string {
  const rels = parts.text("xl/_rels/workbook.xml.rels") ?? "";
  const target = /<Relationship\b[^>]*Type="[^"]*\/sharedStrings"[^>]*>/.exec(rels)?.[0].match(/Target="([^"]+)"/)?.[1];
  return !target ? "xl/sharedStrings.xml" : target.startsWith("/") ? target.slice(1) : `xl/${target}`;
}

/**
 * An XLSX package: the cells are read straight from the sheets' parts; the library reads what
 * surrounds them (sheet names, named ranges, merges, widths, comments, filters, the dates'
 * base) from a copy of the package without them, where a million cells cost it nothing.
 */
async function readXlsx(parts: PartTexts, onProgress: (done: number) => void): Promise<ImportedWorkbook> {
  const x = await import("@e965/xlsx");
  const paths = sheetParts(parts);
  const texts = paths.map((p) => parts.text(p));
  const sstPart = sharedTextsPart(parts);
  // Each sheet without its cells, which the scan checks as it reads them: the rest must be whole XML.
  const lightTexts = texts.map((xml) => {
    const data = xml === null ? null : cellData(xml);
    return xml === null || !data ? xml : xml.slice(0, data.start) + data.tag + xml.slice(data.end);
  });
  const light: Record<string, Uint8Array> = {};
  for (const name of parts.names) {
    if (name.startsWith("xl/media/")) continue;
    const at = paths.indexOf(name);
    if (at >= 0 && lightTexts[at] !== null) light[name] = strToU8(lightTexts[at]!);
    else if (name === sstPart) light[name] = strToU8(EMPTY_TEXTS);
    else light[name] = parts.bytes(name)!;
  }
  let wb: XLSX.WorkBook;
  try {
    wb = x.read(zipSync(light, { level: 0 }), { type: "array", cellStyles: true, cellNF: true, cellFormula: true, cellDates: false, cellHTML: false, bookVBA: false, WTF: false });
  } catch (error) {
    throw new UnreadableWorkbook(error instanceof Error ? error.message : String(error));
  }
  if (wb.SheetNames.length === 0) throw new UnreadableWorkbook("no sheet");
  const date1904 = Boolean(wb.Workbook?.WBProps?.date1904);
  const found: Found = { unknown: new Set<string>(), external: [], cut: [] };
  const names = uniqueNames(wb.SheetNames);
  // The fills as the library read them, a colour of the theme resolved with its tint.
  type Colour = { rgb?: string; theme?: number; tint?: number };
  const { Styles: read, Themes: themes } = wb as { Styles?: { CellXf?: { fillId?: number }[]; Fills?: { patternType?: string; fgColor?: Colour }[] }; Themes?: { themeElements?: { clrScheme?: { rgb?: string }[] } } };
  const scheme = themes?.themeElements?.clrScheme ?? [];
  const backgrounds = (read?.CellXf ?? []).map((xf) => {
    const fill = read?.Fills?.[xf.fillId ?? 0];
    if (fill?.patternType !== "solid") return undefined;
    const c = fill.fgColor;
    const base = c?.rgb === undefined && c?.theme !== undefined ? scheme[c.theme]?.rgb : undefined;
    return rgbOf(base ? { rgb: tinted(base, c?.tint ?? 0) } : c);
  });
  const styles = bookStyles(parsePart(parts.text("xl/styles.xml") ?? ""), x.SSF.get_table(), (code) => x.SSF.is_date(code), backgrounds);
  const shared = sharedTexts(parts.text(sstPart));
  const sheets: ReadSheet[] = [];
  const scans: ScannedSheet[] = [];
  // What the extras read (views, columns, rules, drawings) surrounds the cells.
  const sheetTexts: string[] = [];
  let cellsSoFar = 0;
  for (let i = 0; i < wb.SheetNames.length; i++) {
    const name = names[i]!;
    const xml = texts[i];
    if (!xml || !/<\/(?:\w+:)?worksheet>\s*$/.test(xml.slice(-256)) || !parsePart(lightTexts[i]!)) throw new UnreadableWorkbook(`the sheet "${name}" cannot be read`);
    const ctx = { name, shared, styles, date1904, found, outside: (f: string) => reachesOutside(f, false), cellLimit: IMPORT_CELL_LIMIT - cellsSoFar };
    const scan = scanSheet(xml, ctx, (done) => onProgress((i + done) / wb.SheetNames.length));
    cellsSoFar += scan.packer.size;
    const ws = wb.Sheets[wb.SheetNames[i]!];
    if (ws) {
      const rows: XLSX.RowInfo[] = [];
      for (const r of Object.keys(scan.hiddenRows)) rows[Number(r)] = { hidden: true };
      for (const [r, hpx] of Object.entries(scan.rowHeights)) rows[Number(r)] = { hpx };
      ws["!rows"] = rows;
    }
    const sheet = sheetOf(x, ws, name, false, date1904, found);
    sheet.rowCount = Math.max(sheet.rowCount, scan.rowCount);
    sheet.colCount = Math.max(sheet.colCount, scan.colCount);
    if (Object.keys(scan.borders).length > 0) sheet.settings.borders = scan.borders;
    sheets.push(sheet);
    scans.push(scan);
    sheetTexts.push(lightTexts[i]!);
    onProgress((i + 1) / wb.SheetNames.length);
  }
  const named = (wb.Workbook?.Names ?? []).filter((n) => !n.Name.startsWith("_xlnm")).length;
  const book: Omit<ImportedWorkbook, "sheets"> = { unknownFunctions: [...found.unknown].sort(), externalFormulas: found.external, cutTexts: found.cut, dropped: {} };
  if (named > 0) book.dropped.namedRanges = named;
  addXlsxExtras(parts, book, sheets, sheetTexts, wb.SheetNames);
  return { ...book, sheets: sheets.map((s, i) => ({ ...s, ...scans[i]!.packer.pack() })) };
}

/**
 * An OpenDocument spreadsheet, a package's parts or a flat document's text: the cells are read
 * straight from the content; the library reads what surrounds them (sheet names, named ranges,
 * merges, comments, filters) from a copy of the content without them.
 */
async function readOds(source: PartTexts | string, onProgress: (done: number) => void): Promise<ImportedWorkbook> {
  const x = await import("@e965/xlsx");
  const { addOdsExtras, odsHead } = await import("./odsExtras");
  const flat = typeof source === "string";
  const xml = flat ? source : source.text("content.xml");
  if (xml === null) throw new UnreadableWorkbook("no content.xml");
  const { styles, date1904 } = odsHead(xml, flat ? null : parsePart(source.text("styles.xml") ?? ""));
  const found: Found = { unknown: new Set<string>(), external: [], cut: [] };
  const scan = scanContent(xml, { styles, date1904, found, outside: (f) => reachesOutside(f, true) }, IMPORT_CELL_LIMIT, onProgress);
  checkRepeats(scan.light);
  let light: Uint8Array;
  if (flat) light = strToU8(scan.light);
  else {
    const copy: Record<string, Uint8Array> = {};
    for (const name of source.names) if (!name.startsWith("Pictures/") && !name.startsWith("Thumbnails/")) copy[name] = name === "content.xml" ? strToU8(scan.light) : source.bytes(name)!;
    light = zipSync(copy, { level: 0 });
  }
  const wb = await libraryBook(light);
  if (wb.SheetNames.length === 0) throw new UnreadableWorkbook("no sheet");
  if (wb.SheetNames.length !== scan.tables.length) throw new UnreadableWorkbook("its sheets cannot be read");
  // The library leaves the entities of a sheet's name as written ("Q&amp;A"): the scan's are decoded.
  const fileNames = scan.tables.map((t) => t.name);
  const names = uniqueNames(fileNames);
  const sheets = wb.SheetNames.map((n, i) => {
    const sheet = sheetOf(x, wb.Sheets[n], names[i]!, true, date1904, found, false);
    const table = scan.tables[i]!;
    sheet.rowCount = Math.max(sheet.rowCount, table.rowCount);
    sheet.colCount = Math.max(sheet.colCount, table.colCount);
    if (Object.keys(table.borders).length > 0) sheet.settings.borders = table.borders;
    return sheet;
  });
  const named = (wb.Workbook?.Names ?? []).filter((n) => !n.Name.startsWith("_xlnm")).length;
  const book: Omit<ImportedWorkbook, "sheets"> = { unknownFunctions: [...found.unknown].sort(), externalFormulas: found.external, cutTexts: found.cut, dropped: {} };
  if (named > 0) book.dropped.namedRanges = named;
  const content = parsePart(scan.light);
  addOdsExtras(content, flat ? content : parsePart(source.text("settings.xml") ?? ""), flat ? [] : source.names, book, sheets, fileNames);
  // A flat document holds its charts' objects within itself.
  if (flat) {
    const objects = embeddedObjects(source);
    if (objects > 0) book.dropped.charts = (book.dropped.charts ?? 0) + objects;
  }
  return { ...book, sheets: sheets.map((s, i) => ({ ...s, ...scan.tables[i]!.packer.pack() })) };
}

const ODF_DRAW = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";

/**
 * The objects a flat document embeds, by the drawing namespace under each prefix the document
 * binds to it: the text is counted, not parsed, since it holds every cell.
 */
function embeddedObjects(xml: string): number {
  const prefixes = new Set<string>();
  for (const m of xml.matchAll(/\sxmlns(?::([\w.-]+))?\s*=\s*(["'])([^"']*)\2/g)) if (m[3] === ODF_DRAW) prefixes.add(m[1] ?? "");
  let objects = 0;
  for (const p of prefixes) objects += (xml.match(new RegExp(`<${p === "" ? "" : `${p.replace(/\./g, "\\.")}:`}object[\\s/>]`, "g")) ?? []).length;
  return objects;
}

const startsWith = (bytes: Uint8Array, magic: readonly number[]) => magic.every((b, i) => bytes[i] === b);

/** Whether the bytes can be a file of the format at all: the library would read anything as text. */
function looksLike(bytes: Uint8Array, format: PackagedFormat): boolean {
  if (format === "xlsx" || format === "ods") return startsWith(bytes, [0x50, 0x4b, 0x03, 0x04]);
  // Compound document, an older binary workbook saved alone, or the XML or HTML tables that
  // programs also save under this extension.
  if (format === "xls") return startsWith(bytes, [0xd0, 0xcf, 0x11, 0xe0]) || startsWith(bytes, [0x09, 0x08]) || /^\s*</.test(new TextDecoder().decode(bytes.subarray(0, 64)));
  const head = new TextDecoder().decode(bytes.subarray(0, 4096));
  return /<office:document[\s>]/.test(head);
}

/** The read sheets with their cells packed, the long texts cut and named. */
function packSheets(sheets: readonly ReadSheet[], cut: string[]): ImportedSheet[] {
  return sheets.map((s) => {
    for (const c of cutLongTexts(s.cells)) cut.push(`${s.name}!${addressOf(c.row, c.col)}`);
    return { ...s, ...packCells(s.cells) };
  });
}

/** Reads an XLSX, XLS, ODS or FODS file: the parts inflated once, the cells and the extras read from them. */
export async function readSpreadsheetFile(bytes: Uint8Array, format: PackagedFormat, onProgress: (done: number) => void = () => {}): Promise<ImportedWorkbook> {
  if (!looksLike(bytes, format)) throw new UnreadableWorkbook(`not a ${format.toUpperCase()} file`);
  const parts = await inflatePackage(bytes, format, (done) => onProgress(format === "xlsx" || format === "ods" ? done * UNPACKED : done));
  const cellsDone = (done: number) => onProgress(UNPACKED + done * (1 - UNPACKED));
  if (format === "xlsx") return readXlsx(parts, cellsDone);
  if (format === "ods") return readOds(parts, cellsDone);
  if (format === "fods") return readOds(new TextDecoder().decode(bytes), onProgress);
  const wb = await libraryBook(bytes);
  const x = await import("@e965/xlsx");
  if (wb.SheetNames.length === 0) throw new UnreadableWorkbook("no sheet");
  const date1904 = Boolean(wb.Workbook?.WBProps?.date1904);
  const found: Found = { unknown: new Set<string>(), external: [], cut: [] };
  const names = uniqueNames(wb.SheetNames);
  const sheets = wb.SheetNames.map((n, i) => sheetOf(x, wb.Sheets[n], names[i]!, false, date1904, found));
  const named = (wb.Workbook?.Names ?? []).filter((n) => !n.Name.startsWith("_xlnm")).length;
  const book: Omit<ImportedWorkbook, "sheets"> = { unknownFunctions: [...found.unknown].sort(), externalFormulas: found.external, cutTexts: found.cut, dropped: {} };
  if (named > 0) book.dropped.namedRanges = named;
  return { ...book, sheets: packSheets(sheets, found.cut) };
}

/** Reads a workbook file of any of the formats, by its name's extension. */
export async function readBook(bytes: Uint8Array, fileName: string, locale: Locale, onProgress?: (done: number) => void): Promise<ImportedWorkbook> {
  const format = formatOfName(fileName);
  if (!format) throw new UnreadableWorkbook(`unsupported file type (${fileName})`);
  if (bytes.length === 0) throw new UnreadableWorkbook("empty file");
  if (format === "csv" || format === "tsv") return readDelimitedFile(bytes, fileName, locale);
  return readSpreadsheetFile(bytes, format, onProgress);
}
