// @vitest-environment jsdom
// Exports: what the office suite prints of them, and XLSX read back by our own import.
import JSZip from "jszip";
import { describe, expect, it } from "vitest";
import { readWorkbookFile } from "./readWorkbook";
import { unpackCells } from "./model";
import { writtenValues } from "./testing/writes";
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

  it.each([
    ["xlsx", {}],
    ["ods", { filters: 1 }],
    ["csv", { sheets: 1, charts: 1, comments: 1 }],
  ] as const)("names before writing what %s cannot carry", async (format, expected) => {
    const { notCarried } = await import("./exportWorkbook");
    const withChart = [{ ...SHEETS[0]!, settings: { ...SHEETS[0]!.settings, charts: [{ id: "c" }], filter: { range: { r1: 0, c1: 0, r2: 3, c2: 2 }, columns: {} } } }, SHEETS[1]!];
    expect(notCarried(format, withChart, 0)).toEqual(expected);
  });

  it.each(["bar", "line", "pie", "donut", "area", "scatter"] as const)("writes a %s chart that its own import reads back", async (type) => {
    const config = { type, source: { sheetId: "d", range: "A1:C3", hasHeaderRow: true }, xAxisColumn: "A", series: [{ column: "B", label: "Ventes" }, { column: "C", label: "Coûts" }], showLegend: true, showGrid: false, colorScheme: "default", title: "Mois" };
    const data: ExportSheet = {
      id: "d",
      name: "Données",
      cells: [["Mois", "Ventes", "Coûts"], ["Jan", "3", "1"], ["Fév", "5", "2"]].flatMap((row, r) => row.map((text, c) => ({ row: r, col: c, text }))),
      metadata: [],
      settings: { charts: [{ id: "c1", config, anchor: { row: 4, col: 1, dx: 0, dy: 0 }, width: 480, height: 300 }] },
    };
    const back = await readWorkbookFile(await workbookBytes("xlsx", [data]), "c.xlsx", "fr");
    const [chart] = back.sheets[0]!.settings.charts as { sourceSheet: string; config: Record<string, unknown>; anchor: unknown; width: number }[];
    expect(chart).toMatchObject({ sourceSheet: "Données", anchor: { row: 4, col: 1 }, width: 480 });
    expect(chart!.config).toMatchObject({ type, source: { range: "A1:C3", hasHeaderRow: true }, xAxisColumn: "A", title: "Mois", showLegend: true, series: [{ column: "B", label: "Ventes" }, { column: "C", label: "Coûts" }] });
  });

  it("reads back its own ODS of more content than the office files' bounds, styles and all", async () => {
    // 2,100 texts near the longest a cell takes: a content part of about 67 MB.
    const long = (i: number) => `${i}:${"x".repeat(31_990)}`;
    const cells = Array.from({ length: 2_100 }, (_, i) => ({ row: Math.floor(i / 3), col: i % 3, text: long(i) }));
    const sheet: ExportSheet = { id: "g", name: "Grand", cells, metadata: [{ row: 699, col: 2, font_weight: "bold" }], settings: { hidden_rows: { 5: true } } };
    const bytes = await workbookBytes("ods", [sheet]);
    const content = await (await JSZip.loadAsync(bytes)).file("content.xml")!.async("uint8array");
    expect(content.length).toBeGreaterThan(64 * 1024 * 1024);
    const back = await readWorkbookFile(bytes, "grand.ods", "fr");
    const read = unpackCells(back.sheets[0]!);
    expect(read).toHaveLength(2_100);
    const last = read.find((c) => c.row === 699 && c.col === 2);
    expect([last?.value === long(2_099), last?.bold]).toEqual([true, true]);
    expect(read.find((c) => c.row === 0 && c.col === 1)?.value).toBe(long(1));
    expect(back.sheets[0]!.settings.hidden_rows).toEqual({ 5: true });
  }, 60_000);

  it("writes the empty cells and rows of a plain sheet in runs, so that a far cell costs no grid of empties", async () => {
    const cells = [
      { row: 0, col: 0, text: "1" },
      { row: 0, col: 3, text: "=A1*2" },
      { row: 2, col: 1, text: "x" },
      { row: 200_000, col: 100, text: "=D1+1" },
    ];
    const bytes = await workbookBytes("ods", [{ id: "s", name: "Loin", cells, metadata: [], settings: { hidden_rows: { 7: true } } }]);
    const content = await (await JSZip.loadAsync(bytes)).file("content.xml")!.async("string");
    expect(content.length).toBeLessThan(100_000);
    const back = await readWorkbookFile(bytes, "loin.ods", "fr");
    const read = unpackCells(back.sheets[0]!).map((c) => [c.row, c.col, c.value]);
    expect(read).toEqual([
      [0, 0, "1"],
      [0, 3, "=A1*2"],
      [2, 1, "x"],
      [200_000, 100, "=D1+1"],
    ]);
    expect(back.sheets[0]!.settings.hidden_rows).toEqual({ 7: true });
  });

  it("reads a sheet's cells from the store a few rows at a time, those past its known rows included", async () => {
    const { exportSheets } = await import("./exportWorkbook");
    const { memoryStore } = await import("./testing/memoryStore");
    const store = memoryStore();
    await store.api.createSpreadsheet({ name: "Classeur" });
    const [sheet] = store.sheets();
    const rows = [0, 1_999, 2_000, 4_999, 5_000, 7_000];
    await store.api.setCellColumns(sheet!.id, { rows: [...rows, 10], cols: [...rows.map(() => 3), 0], values: [...rows.map((row) => `r${row}`), ""] });
    const asked: unknown[] = [];
    const api = { ...store.api, listCells: ((id: string, range: unknown, texts: true) => (asked.push(range), store.api.listCells(id, range as null, texts))) as typeof store.api.listCells };
    const [out] = await exportSheets(api, [{ ...sheet!, row_count: 5_000 }]);
    expect(out!.cells).toEqual(rows.map((row) => ({ row, col: 3, text: `r${row}` })));
    expect(asked.map((r) => (r as { row_from: number }).row_from)).toEqual([0, 2_000, 4_000, 6_000]);
  });

  it("writes cells given in any order by row then column, the later of two at one place", async () => {
    const ordered: ExportSheet["cells"][number][] = [];
    for (let r = 0; r < 30; r++) for (let c = 0; c < (r === 7 ? 40 : 3); c++) ordered.push({ row: r, col: c, text: c ? `=A${r + 1}+${c}` : `t${r}` });
    // By column, as the page's engine keeps them, a long row backwards, and a cell given twice.
    const byColumn = [...ordered].sort((a, b) => a.col - b.col || a.row - b.row);
    const given = [...byColumn.filter((c) => c.row !== 7), ...ordered.filter((c) => c.row === 7).reverse(), { row: 3, col: 1, text: "avant" }];
    given.push({ row: 3, col: 1, text: "après" });
    const kept = ordered.map((c) => (c.row === 3 && c.col === 1 ? { ...c, text: "après" } : c));
    const sheetOf = async (cells: ExportSheet["cells"]) => (await JSZip.loadAsync(await workbookBytes("xlsx", [{ id: "s1", name: "A", cells, metadata: [], settings: {} }]))).file("xl/worksheets/sheet1.xml")!.async("string");
    const written = await sheetOf(given);
    expect(written).toBe(await sheetOf(kept));
    expect(written).toContain("après");
    expect(written).not.toContain("avant");
  });

  it("makes sheet names the file formats take", () => {
    expect(fileSheetNames(["a/b", "A/B", "", "x".repeat(40)])).toEqual(["a b", "A B (2)", "Feuille 3", "x".repeat(31)]);
  });

  it("reads its own CSV back unchanged", async () => {
    const csv = new TextEncoder().encode(sheetCsv(SHEETS, 0, "fr"));
    const back = await readWorkbookFile(csv, "Budget.csv", "fr");
    expect(writtenValues(back.sheets[0]!)).toEqual(["Budget 2026", "Loyer", "850.5", "20527", "Eau; chaude", "12.25", "Total", "1725.5"]);
  });

  it("reads its own XLSX back unchanged in content", async () => {
    const back = await readWorkbookFile(await workbookBytes("xlsx", SHEETS), "Budget.xlsx", "fr");
    expect(back.sheets.map((s) => s.name)).toEqual(["Budget", "Notes"]);
    const [budget, notes] = back.sheets as [typeof back.sheets[0], typeof back.sheets[0]];
    expect(unpackCells(budget!).map((c) => [c.row, c.col, c.value])).toEqual(SHEETS[0]!.cells.map((c) => [c.row, c.col, c.text === "2026-03-15" ? "20527" : c.text]));
    expect(unpackCells(notes!).map((c) => c.value)).toEqual(["=Budget!B4/2", "TRUE"]);
    const at = (r: number, c: number) => unpackCells(budget!).find((x) => x.row === r && x.col === c)!;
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
    const { odfFormula } = await import("./formulas");
    expect(odfFormula("SUM(B2:B3)*2")).toBe("SUM([.B2:.B3])*2");
    expect(odfFormula("Budget!B4/2+'Mes notes'!$A$1&\"A1\"")).toBe("[$'Budget'.B4]/2+[$'Mes notes'.$A$1]&\"A1\"");
    expect(odfFormula("LOG10(A1)")).toBe("LOG10([.A1])");
  });

  it.each([
    ["ROUND(A1;2)", "ROUND(A1,2)", "ROUND([.A1];2)"],
    ["IF(A1>0,\"a;b\",\"c,d\")", "IF(A1>0,\"a;b\",\"c,d\")", "IF([.A1]>0;\"a;b\";\"c,d\")"],
    ["SUM('x;y'!A1:B2,1)", "SUM('x;y'!A1:B2,1)", "SUM([$'x;y'.A1:.B2];1)"],
    ["ROUND(STDEV.S(A1:A3),2)", "ROUND(_xlfn.STDEV.S(A1:A3),2)", "ROUND(COM.MICROSOFT.STDEV.S([.A1:.A3]);2)"],
    ["CONCAT(A1,TEXTJOIN(\"-\",TRUE,B1:B2))", "_xlfn.CONCAT(A1,_xlfn.TEXTJOIN(\"-\",TRUE,B1:B2))", "COM.MICROSOFT.CONCAT([.A1];COM.MICROSOFT.TEXTJOIN(\"-\";TRUE;[.B1:.B2]))"],
  ])("writes %s in each format's own grammar", async (body, ooxml, odf) => {
    const { ooxmlFormula, odfFormula, engineFormula } = await import("./formulas");
    expect(ooxmlFormula(body)).toBe(ooxml);
    expect(odfFormula(body)).toBe(odf);
    // And each reads back to what the engine computes the same.
    expect(engineFormula(odf, "odf").replace(/;/g, ",")).toBe(engineFormula(ooxml, "ooxml").replace(/;/g, ","));
  });

  it("writes formulas of one shape each with its own numbers", async () => {
    const { ooxmlFormula, odfFormula } = await import("./formulas");
    // Each pair shares its shape once its digits are set aside; the second comes after the first.
    const cases: [string, string, string][] = [
      ["SUM(C$2:C2)", "SUM(C$2:C2)", "SUM([.C$2:.C2])"],
      ["SUM(C$2:C10517)", "SUM(C$2:C10517)", "SUM([.C$2:.C10517])"],
      ["ROUND(E12*Q3!$T$1,2)+1.5E3", "ROUND(E12*Q3!$T$1,2)+1.5E3", "ROUND([.E12]*[$'Q3'.$T$1];2)+1.5E3"],
      ["ROUND(E7*Q1!$T$9,0)+0.25E11", "ROUND(E7*Q1!$T$9,0)+0.25E11", "ROUND([.E7]*[$'Q1'.$T$9];0)+0.25E11"],
      ["T.DIST.2T(A1,2)", "_xlfn.T.DIST.2T(A1,2)", "COM.MICROSOFT.T.DIST.2T([.A1];2)"],
      ["T.DIST.3T(A1,2)", "T.DIST.3T(A1,2)", "T.DIST.3T([.A1];2)"],
    ];
    for (const [body, ooxml, odf] of cases) {
      expect(ooxmlFormula(body)).toBe(ooxml);
      expect(odfFormula(body)).toBe(odf);
    }
  });

  it("writes marked texts as string cells, dates as dates, and protects computing texts in CSV", async () => {
    const sheet: ExportSheet = {
      id: "t",
      name: "Textes",
      cells: [
        { row: 0, col: 0, text: "'0042" },
        { row: 0, col: 1, text: "'=danger" },
        { row: 0, col: 2, text: "20527" },
        { row: 0, col: 3, text: '=CONCAT("=HYPERLINK(",A1,")")' },
        { row: 0, col: 4, text: "-5" },
        { row: 0, col: 5, text: "'@SUM(1)" },
        { row: 0, col: 6, text: "'＝1" },
      ],
      metadata: [{ row: 0, col: 2, number_format: "date" }],
      settings: {},
    };
    expect(sheetCsv([sheet], 0, "en")).toBe("\ufeff0042,'=danger,2026-03-15,'=HYPERLINK(0042),-5,'@SUM(1),'＝1\r\n");
    const back = await readWorkbookFile(new TextEncoder().encode(sheetCsv([sheet], 0, "en")), "t.csv", "en");
    expect(unpackCells(back.sheets[0]!).map((c) => c.value)).toEqual(["'0042", "'=danger", "20527", "'=HYPERLINK(0042)", "-5", "'@SUM(1)", "'＝1"]);
    const x = await import("@e965/xlsx");
    const ws = x.read(await workbookBytes("xlsx", [sheet]), { type: "array" }).Sheets.Textes!;
    expect([ws.A1, ws.B1, ws.C1].map((c) => [c?.t, c?.v])).toEqual([["s", "0042"], ["s", "=danger"], ["n", 46096]]);
    const again = await readWorkbookFile(await workbookBytes("xlsx", [sheet]), "t.xlsx", "en");
    expect(unpackCells(again.sheets[0]!).slice(0, 3).map((c) => c.value)).toEqual(["'0042", "'=danger", "20527"]);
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
      // The printed comment may run into the total's cell.
      expect(text).toMatch(/1,?725\.50/);
      expect(text).toMatch(/850\.50 €/);
    });
  });
});
