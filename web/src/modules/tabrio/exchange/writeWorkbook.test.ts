// @vitest-environment jsdom
// Exports: what the office suite prints of them, and XLSX read back by our own import.
import { describe, expect, it } from "vitest";
import { readWorkbookFile } from "./readWorkbook";
import { sheetWrites } from "./model";
import { convert, officeAvailable, pdfText } from "../../../test/office";
import { type ExportSheet, fileSheetNames, sheetCsv, workbookBytes } from "./writeWorkbook";

const SHEETS: ExportSheet[] = [
  {
    id: "s1",
    name: "Budget",
    cells: [
      { row: 0, col: 0, text: "Budget 2026" },
      { row: 1, col: 0, text: "Loyer" },
      { row: 1, col: 1, text: "850.5" },
      { row: 1, col: 2, text: "2026-03-15" },
      { row: 2, col: 0, text: "Eau; chaude" },
      { row: 2, col: 1, text: "12.25" },
      { row: 3, col: 0, text: "Total" },
      { row: 3, col: 1, text: "=SUM(B2:B3)*2" },
    ],
    metadata: [
      { row: 0, col: 0, font_weight: "bold", bg_color_hex: "#ffff00" },
      { row: 1, col: 1, number_format: "currency" },
      { row: 1, col: 2, number_format: "date" },
      { row: 3, col: 1, number_format: "currency" },
    ],
    settings: {
      merges: [{ r1: 0, c1: 0, r2: 0, c2: 2 }],
      frozen: { rows: 1, cols: 0 },
      borders: { "3,1": { top: { style: "medium" } } },
      number_styles: { "1,1": { currency: "EUR", decimals: 2 }, "3,1": { currency: "EUR", decimals: 2 }, "1,2": { date: "iso" } },
      comments: { "1,0": "Payé le 5" },
      layout: { colWidths: { 0: 200 }, rowHeights: {} },
      hidden_cols: { 4: true },
      hidden_rows: { 2: true },
    },
  },
  { id: "s2", name: "Notes", cells: [{ row: 0, col: 0, text: "=Budget!B4/2" }, { row: 0, col: 1, text: "TRUE" }], metadata: [], settings: {} },
];

describe("sheet exports", () => {
  it("writes CSV in the user's notation, formulas by their value", () => {
    expect(sheetCsv(SHEETS, 0, "fr")).toBe('\ufeffBudget 2026;;\r\nLoyer;850,5;2026-03-15\r\n"Eau; chaude";12,25;\r\nTotal;1725,5;\r\n');
    expect(sheetCsv(SHEETS, 1, "en")).toBe("\ufeff862.75,TRUE\r\n");
  });

  it("makes sheet names the file formats take", () => {
    expect(fileSheetNames(["a/b", "A/B", "", "x".repeat(40)])).toEqual(["a b", "A B (2)", "Feuille 3", "x".repeat(31)]);
  });

  it("reads its own CSV back unchanged", async () => {
    const csv = new TextEncoder().encode(sheetCsv(SHEETS, 0, "fr"));
    const back = await readWorkbookFile(csv, "Budget.csv", "fr");
    expect(sheetWrites(back.sheets[0]!).cells.map((c) => c.value)).toEqual(["Budget 2026", "Loyer", "850.5", "2026-03-15", "Eau; chaude", "12.25", "Total", "1725.5"]);
  });

  it("reads its own XLSX back unchanged in content", async () => {
    const back = await readWorkbookFile(await workbookBytes("xlsx", SHEETS), "Budget.xlsx", "fr");
    expect(back.sheets.map((s) => s.name)).toEqual(["Budget", "Notes"]);
    const [budget, notes] = back.sheets as [typeof back.sheets[0], typeof back.sheets[0]];
    expect(budget!.cells.map((c) => [c.row, c.col, c.value])).toEqual(SHEETS[0]!.cells.map((c) => [c.row, c.col, c.text]));
    expect(notes!.cells.map((c) => c.value)).toEqual(["=Budget!B4/2", "TRUE"]);
    const at = (r: number, c: number) => budget!.cells.find((x) => x.row === r && x.col === c)!;
    expect(at(1, 1)).toMatchObject({ format: "currency", numberStyle: { currency: "EUR", decimals: 2 } });
    expect(at(1, 2)).toMatchObject({ format: "date", numberStyle: { date: "iso" } });
    expect(at(0, 0)).toMatchObject({ bold: true, background: "#ffff00" });
    expect(budget!.settings.borders).toEqual({ "3,1": { top: { style: "medium" } } });
    expect(budget!.settings).toMatchObject({
      merges: [{ r1: 0, c1: 0, r2: 0, c2: 2 }],
      frozen: { rows: 1, cols: 0 },
      comments: { "1,0": "Payé le 5" },
      layout: { colWidths: { 0: 200 } },
      hidden_cols: { 4: true },
      hidden_rows: { 2: true },
    });
  });

  it("writes OpenFormula references in ODS", async () => {
    const { odfFormula } = await import("./odsWriter");
    expect(odfFormula("SUM(B2:B3)*2")).toBe("SUM([.B2:.B3])*2");
    expect(odfFormula("Budget!B4/2+'Mes notes'!$A$1&\"A1\"")).toBe("[$'Budget'.B4]/2+[$'Mes notes'.$A$1]&\"A1\"");
    expect(odfFormula("LOG10(A1)")).toBe("LOG10([.A1])");
  });

  it("writes cell styles and borders into ODS", async () => {
    const JSZip = (await import("jszip")).default;
    const content = await (await JSZip.loadAsync(await workbookBytes("ods", SHEETS))).file("content.xml")!.async("string");
    expect(content).toMatch(/<style:style style:name="ce\d+" style:family="table-cell"><style:table-cell-properties fo:background-color="#ffff00"\/><style:text-properties fo:font-weight="bold"\/>/);
    expect(content).toContain('fo:border-top="1.76pt solid #000000"');
    expect(content).toContain('table:formula="of:=[$\'Budget\'.B4]/2"');
  });

  describe.runIf(officeAvailable)("printed by the office suite", () => {
    it.each(["xlsx", "ods"] as const)("%s shows the texts and computed values", async (format) => {
      const pdf = convert(`export.${format}`, await workbookBytes(format, SHEETS), ["pdf"]).pdf!;
      const text = pdfText(pdf).replace(/\s+/g, " ");
      for (const expected of ["Budget 2026", "Loyer", "Total", "2026-03-15"]) expect(text).toContain(expected);
      // The hidden row is not printed.
      expect(text).not.toContain("Eau; chaude");
      // The second sheet's formula reads the first sheet's total.
      expect(text).toMatch(/862\.75( €)? TRUE/);
      expect(text).toMatch(/1,?725\.50 €/);
      expect(text).toMatch(/850\.50 €/);
    });
  });
});
