// The benchmark's big book: 50,000 rows (or fewer) of 20 columns, 35 % formulas (products, a
// running total, IF, ROUND of a cell that 10,000 formulas read, an exact VLOOKUP every 10th
// row, row sums), as our texts and as a flat ODS for LibreOffice. Shared by the benchmarks
// that make it: the engine beside LibreOffice, and the edit on the page. Also as the XLSX and
// CSV files LibreOffice writes of that flat ODS (the XLSX with its formulas and their values,
// the CSV with the values), for the opening benchmark; and, for tests that need a big XLSX
// quickly, a plain XLSX of the cells written here.
//   node bench/big-book.mjs <rows> <folder>   writes book.fods, book.xlsx and book.csv there
import { execFileSync } from "node:child_process";
import { strToU8, zipSync } from "fflate";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

/** The cell that 10,000 formulas read, and the first and last of them. */
export const EDITED = "T1";
export const DEPENDANTS = ["Q2", "Q10001"];

const letters = (c) => String.fromCharCode(65 + c);

/** Every cell as [address, our text, the OpenFormula text or null for a number], in row order. */
export function cells(rows) {
  const out = [["T1", "1.5", null]];
  const last = rows + 1;
  for (let r = 2; r <= last; r++) {
    for (let c = 0; c < 13; c++) out.push([`${letters(c)}${r}`, String(((r * 31 + c * 17) % 997) / 7), null]);
    const lookup = r % 10 === 0;
    const key = ((r * 7) % rows) + 2;
    out.push(
      [`N${r}`, `=A${r}*B${r}`, `of:=[.A${r}]*[.B${r}]`],
      [`O${r}`, `=SUM(C$2:C${r})`, `of:=SUM([.C$2:.C${r}])`],
      [`P${r}`, `=IF(A${r}>50,B${r}-C${r},D${r})`, `of:=IF([.A${r}]>50;[.B${r}]-[.C${r}];[.D${r}])`],
      r <= 10_001 ? [`Q${r}`, `=ROUND(E${r}*$T$1,2)`, `of:=ROUND([.E${r}]*[.$T$1];2)`] : [`Q${r}`, `=ROUND(E${r},2)`, `of:=ROUND([.E${r}];2)`],
      lookup
        ? [`R${r}`, `=VLOOKUP(${key},$M$2:$N$${last},2,FALSE)`, `of:=VLOOKUP(${key};[.$M$2:.$N$${last}];2;0)`]
        : [`R${r}`, `=F${r}+G${r}`, `of:=[.F${r}]+[.G${r}]`],
      [`S${r}`, `=SUM(A${r}:M${r})`, `of:=SUM([.A${r}:.M${r}])`],
    );
    if (r > 2) out.push([`U${r}`, `=S${r}-S${r - 1}`, `of:=[.S${r}]-[.S${r - 1}]`]);
  }
  return out;
}

export const column = (address) => address.charCodeAt(0) - 65;
export const rowOf = (address) => Number(address.slice(1));

/** The cells as a flat ODS document, formulas without stored results. */
export function flatOds(all) {
  const parts = [
    '<?xml version="1.0" encoding="UTF-8"?>\n<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" ',
    'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" ',
    'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">',
    '<office:body><office:spreadsheet><table:table table:name="Feuille1">',
  ];
  let i = 0;
  while (i < all.length) {
    const row = rowOf(all[i][0]);
    parts.push("<table:table-row>");
    let next = 0;
    for (; i < all.length && rowOf(all[i][0]) === row; i++) {
      const [address, text, formula] = all[i];
      const col = column(address);
      if (col > next) parts.push(`<table:table-cell table:number-columns-repeated="${col - next}"/>`);
      parts.push(
        formula === null
          ? `<table:table-cell office:value-type="float" office:value="${text}"/>`
          : `<table:table-cell table:formula="${formula.replace(/>/g, "&gt;")}" office:value-type="float" office:value="0"/>`,
      );
      next = col + 1;
    }
    parts.push("</table:table-row>");
  }
  parts.push("</table:table></office:spreadsheet></office:body></office:document>");
  return parts.join("");
}

/**
 * The cells as a minimal XLSX package: one sheet, numbers as values, formulas without stored
 * results (a reader computes them), stored with a fast deflate.
 */
export function plainXlsx(all) {
  const rows = [];
  let i = 0;
  while (i < all.length) {
    const row = rowOf(all[i][0]);
    const cellsXml = [];
    for (; i < all.length && rowOf(all[i][0]) === row; i++) {
      const [address, text] = all[i];
      cellsXml.push(text.startsWith("=") ? `<c r="${address}"><f>${text.slice(1).replace(/>/g, "&gt;")}</f></c>` : `<c r="${address}"><v>${text}</v></c>`);
    }
    rows.push(`<row r="${row}">${cellsXml.join("")}</row>`);
  }
  const ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"';
  const rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const rels = (target, type) =>
    strToU8(`<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${rel}/${type}" Target="${target}"/></Relationships>`);
  return zipSync(
    {
      "[Content_Types].xml": strToU8(
        '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>',
      ),
      "_rels/.rels": rels("xl/workbook.xml", "officeDocument"),
      "xl/workbook.xml": strToU8(`<?xml version="1.0" encoding="UTF-8"?><workbook ${ns}><sheets><sheet name="Feuille1" sheetId="1" r:id="rId1"/></sheets></workbook>`),
      "xl/_rels/workbook.xml.rels": rels("worksheets/sheet1.xml", "worksheet"),
      "xl/worksheets/sheet1.xml": strToU8(`<?xml version="1.0" encoding="UTF-8"?><worksheet ${ns}><sheetData>${rows.join("")}</sheetData></worksheet>`),
    },
    { level: 1 },
  );
}

const SOFFICE = "/usr/bin/soffice";

/**
 * Writes `book.fods`, `book.xlsx` and `book.csv` of `rows` rows into `folder` and answers their
 * paths; LibreOffice converts with a profile folder of its own, removed afterwards.
 */
export function writeBookFiles(rows, folder) {
  const fods = join(folder, "book.fods");
  writeFileSync(fods, flatOds(cells(rows)));
  const profile = mkdtempSync(join(tmpdir(), "lo-big-book-"));
  try {
    // Comma-separated, double quotes, UTF-8 (76), values as stored rather than as shown.
    for (const to of ["xlsx:Calc MS Excel 2007 XML", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false"]) {
      execFileSync(SOFFICE, [`-env:UserInstallation=file://${profile}`, "--headless", "--convert-to", to, "--outdir", folder, fods], { stdio: "ignore", timeout: 600_000 });
    }
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
  return { fods, xlsx: join(folder, "book.xlsx"), csv: join(folder, "book.csv") };
}

if (process.argv[1] && import.meta.filename === process.argv[1]) {
  const [rows, folder] = process.argv.slice(2);
  console.log(JSON.stringify(writeBookFiles(Number(rows), folder)));
}
