// The direct reading of OpenDocument cells, as a flat document and as a package: values by
// their type, paragraph texts, formulas, repeats, covered cells and styles, with what the
// spreadsheet library still reads around the cells (names, merges, comments) and the extras
// (hidden rows); and a damaged content refused.
import { strToU8, zipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { type ImportedCell, type ImportedWorkbook, UnreadableWorkbook, unpackCells } from "./model";
import { readBook } from "./parseBook";

const NS = [
  'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"',
  'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"',
  'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"',
  'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"',
  'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"',
  'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"',
  'xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"',
  'xmlns:dc="http://purl.org/dc/elements/1.1/"',
].join(" ");

const STYLES = `<office:automatic-styles>
<number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
<number:time-style style:name="N2"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:time-style>
<number:percentage-style style:name="N3"><number:number number:decimal-places="1"/><number:text>%</number:text></number:percentage-style>
<style:style style:name="iso" style:family="table-cell" style:data-style-name="N1"/>
<style:style style:name="hm" style:family="table-cell" style:data-style-name="N2"/>
<style:style style:name="pct" style:family="table-cell" style:data-style-name="N3"><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="fill" style:family="table-cell"><style:table-cell-properties fo:background-color="#ffcc00" fo:border="0.06pt solid #000000"/></style:style>
</office:automatic-styles>`;

const cell = (attrs: string, ...paragraphs: string[]) => `<table:table-cell ${attrs}>${paragraphs.map((p) => `<text:p>${p}</text:p>`).join("")}</table:table-cell>`;
const float = (v: number | string, attrs = "") => cell(`office:value-type="float" office:value="${v}"${attrs}`, String(v));

const TABLES = `<table:table table:name="Q&amp;R">
<table:table-column table:number-columns-repeated="3"/><table:table-column table:default-cell-style-name="pct"/><table:table-column table:number-columns-repeated="4"/>
<table:table-row>${cell('office:value-type="string"', "deux  espaces<text:s text:c=\"3\"/>fin", "ligne <text:span>2</text:span>")}${float(0.125, ' table:style-name="pct"')}${cell('office:value-type="date" office:date-value="2024-03-15" table:style-name="iso"', "2024-03-15")}${float(7)}${cell('office:value-type="time" office:time-value="PT13H45M00S" table:style-name="hm"', "13:45")}${cell('office:value-type="date" office:date-value="2024-03-15T12:00:00.25"', "x")}</table:table-row>
<table:table-row>${cell('table:formula="of:=IF([.A1]=&quot;a;b&quot;;1;[.B$1]*2)" office:value-type="float" office:value="1"', "1")}${cell('table:formula="of:=[$\'Q&amp;R\'.B1]+SUM([.A$1:.$B1])" office:value-type="float" office:value="1"', "1")}${cell('table:formula="of:=1/0" office:value-type="float" office:value="0" calcext:value-type="error"', "#DIV/0!")}${cell('office:value-type="boolean" office:boolean-value="true"', "VRAI")}${cell('table:formula="of:=BAHTTEXT([.A1])" office:value-type="string" office:string-value=""', "x")}${cell('office:value-type="string"', "=pas une formule")}</table:table-row>
<table:table-row table:number-rows-repeated="2">${float(5, ' table:number-columns-repeated="2"')}<table:table-cell table:style-name="fill" table:number-columns-repeated="2"/>${cell('office:value-type="string"', "r")}</table:table-row>
<table:table-row table:visibility="collapse">${cell('table:number-columns-spanned="2" table:number-rows-spanned="1" office:value-type="string"', "fusion")}<table:covered-table-cell office:value-type="string"><text:p>caché</text:p></table:covered-table-cell><table:table-cell office:value-type="string"><office:annotation><dc:creator>Moi</dc:creator><text:p>une note</text:p></office:annotation><text:p>noté</text:p></table:table-cell><table:table-cell><text:p/></table:table-cell>${cell('office:value-type="string"', "")}</table:table-row>
<table:table-row table:number-rows-repeated="1048570"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>
</table:table>
<table:table table:name="Deux"><table:table-row>${float("1e3")}${cell('table:formula="of:=[\'Q&amp;R\'.D1]*2" office:value-type="float" office:value="14"', "14")}${cell('office:value-type="currency" office:currency="EUR" office:value="3.5"', "3,50 €")}</table:table-row>
<table:table-row>${cell('table:formula="of:=LOG10([.A1])" office:value-type="float" office:value="3"', "3")}${cell('table:formula="of:=[\'Q&amp;R\'.D12]*20" office:value-type="float" office:value="0"', "0")}</table:table-row></table:table>`;

const flat = (tables: string) => `<?xml version="1.0" encoding="UTF-8"?><office:document ${NS} office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">${STYLES}<office:body><office:spreadsheet>${tables}</office:spreadsheet></office:body></office:document>`;

function packaged(tables: string): Uint8Array {
  const content = `<?xml version="1.0" encoding="UTF-8"?><office:document-content ${NS} office:version="1.3">${STYLES}<office:body><office:spreadsheet>${tables}</office:spreadsheet></office:body></office:document-content>`;
  return zipSync({
    mimetype: strToU8("application/vnd.oasis.opendocument.spreadsheet"),
    "content.xml": strToU8(content),
    "styles.xml": strToU8(`<?xml version="1.0" encoding="UTF-8"?><office:document-styles ${NS} office:version="1.3"/>`),
    "META-INF/manifest.xml": strToU8('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"><manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>'),
  });
}

const read = (kind: "ods" | "fods", tables: string) => readBook(kind === "ods" ? packaged(tables) : strToU8(flat(tables)), `t.${kind}`, "fr");

describe.each(["ods", "fods"] as const)("the cells of an %s file", (kind) => {
  let book: ImportedWorkbook;
  const at = (sheet: number, row: number, col: number): ImportedCell | undefined => unpackCells(book.sheets[sheet]!).find((c) => c.row === row && c.col === col);

  it("reads every cell of its tables", async () => {
    book = await read(kind, TABLES);
    expect(book.sheets.map((s) => [s.name, s.rowCount, s.colCount])).toEqual([
      ["Q&R", 5, 6],
      ["Deux", 2, 3],
    ]);
  });

  it.each([
    ["paragraphs, spaces and marks", 0, 0, 0, { value: "deux espaces   fin\nligne 2" }],
    ["a percentage and its style", 0, 0, 1, { value: "0.125", format: "percent", numberStyle: { decimals: 1 }, bold: true }],
    ["a date of an ISO style", 0, 0, 2, { value: "19797", format: "date", numberStyle: { date: "iso" } }],
    ["a number under its column's style", 0, 0, 3, { value: "7", format: "percent", bold: true }],
    ["a time of day", 0, 0, 4, { format: "date", numberStyle: { date: "time" } }],
    ["a date and time without a style", 0, 0, 5, { value: "19797.5", format: "date", numberStyle: { date: "short" } }],
    ["a text within quotes kept as written, a fixed row kept fixed", 0, 1, 0, { value: '=IF(A1="a;b",1,B$1*2)' }],
    ["a sheet by its quoted name, fixed marks kept", 0, 1, 1, { value: "='Q&R'!B1+SUM(A$1:$B1)" }],
    ["a formula whose result is an error", 0, 1, 2, { value: "=1/0" }],
    ["a truth value", 0, 1, 3, { value: "TRUE" }],
    ["a function the engine lacks, kept as text", 0, 1, 4, { value: "'=BAHTTEXT(A1)" }],
    ["a text that looks like a formula", 0, 1, 5, { value: "'=pas une formule" }],
    ["a repeated cell of a repeated row", 0, 3, 1, { value: "5" }],
    ["an empty cell's fill, repeated", 0, 3, 3, { value: "", background: "#ffcc00" }],
    ["the text of a merged cell", 0, 4, 0, { value: "fusion" }],
    ["a text beside its comment", 0, 4, 2, { value: "noté" }],
    ["a number written with its exponent", 1, 0, 0, { value: "1000" }],
    ["a reference to the other sheet", 1, 0, 1, { value: "='Q&R'!D1*2" }],
    ["a currency", 1, 0, 2, { value: "3.5" }],
    ["a function whose name holds digits", 1, 1, 0, { value: "=LOG10(A1)" }],
    ["a formula of another's shape with its own numbers", 1, 1, 1, { value: "='Q&R'!D12*20" }],
  ])("reads %s", (_what, sheet, row, col, expected) => expect(at(sheet, row, col)).toMatchObject(expected));

  it("leaves out covered cells and empty paragraphs, and keeps merges, comments, borders and hidden rows", () => {
    expect([at(0, 4, 1), at(0, 4, 3), at(0, 4, 4), at(0, 5, 0)]).toEqual([undefined, undefined, undefined, undefined]);

    expect(book.sheets[0]!.settings).toMatchObject({
      merges: [{ r1: 4, c1: 0, r2: 4, c2: 1 }],
      comments: { "4,2": "une note" },
      hidden_rows: { 4: true },
      borders: { "2,2": { top: { style: "thin" } }, "3,3": { left: { style: "thin" } } },
    });
    expect(book.unknownFunctions).toEqual(["BAHTTEXT"]);
  });
});

describe("a damaged content", () => {
  it.each([
    ["a cell left open", '<table:table table:name="S"><table:table-row><table:table-cell office:value-type="float" office:value="1"><text:p>1</text:p></table:table-row></table:table>'],
    ["an attribute without quotes", '<table:table table:name="S"><table:table-row><table:table-cell office:value-type=float/></table:table-row></table:table>'],
    ["a \"<\" within an attribute", '<table:table table:name="S"><table:table-row><table:table-cell table:formula="of:=1<2"/></table:table-row></table:table>'],
  ])("is refused with %s, the sheet named", async (_what, tables) => {
    await expect(read("ods", tables)).rejects.toThrow(new UnreadableWorkbook('the sheet "S" cannot be read'));
  });
});

describe("the cells' bound", () => {
  it("refuses more filled cells than a workbook may bring, though the repeats' check counts only cells with a value", async () => {
    const run = '<table:table-row table:number-rows-repeated="1000"><table:table-cell table:style-name="fill" table:number-columns-repeated="1000"/></table:table-row>';
    await expect(read("ods", `<table:table table:name="S">${run.repeat(3)}</table:table>`)).rejects.toThrow(/2,000,000 cells/);
  });
});

describe("a flat document's embedded objects", () => {
  it("are counted as charts left out under whatever prefix binds the drawing namespace", async () => {
    const frame = (prefix: string) => `<${prefix}:frame><${prefix}:object/></${prefix}:frame>`;
    const tables = `<table:table table:name="S" xmlns:dr="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:draw="urn:example:not-drawing"><table:shapes>${frame("dr")}</table:shapes><table:table-row><table:table-cell office:value-type="float" office:value="1">${frame("dr")}${frame("draw")}<text:p>1</text:p></table:table-cell></table:table-row></table:table>`;
    const book = await read("fods", tables);
    expect(book.dropped.charts).toBe(2);
    expect(unpackCells(book.sheets[0]!)).toMatchObject([{ row: 0, col: 0, value: "1" }]);
  });
});
