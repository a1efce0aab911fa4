// The benchmark's big book: 50,000 rows (or fewer) of 20 columns, 35 % formulas (products, a
// running total, IF, ROUND of a cell that 10,000 formulas read, an exact VLOOKUP every 10th
// row, row sums), as our texts and as a flat ODS for LibreOffice. Shared by the benchmarks
// that make it: the engine beside LibreOffice, and the edit on the page.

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
