// @vitest-environment jsdom
// The import readers: delimited text as French and English users type it, the format codes
// and formulas of the file formats, and files made by the office suite from one fixture.
import JSZip from "jszip";
import { describe, expect, it } from "vitest";
import { decodeText, detectSeparator, parseDelimited, readField } from "./csv";
import { engineFormula, unknownFunctions } from "./formulas";
import { cellColumns, packCells, sheetWrites, unpackCells, type ImportedSheet, type ImportedWorkbook } from "./model";
import { writtenValues } from "./testing/writes";
import { engineToIso, engineToSerial, readFormatCode, serialToEngine, isoToSerial, writeFormatCode } from "./numberFormats";
import { readWorkbookFile, UnreadableWorkbook } from "./readWorkbook";
import { readDelimitedFile } from "./parseBook";
import { formatValue } from "../page/cellFormat";
import type { NumberStyle } from "../settings/documents";
import { CHART_FODS, FIXTURE_FODS } from "./testing/fixtureWorkbook";
import { convert, officeAvailable } from "../../../test/office";

describe("delimited text", () => {
  it("decodes UTF-8 with and without a BOM, and Windows-1252", () => {
    const utf8 = new TextEncoder().encode("Équipe;Coût\n");
    expect(decodeText(new Uint8Array([0xef, 0xbb, 0xbf, ...utf8]))).toEqual({ text: "Équipe;Coût\n", encoding: "utf-8" });
    expect(decodeText(utf8).text).toBe("Équipe;Coût\n");
    expect(decodeText(new Uint8Array([0xc9, 0x71, 0x75, 0x69, 0x70, 0x65, 0x3b, 0x80]))).toEqual({ text: "Équipe;€", encoding: "windows-1252" });
  });

  it.each([
    ["a,b,c\n1,2,3\n", "x.csv", ","],
    ["nom;montant\nLoyer;850,50\nEau;12,30\n", "x.csv", ";"],
    ["a\tb\n1,5\t2,5\n", "x.csv", "\t"],
    ["single column\nvalue\n", "x.tsv", "\t"],
    ['"a;b",c\n"d;e",f\n', "x.csv", ","],
    ["a|b|c\n1|2|3\n", "x.csv", "|"],
  ])("finds the separator of %j", (text, name, sep) => {
    expect(detectSeparator(text, name)).toBe(sep);
  });

  it("keeps quoted separators, doubled quotes and line breaks inside a field", () => {
    expect(parseDelimited('a,"b,""c""\nd",e\r\n1,2,3', ",")).toEqual([
      ["a", 'b,"c"\nd', "e"],
      ["1", "2", "3"],
    ]);
  });

  it.each([
    ["fr", "1 234,56", { value: "1234.56", format: "number", decimals: 2 }],
    ["fr", "1.234,5", { value: "1234.5", format: "number", decimals: 1 }],
    ["fr", "12.5", { value: "12.5", format: "number", decimals: 1 }],
    ["fr", "850,50 €", { value: "850.5", format: "currency", currency: "EUR", decimals: 2 }],
    ["fr", "12,5 %", { value: "0.125", format: "percent", decimals: 1 }],
    ["fr", "15/03/2026", { value: "20527", format: "date" }],
    ["fr", "03/04/2026", { value: "20546", format: "date" }],
    ["en", "03/04/2026", { value: "20516", format: "date" }],
    ["en", "13/01/2026", { value: "20466", format: "date" }],
    ["en", "1,234.56", { value: "1234.56", format: "number", decimals: 2 }],
    ["en", "$1,200.00", { value: "1200", format: "currency", currency: "USD", decimals: 2 }],
    ["en", "12,5", { value: "12,5" }],
    ["fr", "42", { value: "42" }],
    ["fr", "1.50", { value: "1.5", format: "number", decimals: 2 }],
    ["en", "0.0000001", { value: "1e-7", format: "number", decimals: 7 }],
    ["fr", "-0", { value: "0" }],
    ["en", "12345678901234567890", { value: "12345678901234567000" }],
    ["fr", "007", { value: "'007" }],
    ["fr", "12 34", { value: "12 34" }],
    ["fr", "31/02/2026", { value: "31/02/2026" }],
    ["en", "2026-03-15", { value: "20527", format: "date" }],
    ["fr", "Loyer", { value: "Loyer" }],
    ["fr", "-12,5", { value: "-12.5", format: "number", decimals: 1 }],
    ["en", "=HYPERLINK(\"x\")", { value: "'=HYPERLINK(\"x\")" }],
    ["fr", "- à faire", { value: "'- à faire" }],
    ["en", "@SUM(1+1)*cmd|' /C calc'!A0", { value: "'@SUM(1+1)*cmd|' /C calc'!A0" }],
    ["fr", "'=1+1", { value: "'=1+1" }],
    ["fr", "'quoted", { value: "''quoted" }],
    ["fr", "true", { value: "TRUE" }],
  ] as const)("reads %s %j", (locale, raw, expected) => {
    expect(readField(raw, locale)).toEqual(expected);
  });

  // What the grid shows of an imported field, in either language, from what the store keeps:
  // a look that keeps the written decimals, none where a look could not keep them.
  it.each([
    ["en", "3.50", true, "3.50", "3,50"],
    ["en", "-0.5", true, "-0.5", "-0,5"],
    ["en", "1.1234567890", true, "1.1234567890", "1,1234567890"],
    ["en", "1.12345678901", false, "1.12345678901", "1.12345678901"],
    ["en", "12.285714285714286", false, "12.2857142857", "12.2857142857"],
    ["en", "-12.285714285714286", false, "-12.2857142857", "-12.2857142857"],
    ["en", "1,234.5678901234", true, "1,234.5678901234", "1\u202f234,5678901234"],
    ["fr", "1 234,56789012345", false, "1234.56789012", "1234.56789012"],
    ["fr", "0,0000000000001", false, "1e-13", "1e-13"],
    ["fr", "7", false, "7", "7"],
  ] as const)("shows the %s field %j as written or in the general form", (locale, field, looked, en, fr) => {
    const w = sheetWrites(readDelimitedFile(new TextEncoder().encode(`${field}\tx\n`), "b.tsv", locale).sheets[0]!);
    const styles = JSON.parse(w.settings.find(([k]) => k === "number_styles")?.[1] ?? "{}") as Record<string, NumberStyle>;
    const md = w.metadata.find((m) => m.row === 0 && m.col === 0)?.md;
    expect(Boolean(md)).toBe(looked);
    const shown = (lang: string) => formatValue(Number(cellColumns(w.block, w.filled).values[0]), md?.number_format ?? null, styles["0,0"] ?? null, lang);
    expect([shown("en"), shown("fr")]).toEqual([en, fr]);
  });

  it("reads rows of plain numbers whole and others field by field into the same cells", () => {
    const sheet = readDelimitedFile(new TextEncoder().encode('1,2.5,,-3\r\n,1.50,"4",x\n7,\n,,\n8'), "b.csv", "en").sheets[0]!;
    const one = (decimals: number) => ({ format: "number", numberStyle: { decimals } });
    expect(unpackCells(sheet)).toEqual([
      { row: 0, col: 0, value: "1" },
      { row: 0, col: 1, value: "2.5", ...one(1) },
      { row: 0, col: 3, value: "-3" },
      { row: 1, col: 1, value: "1.5", ...one(2) },
      { row: 1, col: 2, value: "4" },
      { row: 1, col: 3, value: "x" },
      { row: 2, col: 0, value: "7" },
      { row: 4, col: 0, value: "8" },
    ]);
    expect([sheet.rowCount, sheet.colCount]).toEqual([5, 4]);
  });

  it("reads a file into one sheet named after it", async () => {
    const bytes = new TextEncoder().encode("\ufeffPoste;Montant;Date\nLoyer;850,50 €;15/03/2026\n");
    const book = await readWorkbookFile(bytes, "/tmp/Budget mars.csv", "fr");
    expect(book.sheets.map((s) => [s.name, s.rowCount, s.colCount])).toEqual([["Budget mars", 2, 3]]);
    expect(writtenValues(book.sheets[0]!)).toEqual(["Poste", "Montant", "Date", "Loyer", "850.5", "20527"]);
  });

  it.each([
    ["empty.csv", new Uint8Array(), /empty/],
    ["data.bin", new Uint8Array([1, 2, 3]), /unsupported/],
    ["binary.csv", new Uint8Array([0x50, 0x4b, 0x03, 0x04, 0, 0, 0]), /binary/],
    ["broken.xlsx", new TextEncoder().encode("not a zip at all"), /./],
  ])("refuses %s and says why", async (name, bytes, message) => {
    const read = readWorkbookFile(bytes, name, "fr");
    await expect(read).rejects.toBeInstanceOf(UnreadableWorkbook);
    await expect(read).rejects.toThrow(message);
  });
});

describe("format codes", () => {
  it.each([
    ["General", {}],
    ["0.00", { format: "number", numberStyle: { decimals: 2, thousands: false } }],
    ["#,##0", { format: "number", numberStyle: { decimals: 0 } }],
    ["0.0%", { format: "percent", numberStyle: { decimals: 1 } }],
    ['#,##0.00\\ [$€-40C];[RED]\\-#,##0.00\\ [$€-40C]', { format: "currency", numberStyle: { currency: "EUR", decimals: 2 } }],
    ['"$"#,##0.00', { format: "currency", numberStyle: { currency: "USD", decimals: 2 } }],
    ["dd/mm/yyyy", { format: "date", numberStyle: { date: "short" } }],
    ["yyyy-mm-dd", { format: "date", numberStyle: { date: "iso" } }],
    ["d mmmm yyyy", { format: "date", numberStyle: { date: "long" } }],
    ["mm/dd/yy\\ hh:mm\\ AM/PM", { format: "date", numberStyle: { date: "datetime" } }],
    ["hh:mm:ss", { format: "date", numberStyle: { date: "time" } }],
    ["@", {}],
  ])("reads %j", (code, expected) => {
    expect(readFormatCode(code)).toEqual(expected);
  });

  it.each([
    ["currency", { currency: "EUR", decimals: 2 }, "currency"],
    ["currency", { currency: "USD", decimals: 0 }, "currency"],
    ["percent", { decimals: 1 }, "percent"],
    ["number", { decimals: 3, thousands: false as const }, "number"],
    ["date", { date: "long" }, "date"],
  ])("writes %s %j as a code that reads back the same", (format, style, back) => {
    const code = writeFormatCode(format, style)!;
    expect(readFormatCode(code)).toEqual({ format: back, numberStyle: back === "percent" ? { decimals: 1 } : style });
  });

  it.each([
    [46096, false, "2026-03-15"],
    [46096.5, false, "2026-03-15T12:00:00"],
    [0.75, false, "1899-12-30T18:00:00"],
    [61, false, "1900-03-01"],
    [44634, true, "2026-03-15"],
  ])("serial %d (1904: %s) is the engine's date of %s", (serial, date1904, iso) => {
    const days = serialToEngine(serial, date1904);
    expect(engineToIso(days)).toBe(iso);
    expect(isoToSerial(iso)).toBe(engineToSerial(days));
  });
});

describe("formulas", () => {
  it.each([
    ["SUM(B2:B3)*2", "ooxml", "SUM(B2:B3)*2"],
    ["_xlfn.CONCAT(A1,\"_xlfn.\")", "ooxml", 'CONCAT(A1,"_xlfn.")'],
    ["[Budget.B2]+A1", "odf", "Budget!B2+A1"],
    ["Budget.B2+A1", "odf", "Budget!B2+A1"],
    ["SUM([.B2:.B3])", "odf", "SUM(B2:B3)"],
    ["SUM([$'My sheet'.A1:.A4])", "odf", "SUM('My sheet'!A1:A4)"],
    ["SUM([Data.A1:Data.A4])", "odf", "SUM(Data!A1:A4)"],
    ["STDEV.S(A1:A3)+1.5", "odf", "STDEV.S(A1:A3)+1.5"],
  ] as const)("%s from %s reads %s", (body, from, expected) => {
    expect(engineFormula(body, from)).toBe(expected);
  });

  it("keeps a formula whose function the engine lacks as text, and names the function once", async () => {
    const fods = `<?xml version="1.0" encoding="UTF-8"?><office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:mimetype="application/vnd.oasis.opendocument.spreadsheet"><office:body><office:spreadsheet><table:table table:name="T"><table:table-row>
      <table:table-cell office:value-type="float" office:value="12"><text:p>12</text:p></table:table-cell>
      <table:table-cell table:formula="of:=BAHTTEXT([.A1])" office:value-type="string" office:string-value="x"><text:p>x</text:p></table:table-cell>
      <table:table-cell table:formula="of:=BAHTTEXT([.A1])&amp;SUM([.A1])" office:value-type="string" office:string-value="x"><text:p>x</text:p></table:table-cell>
    </table:table-row></table:table></office:spreadsheet></office:body></office:document>`;
    const book = await readWorkbookFile(new TextEncoder().encode(fods), "t.fods", "fr");
    expect(unpackCells(book.sheets[0]!).map((c) => c.value)).toEqual(["12", "'=BAHTTEXT(A1)", "'=BAHTTEXT(A1)&SUM(A1)"]);
    expect(book.unknownFunctions).toEqual(["BAHTTEXT"]);
  });

  it("keeps formulas that reach another file or program as text and names their cells", async () => {
    const x = await import("@e965/xlsx");
    const ws = x.utils.aoa_to_sheet([[1]]);
    ws.B1 = { t: "n", v: 0, f: "cmd|' /C calc'!A0" };
    ws.C1 = { t: "n", v: 0, f: "'C:\\x\\[y.xlsx]S'!A1" };
    ws.D1 = { t: "n", v: 0, f: "[1]S!A1+1" };
    ws.E1 = { t: "n", v: 3, f: 'ROUND(A1,2)&"|[x]"' };
    ws["!ref"] = "A1:E1";
    const wb = x.utils.book_new();
    x.utils.book_append_sheet(wb, ws, "S");
    const book = await readWorkbookFile(new Uint8Array(x.write(wb, { type: "array", bookType: "xlsx" })), "h.xlsx", "fr");
    expect(unpackCells(book.sheets[0]!).map((c) => c.value)).toEqual(["1", "'=cmd|' /C calc'!A0", "'='C:\\x\\[y.xlsx]S'!A1", "'=[1]S!A1+1", '=ROUND(A1,2)&"|[x]"']);
    expect(book.externalFormulas).toEqual(["S!B1", "S!C1", "S!D1"]);
  });

  it.each([
    ["a damaged sheet part", (xml: string) => xml.replace("<sheetData>", "<sheetData><row r=\"1\"><c r=\"A1\"></rowx><<")],
    ["a missing sheet part", null],
    ["a shared text index past the table", (xml: string) => xml.replace(/<v>\d+<\/v>/, "<v>99</v>")],
  ])("refuses a workbook with %s and names the sheet", async (_what, edit) => {
    const x = await import("@e965/xlsx");
    const wb = x.utils.book_new();
    x.utils.book_append_sheet(wb, x.utils.aoa_to_sheet([["a", "b"]]), "Un");
    x.utils.book_append_sheet(wb, x.utils.aoa_to_sheet([["c", "d"]]), "Deux");
    const zip = await JSZip.loadAsync(new Uint8Array(x.write(wb, { type: "array", bookType: "xlsx", bookSST: true })));
    const part = "xl/worksheets/sheet2.xml";
    if (edit) zip.file(part, edit(await zip.file(part)!.async("string")));
    else zip.remove(part);
    const read = readWorkbookFile(await zip.generateAsync({ type: "uint8array" }), "d.xlsx", "fr");
    await expect(read).rejects.toBeInstanceOf(UnreadableWorkbook);
    await expect(read).rejects.toThrow('the sheet "Deux" cannot be read');
  });

  it("lists functions the engine lacks, not those inside texts", () => {
    expect(unknownFunctions('SUM(A1)+CUBEVALUE("x")&"NOPE(1)"')).toEqual(["CUBEVALUE"]);
    expect(unknownFunctions("IF(A1>0,VLOOKUP(A1,B:C,2,FALSE()),0)")).toEqual([]);
  });
});

describe("what a sheet sends", () => {
  it("drops default formatting and cleans the settings documents", () => {
    const sheet: ImportedSheet = {
      name: "S",
      rowCount: 2,
      colCount: 2,
      ...packCells([
        { row: 0, col: 0, value: "Titre", bold: true, background: "#FFFF00", color: "#000000" },
        { row: 1, col: 0, value: "12", format: "currency", numberStyle: { currency: "EUR", decimals: 2 } },
        { row: 1, col: 1, value: "", background: "#ffffff" },
      ]),
      settings: { frozen: { rows: 50, cols: 0 }, merges: [{ r1: 0, c1: 0, r2: 0, c2: 0 }] },
    };
    const w = sheetWrites(sheet);
    expect(cellColumns(w.block, w.filled)).toEqual({ rows: [0, 1], cols: [0, 0], values: ["Titre", "12"] });
    expect(w.metadata).toEqual([
      { row: 0, col: 0, md: { color_hex: null, bg_color_hex: "#ffff00", font_weight: "bold", font_style: null, text_align: null, number_format: null } },
      { row: 1, col: 0, md: { color_hex: null, bg_color_hex: null, font_weight: null, font_style: null, text_align: null, number_format: "currency" } },
    ]);
    expect(Object.fromEntries(w.settings)).toEqual({ frozen: '{"rows":20,"cols":0}', number_styles: '{"1,0":{"decimals":2,"currency":"EUR"}}' });
    // Styles the settings already give are kept beside the looks' own, which win.
    const given = sheetWrites({ ...sheet, settings: { number_styles: { "0,1": { decimals: 3 }, "1,0": { decimals: 1 } } } });
    expect(JSON.parse(Object.fromEntries(given.settings).number_styles!)).toEqual({ "0,1": { decimals: 3 }, "1,0": { decimals: 2, currency: "EUR" } });
  });

  it("keeps a large import's number styles within the store's bound by leaving out those its formats already say", () => {
    // 120,000 numbers of two decimals, whose styles alone pass the bound, and one of one decimal.
    const cells = Array.from({ length: 120_000 }, (_, i) => ({ row: i, col: 0, value: "1.25", format: "number" as const, numberStyle: { decimals: 2 } }));
    cells.push({ row: 0, col: 1, value: "1.5", format: "number", numberStyle: { decimals: 1 } });
    const w = sheetWrites({ name: "S", rowCount: 120_000, colCount: 2, ...packCells(cells), settings: {} });
    expect(w.tooLarge).toBe(0);
    expect(Object.fromEntries(w.settings)).toEqual({ number_styles: '{"0,1":{"decimals":1}}' });
    expect(w.metadata).toHaveLength(120_001);
  });
});

/** A one-sheet XLSX package around the sheet's cell data, its styles and its shared texts. */
async function xlsxOf(sheetData: string, styles = "", texts: string[] = [], theme?: string): Promise<Uint8Array> {
  const zip = new JSZip();
  const ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"';
  const rel = (id: string, type: string, target: string) => `<Relationship Id="${id}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/${type}" Target="${target}"/>`;
  zip.file("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>');
  zip.file("_rels/.rels", `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${rel("rId1", "officeDocument", "xl/workbook.xml")}</Relationships>`);
  zip.file("xl/workbook.xml", `<workbook ${ns} xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>`);
  zip.file("xl/_rels/workbook.xml.rels", `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${rel("rId1", "worksheet", "worksheets/sheet1.xml")}${rel("rId2", "styles", "styles.xml")}${rel("rId3", "sharedStrings", "sharedStrings.xml")}</Relationships>`);
  zip.file("xl/styles.xml", `<styleSheet ${ns}>${styles}</styleSheet>`);
  zip.file("xl/sharedStrings.xml", `<sst ${ns}>${texts.map((t) => `<si><t>${t}</t></si>`).join("")}</sst>`);
  zip.file("xl/worksheets/sheet1.xml", `<?xml version="1.0"?><worksheet ${ns}><sheetData>${sheetData}</sheetData></worksheet>`);
  if (theme) {
    zip.file("xl/theme/theme1.xml", theme);
    zip.file("[Content_Types].xml", (await zip.file("[Content_Types].xml")!.async("string")).replace("</Types>", '<Override PartName="/xl/theme/theme1.xml" ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/></Types>'));
    zip.file("xl/_rels/workbook.xml.rels", (await zip.file("xl/_rels/workbook.xml.rels")!.async("string")).replace("</Relationships>", `${rel("rId4", "theme", "theme/theme1.xml")}</Relationships>`));
  }
  return zip.generateAsync({ type: "uint8array" });
}

describe("the cell data of XLSX sheets", () => {
  it("reads every kind of cell, shared formulas moved to each cell they cover, and the rows' marks", async () => {
    const book = await readWorkbookFile(
      await xlsxOf(
        `<row r="1" hidden="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><r><t>Bon</t></r><r><t xml:space="preserve">jour &amp; _x0041_</t></r><rPh><t>ボ</t></rPh></is></c><c r="C1" t="b"><v>1</v></c><c r="D1" t="e"><v>#N/A</v></c><c r="E1" t="str"><f>"&lt;"&amp;"1"</f><v>&lt;1</v></c></row>` +
          `<row r="3" ht="45" customHeight="1"><c r="A3"><f t="shared" ref="A3:B5" si="0">C3*$D$1+C$1</f><v>0</v></c><c r="B3"><f t="shared" si="0"/><v>0</v></c><c r="C3"><v>1.50</v></c></row>` +
          `<row r="5"><c r="A5"><f t="shared" si="0"/></c><c><v>2E-3</v></c><c r="F5" s="1"/><c r="G5" s="1"><v>45000</v></c></row>`,
        '<numFmts count="1"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts><fonts count="2"><font/><font><b/></font></fonts><fills count="1"><fill/></fills><cellXfs count="2"><xf/><xf numFmtId="164" fontId="1"/></cellXfs>',
        ["0042"],
      ),
      "s.xlsx",
      "fr",
    );
    const sheet = book.sheets[0]!;
    expect(unpackCells(sheet)).toEqual([
      { row: 0, col: 0, value: "'0042" },
      { row: 0, col: 1, value: "Bonjour & A" },
      { row: 0, col: 2, value: "TRUE" },
      { row: 0, col: 3, value: "#N/A" },
      { row: 0, col: 4, value: '="<"&"1"' },
      { row: 2, col: 0, value: "=C3*$D$1+C$1" },
      { row: 2, col: 1, value: "=D3*$D$1+D$1" },
      { row: 2, col: 2, value: "1.5" },
      { row: 4, col: 0, value: "=C5*$D$1+C$1" },
      { row: 4, col: 1, value: "0.002" },
      { row: 4, col: 5, value: "", bold: true },
      { row: 4, col: 6, value: String(serialToEngine(45000)), format: "date", numberStyle: { date: "short" }, bold: true },
    ]);
    expect([sheet.rowCount, sheet.colCount]).toEqual([5, 7]);
    expect(sheet.settings.hidden_rows).toEqual({ 0: true });
    expect(sheet.settings.layout).toMatchObject({ rowHeights: { 2: 60 } });
  });

  it("moves a shared formula's references, not its texts, sheet names or functions", async () => {
    const master = '"C1"&amp;Q1!C1&amp;SUM(C:C)&amp;LOG10($C1)&amp;XFD1';
    const book = await readWorkbookFile(await xlsxOf(`<row r="1"><c r="A1"><f t="shared" ref="A1:B2" si="3">${master}</f></c></row><row r="2"><c r="B2"><f t="shared" si="3"/></c></row>`), "s.xlsx", "fr");
    expect(unpackCells(book.sheets[0]!).map((c) => c.value)).toEqual(['="C1"&Q1!C1&SUM(C:C)&LOG10($C1)&XFD1', '="C1"&Q1!D2&SUM(D:D)&LOG10($C2)&#REF!']);
  });

  it("gives a cell the fill of the theme's colour it names, lightened by its tint", async () => {
    const colours = ["000000", "FFFFFF", "44546A", "E7E6E6", "4472C4", "ED7D31", "A5A5A5", "FFC000", "5B9BD5", "70AD47", "0563C1", "954F72"];
    const scheme = ["dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink"].map((n, i) => `<a:${n}><a:srgbClr val="${colours[i]}"/></a:${n}>`).join("");
    const theme = `<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:themeElements><a:clrScheme name="C">${scheme}</a:clrScheme><a:fontScheme name="F"><a:majorFont><a:latin typeface="C"/></a:majorFont><a:minorFont><a:latin typeface="C"/></a:minorFont></a:fontScheme><a:fmtScheme name="F"><a:fillStyleLst/><a:lnStyleLst/><a:effectStyleLst/><a:bgFillStyleLst/></a:fmtScheme></a:themeElements></a:theme>`;
    const styles = '<fonts count="1"><font/></fonts><fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill><fill><patternFill patternType="solid"><fgColor theme="4" tint="0.6"/></patternFill></fill></fills><cellXfs count="2"><xf/><xf fillId="2"/></cellXfs>';
    const book = await readWorkbookFile(await xlsxOf('<row r="1"><c r="A1" s="1"><v>1</v></c></row>', styles, [], theme), "s.xlsx", "fr");
    expect(unpackCells(book.sheets[0]!)).toEqual([{ row: 0, col: 0, value: "1", background: "#b4c7e7" }]);
  });

  it.each([
    ["a tag closed out of order", '<row r="1"><c r="A1"><v>1</c></v></row>'],
    ["a cell left open", '<row r="1"><c r="A1"><v>1</v></row>'],
    ["an attribute without quotes", "<row r=1><c r=\"A1\"><v>1</v></c></row>"],
    ["a reference that is no cell", '<row r="1"><c r="1A"><v>1</v></c></row>'],
  ])("refuses cell data with %s and names the sheet", async (_what, data) => {
    await expect(readWorkbookFile(await xlsxOf(data), "s.xlsx", "fr")).rejects.toThrow('the sheet "S" cannot be read');
  });
});

const budget = (book: ImportedWorkbook) => {
  const sheet = book.sheets[0]!;
  const cells = unpackCells(sheet);
  const at = (row: number, col: number) => cells.find((c) => c.row === row && c.col === col);
  return { sheet, at };
};

/** The office suite drops view settings when it converts without a window: the frozen row is put back into its packages. */
async function withFrozenRow(name: string, bytes: Uint8Array): Promise<Uint8Array> {
  if (name.endsWith(".xls") || name.endsWith(".fods")) return bytes;
  const zip = await JSZip.loadAsync(bytes);
  if (name.endsWith(".xlsx")) {
    const part = "xl/worksheets/sheet1.xml";
    const xml = await zip.file(part)!.async("string");
    zip.file(part, xml.replace(/(<sheetView\b[^>]*>)/, '$1<pane xSplit="0" ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>'));
  } else {
    const xml = await zip.file("settings.xml")!.async("string");
    const items = '<config:config-item config:name="VerticalSplitMode" config:type="short">2</config:config-item><config:config-item config:name="VerticalSplitPosition" config:type="int">1</config:config-item>';
    const views = `<config:config-item-map-indexed config:name="Views"><config:config-item-map-entry><config:config-item-map-named config:name="Tables"><config:config-item-map-entry config:name="Budget">${items}</config:config-item-map-entry></config:config-item-map-named></config:config-item-map-entry></config:config-item-map-indexed>`;
    zip.file("settings.xml", xml.replace(/(<config:config-item-set config:name="ooo:view-settings">)/, `$1${views}`));
  }
  return zip.generateAsync({ type: "uint8array" });
}

describe("the styles of ODS cells", () => {
  const NS = ["office:1.0", "table:1.0", "text:1.0", "style:1.0", "xsl-fo-compatible:1.0"].map((n) => `xmlns:${n.split(":")[0] === "xsl-fo-compatible" ? "fo" : n.split(":")[0]}="urn:oasis:names:tc:opendocument:xmlns:${n}"`).join(" ");
  async function odsOf(styles: string, table: string): Promise<Uint8Array> {
    const zip = new JSZip();
    zip.file("mimetype", "application/vnd.oasis.opendocument.spreadsheet", { compression: "STORE" });
    zip.file("content.xml", `<?xml version="1.0" encoding="UTF-8"?><office:document-content ${NS} office:version="1.3"><office:automatic-styles>${styles}</office:automatic-styles><office:body><office:spreadsheet><table:table table:name="T">${table}</table:table></office:spreadsheet></office:body></office:document-content>`);
    zip.file("META-INF/manifest.xml", '<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"><manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>');
    zip.file("styles.xml", `<?xml version="1.0" encoding="UTF-8"?><office:document-styles ${NS} office:version="1.3"/>`);
    return zip.generateAsync({ type: "uint8array", compression: "DEFLATE" });
  }
  const bold = '<style:style style:name="b" style:family="table-cell"><style:text-properties fo:font-weight="bold"/></style:style>';
  const fill = '<style:style style:name="y" style:family="table-cell"><style:table-cell-properties fo:background-color="#ffff00"/></style:style>';
  const cell = (v: number, attrs = "") => `<table:table-cell${attrs} office:value-type="float" office:value="${v}"><text:p>${v}</text:p></table:table-cell>`;

  it.each([
    ["a column's style under cells that name none", '<table:table-column/><table:table-column table:default-cell-style-name="b"/>', `<table:table-row>${cell(1)}${cell(2)}${cell(3)}</table:table-row>`, [1]],
    [
      "a cell's style after cells whose contents hold markup and quoted brackets",
      "",
      `<table:table-row>${cell(1, ' table:formula="of:=[.B1]&gt;0" table:style-name="b"')}<table:table-cell office:value-type="string"><text:p>a<text:span text:style-name="x">b</text:span></text:p></table:table-cell><table:table-cell table:formula="of:=[.A1]>0" office:value-type="float" office:value="3"/>${cell(4, ' table:style-name="b"')}</table:table-row>`,
      [0, 3],
    ],
    ["each of more like cells than a run keeps", "", `<table:table-row>${Array.from({ length: 1_200 }, (_, i) => cell(i, ' table:style-name="b"')).join("")}</table:table-row>`, Array.from({ length: 1_200 }, (_, i) => i)],
  ])("keeps %s", async (_what, columns, rows, boldColumns) => {
    const book = await readWorkbookFile(await odsOf(bold, `${columns}${rows}`), "s.ods", "fr");
    const cells = unpackCells(book.sheets[0]!).sort((a, b) => a.col - b.col);
    expect(cells.filter((c) => c.bold).map((c) => c.col)).toEqual(boldColumns);
  });

  it("fills the empty cells of a styled run, and no cell past a covered one's place", async () => {
    const book = await readWorkbookFile(await odsOf(fill, `<table:table-row>${cell(1)}<table:covered-table-cell/><table:table-cell table:style-name="y" table:number-columns-repeated="2"/>${cell(5)}</table:table-row>`), "s.ods", "fr");
    const cells = unpackCells(book.sheets[0]!).sort((a, b) => a.col - b.col);
    expect(cells.map((c) => [c.col, c.value, c.background ?? null])).toEqual([[0, "1", null], [2, "", "#ffff00"], [3, "", "#ffff00"], [4, "5", null]]);
  });
});

describe.runIf(officeAvailable)("files made by the office suite", async () => {
  const files = convert("fixture.fods", FIXTURE_FODS, ["xlsx", "xls", "ods"]);
  const cases: [string, Uint8Array][] = [
    ["fixture.xlsx", await withFrozenRow("x.xlsx", files.xlsx!)],
    ["fixture.xls", files.xls!],
    ["fixture.ods", await withFrozenRow("x.ods", files.ods!)],
    ["fixture.fods", new TextEncoder().encode(FIXTURE_FODS)],
  ];

  it.each(cases)("%s lands with its sheets, values, formulas, merge and currency", async (name, bytes) => {
    const book = await readWorkbookFile(bytes, name, "fr");
    expect(book.sheets.map((s) => s.name)).toEqual(["Budget", "Notes"]);
    const { sheet, at } = budget(book);
    expect(at(0, 0)).toMatchObject({ value: "Budget 2026", background: "#ffff00" });
    expect(at(1, 1)).toMatchObject({ value: "850.5", format: "currency", numberStyle: { currency: "EUR", decimals: 2 } });
    expect(at(1, 2)).toMatchObject({ value: "20527", format: "date" });
    expect(at(2, 1)!.value).toBe("=SUM(B2:B2)*2");
    expect(unpackCells(book.sheets[1]!).find((c) => c.col === 1)!.value).toBe("=Budget!B2+A1");
    expect(sheet.settings.merges).toEqual([{ r1: 0, c1: 0, r2: 0, c2: 2 }]);
    expect(book.unknownFunctions).toEqual([]);
  });

  // XLS keeps its fonts in records the library does not surface.
  it.each(cases.filter(([n]) => !n.endsWith(".xls")))("%s keeps the bold centred title and the frozen row", async (name, bytes) => {
    const { sheet, at } = budget(await readWorkbookFile(bytes, name, "fr"));
    expect(at(0, 0)).toMatchObject({ bold: true, italic: true, align: "center" });
    expect(sheet.settings.frozen).toEqual({ rows: 1, cols: 0 });
  });
});

describe("conditional formats and validation of XLSX sheets", () => {
  const SHEET = `<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/>
    <conditionalFormatting sqref="B2:B10 D2"><cfRule type="cellIs" dxfId="0" priority="1" operator="greaterThan"><formula>100</formula></cfRule></conditionalFormatting>
    <conditionalFormatting sqref="C2:C10"><cfRule type="cellIs" dxfId="0" priority="2" operator="between"><formula>1</formula><formula>5</formula></cfRule><cfRule type="expression" priority="3"><formula>MOD(ROW(),2)=0</formula></cfRule></conditionalFormatting>
    <conditionalFormatting sqref="E1:E5"><cfRule type="colorScale" priority="4"><colorScale><cfvo type="min"/><cfvo type="max"/><color rgb="FFF8696B"/><color rgb="FF63BE7B"/></colorScale></cfRule></conditionalFormatting>
    <dataValidations count="3"><dataValidation type="list" errorStyle="warning" sqref="F2:F20"><formula1>"Oui,Non, Peut-être"</formula1></dataValidation>
    <dataValidation type="whole" operator="between" sqref="G2"><formula1>0</formula1><formula2>10</formula2></dataValidation>
    <dataValidation type="custom" sqref="H2"><formula1>ISNUMBER(H2)</formula1></dataValidation></dataValidations></worksheet>`;
  const STYLES = new DOMParser().parseFromString(
    `<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dxfs count="1"><dxf><font><color rgb="FF9C0006"/></font><fill><patternFill><bgColor rgb="FFFFC7CE"/></patternFill></fill></dxf></dxfs></styleSheet>`,
    "application/xml",
  );

  it("maps the rules the sheet settings hold and counts the others", async () => {
    const { differentialStyles, sheetRules } = await import("./xlsxRules");
    const rules = sheetRules(SHEET, differentialStyles(STYLES));
    const style = { bgColor: "FFC7CE", fgColor: "9C0006" };
    expect(rules.condFormat).toEqual([
      { id: "import-cf-1", range: { r1: 1, r2: 9, c1: 1, c2: 1 }, op: "gt", threshold: 100, ...style },
      { id: "import-cf-2", range: { r1: 1, r2: 1, c1: 3, c2: 3 }, op: "gt", threshold: 100, ...style },
      { id: "import-cf-3", range: { r1: 1, r2: 9, c1: 2, c2: 2 }, op: "between", threshold: 1, threshold2: 5, ...style },
      { id: "import-cf-4", range: { r1: 0, r2: 4, c1: 4, c2: 4 }, op: "color_scale", scaleMin: "F8696B", scaleMax: "63BE7B" },
    ]);
    expect(rules.validation).toEqual([
      { id: "import-dv-1", range: { r1: 1, r2: 19, c1: 5, c2: 5 }, mode: "warn", type: "list", values: ["Oui", "Non", "Peut-être"] },
      { id: "import-dv-2", range: { r1: 1, r2: 1, c1: 6, c2: 6 }, mode: "reject", type: "number", min: 0, max: 10 },
    ]);
    expect(rules.skipped).toEqual({ conditionalFormats: 1, validation: 1 });
  });
});

describe.runIf(officeAvailable)("a chart made by the office suite", () => {
  it("lands as a floating chart of the sheet's columns", async () => {
    const book = await readWorkbookFile(convert("chart.fods", CHART_FODS, ["xlsx"]).xlsx!, "chart.xlsx", "fr");
    const [chart] = book.sheets[0]!.settings.charts as { sourceSheet: string; config: Record<string, unknown>; anchor: { row: number; col: number } }[];
    expect(chart).toMatchObject({ sourceSheet: "Data", anchor: { row: 3, col: 0 } });
    expect(chart!.config).toMatchObject({ type: "bar", source: { range: "A1:B3", hasHeaderRow: true }, xAxisColumn: "A", series: [{ column: "B", label: "Ventes" }], title: "Ventes" });
    expect(book.dropped.charts).toBeUndefined();
  });
});
