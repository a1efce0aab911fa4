// @vitest-environment jsdom
// Files made to never end, small on disk: each is refused with its reason before any cell is
// built, or read with its over-long texts cut and named.
import { zipSync, strToU8 } from "fflate";
import JSZip from "jszip";
import { describe, expect, it } from "vitest";
import { TEXT_LIMIT, UnreadableWorkbook, unpackCells } from "./model";
import { readWorkbookFile } from "./readWorkbook";
import { importNotice } from "./importWorkbook";

const ODS_HEAD = `<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3"><office:body><office:spreadsheet>`;

async function ods(table: string): Promise<Uint8Array> {
  const zip = new JSZip();
  zip.file("mimetype", "application/vnd.oasis.opendocument.spreadsheet", { compression: "STORE" });
  zip.file("content.xml", `${ODS_HEAD}${table}</office:spreadsheet></office:body></office:document-content>`);
  zip.file("META-INF/manifest.xml", '<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"><manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>');
  return zip.generateAsync({ type: "uint8array", compression: "DEFLATE" });
}

/** A minimal XLSX whose first sheet part is `sheet`, deflated as hard as it goes. */
function xlsx(sheet: Uint8Array, sharedStrings?: string): Uint8Array {
  const files: Record<string, Uint8Array> = {
    "[Content_Types].xml": strToU8('<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>'),
    "_rels/.rels": strToU8('<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>'),
    "xl/workbook.xml": strToU8('<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>'),
    "xl/_rels/workbook.xml.rels": strToU8('<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>'),
    "xl/worksheets/sheet1.xml": sheet,
  };
  if (sharedStrings !== undefined) files["xl/sharedStrings.xml"] = strToU8(sharedStrings);
  return zipSync(files, { level: 9 });
}

const sheetXml = (rows: string) => strToU8(`<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>${rows}</sheetData></worksheet>`);

describe("files that never end", () => {
  it.each([
    ["an ODS row repeated over the whole sheet", "x.ods", () => ods('<table:table table:name="T"><table:table-row table:number-rows-repeated="1048576"><table:table-cell table:number-columns-repeated="16384" office:value-type="float" office:value="1"><text:p>1</text:p></table:table-cell></table:table-row></table:table>'), /2,000,000 cells/],
    ["an ODS comment repeated over the whole sheet", "x.ods", () => ods('<table:table table:name="T"><table:table-row table:number-rows-repeated="1048576"><table:table-cell table:number-columns-repeated="16384"><office:annotation><text:p>note</text:p></office:annotation></table:table-cell></table:table-row></table:table>'), /2,000,000 cells/],
    ["a flat ODS merge repeated over the whole sheet", "x.fods", () => strToU8(`${ODS_HEAD.replace("office:document-content", "office:document")}<table:table table:name="T"><table:table-row table:number-rows-repeated="1048576"><table:table-cell table:number-columns-repeated="16384" table:number-columns-spanned="2"></table:table-cell></table:table-row></table:table></office:spreadsheet></office:body></office:document>`), /2,000,000 cells/],
    [
      "an XLSX sheet part that inflates past its limit",
      "x.xlsx",
      () => {
        const part = new Uint8Array(170 * 1024 * 1024).fill(0x20);
        part.set(sheetXml(""), 0);
        return xlsx(part);
      },
      /inflates to 170 MB, more than the 160 MB a part may hold/,
    ],
    [
      "an ODS content part that inflates past its limit",
      "x.ods",
      () => {
        const part = new Uint8Array(260 * 1024 * 1024).fill(0x20);
        part.set(strToU8(`${ODS_HEAD}</office:spreadsheet></office:body></office:document-content>`), 0);
        return zipSync({ mimetype: [strToU8("application/vnd.oasis.opendocument.spreadsheet"), { level: 0 }], "content.xml": part }, { level: 9 });
      },
      /content.xml inflates to 260 MB, more than the 256 MB a part may hold/,
    ],
    ["an XLSX sheet of more cells than a workbook may bring", "x.xlsx", () => xlsx(sheetXml(`<row>${"<c><v>1</v></c>".repeat(16_384)}</row>`.repeat(123))), /2,000,000 cells/],
  ])("refuses %s before building a cell", async (_what, name, make, reason) => {
    const bytes = await make();
    expect(bytes.length).toBeLessThan(300 * 1024);
    const read = readWorkbookFile(bytes, name, "fr");
    await expect(read).rejects.toBeInstanceOf(UnreadableWorkbook);
    await expect(read).rejects.toThrow(reason);
  });

  it("refuses a part that gives more than its directory declares", async () => {
    const honest = xlsx(sheetXml("<row/>".repeat(200_000)));
    // The directory and the local header say the sheet inflates to 1,200 bytes (1 KB).
    const patched = honest.slice();
    const view = new DataView(patched.buffer);
    const name = new TextEncoder().encode("xl/worksheets/sheet1.xml");
    for (let i = 0; i + 46 < patched.length; i++) {
      const central = view.getUint32(i, true) === 0x02014b50 && patched.subarray(i + 46, i + 46 + name.length).every((b, k) => b === name[k]);
      const local = view.getUint32(i, true) === 0x04034b50 && patched.subarray(i + 30, i + 30 + name.length).every((b, k) => b === name[k]);
      if (central) view.setUint32(i + 24, 1200, true);
      if (local) view.setUint32(i + 22, 1200, true);
    }
    await expect(readWorkbookFile(patched, "x.xlsx", "fr")).rejects.toThrow("xl/worksheets/sheet1.xml inflates to more than the 1 KB it declares");
  });

  it("cuts a text over the formats' limit and names its cells", async () => {
    const long = "é".repeat(TEXT_LIMIT + 10);
    const book = await readWorkbookFile(xlsx(sheetXml('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>0</v></c><c r="C1"><v>3</v></c></row>'), `<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="1" uniqueCount="1"><si><t>${long}</t></si></sst>`), "x.xlsx", "fr");
    expect(unpackCells(book.sheets[0]!).map((c) => c.value.length)).toEqual([TEXT_LIMIT, TEXT_LIMIT, 1]);
    expect(book.cutTexts).toEqual(["S!A1", "S!B1"]);
    const csv = await readWorkbookFile(new TextEncoder().encode(`a;${long}\n`), "x.csv", "fr");
    expect(csv.cutTexts).toEqual(["x!B1"]);
    const t = ((key: string, o?: Record<string, unknown>) => `${key}${o?.list ? `(${o.list})` : ""}`) as unknown as Parameters<typeof importNotice>[0];
    expect(importNotice(t, book)).toContain("exchange:workbook.cutTexts(S!A1, S!B1)");
  });
});
