// @vitest-environment jsdom
// Files that come back as they left: the office suite makes each format the import reads from
// one workbook the test writes, each goes through the page's import, is exported as XLSX, ODS
// and CSV, and the office suite reads every export back; what it shows must be what it showed
// of the original, as far as each format can hold it. Every XML part we write must be well formed.
import JSZip from "jszip";
import { beforeAll, describe, expect, it } from "vitest";
import { convertMany, officeAvailable } from "../../../test/office";
import { exportSheets } from "./exportWorkbook";
import type { ImportedWorkbook } from "./model";
import { readWorkbookFile } from "./readWorkbook";
import { type ShownSheet, readShown } from "./testing/fods";
import { memoryStore } from "./testing/memoryStore";
import { SOURCE_FODS } from "./testing/officeSource";
import { badXmlParts } from "./testing/xmlLint";
import { writeImportedWorkbook } from "./writeImport";
import { type ExportSheet, sheetCsv, workbookBytes } from "./writeWorkbook";

const INPUTS = ["xlsx", "xls", "ods", "fods", "csv", "tsv"] as const;
type Input = (typeof INPUTS)[number];
const TSV_FILTER = "csv:Text - txt - csv (StarCalc):9,34,76,1";
/** Our French CSV: semicolons, decimal commas, UTF-8, read with the French conventions. */
const CSV_IN = "Text - txt - csv (StarCalc):59,34,76,1,,1036";

const decode = (b: Uint8Array) => new TextDecoder().decode(b);

/** The file through the page's import into a store, and back out of it as the export reads it. */
async function throughThePage(bytes: Uint8Array, name: string): Promise<{ book: ImportedWorkbook; sheets: ExportSheet[] }> {
  const book = await readWorkbookFile(bytes, name, "fr");
  const store = memoryStore();
  await writeImportedWorkbook(store.api, "Classeur", book);
  return { book, sheets: await exportSheets(store.api, store.sheets()) };
}

/** The comments of an XLSX package's first sheet by cell. */
async function xlsxComments(pkg: Uint8Array): Promise<Record<string, string>> {
  const zip = await JSZip.loadAsync(pkg);
  const part = Object.keys(zip.files).find((n) => /^xl\/comments\d*\.xml$/.test(n));
  const xml = part ? await zip.file(part)!.async("string") : "";
  const out: Record<string, string> = {};
  for (const m of xml.matchAll(/<comment ref="([A-Z]+\d+)"[^>]*>([\s\S]*?)<\/comment>/g)) out[m[1]!] = [...m[2]!.matchAll(/<t[^>]*>([^<]*)<\/t>/g)].map((t) => t[1]).join("");
  return out;
}

describe.runIf(officeAvailable)("workbooks judged by the office suite", () => {
  let original: ShownSheet[];
  const imported = new Map<Input, { book: ImportedWorkbook; sheets: ExportSheet[] }>();
  const exported = new Map<string, Uint8Array>();
  const shown = new Map<string, ShownSheet[]>();
  const odsComments = new Map<string, Record<string, string>>();

  beforeAll(async () => {
    const made: Record<Input, Uint8Array> = {
      fods: new TextEncoder().encode(SOURCE_FODS),
      ...(Object.fromEntries(["xlsx", "xls", "ods"].map((f) => [f, convertMany({ "source.fods": SOURCE_FODS }, f)["source.fods"]!])) as Record<"xlsx" | "xls" | "ods", Uint8Array>),
      csv: convertMany({ "source.fods": SOURCE_FODS }, "csv:Text - txt - csv (StarCalc):59,34,76,1")["source.fods"]!,
      tsv: convertMany({ "source.fods": SOURCE_FODS }, TSV_FILTER)["source.fods"]!,
    };
    original = readShown(decode(convertMany({ "source.fods": SOURCE_FODS }, "fods")["source.fods"]!));
    for (const f of INPUTS) imported.set(f, await throughThePage(made[f], `source.${f}`));
    const packages: Record<string, Uint8Array> = {};
    const csvs: Record<string, string> = {};
    for (const [f, { sheets }] of imported) {
      packages[`${f}-out.xlsx`] = await workbookBytes("xlsx", sheets);
      packages[`${f}-outods.ods`] = await workbookBytes("ods", sheets);
      csvs[`${f}-outcsv.csv`] = sheetCsv(sheets, 0, "fr");
    }
    for (const [n, b] of Object.entries(packages)) exported.set(n, b);
    for (const [n, b] of Object.entries(convertMany(packages, "fods"))) shown.set(n, readShown(decode(b)));
    const odsPackages = Object.fromEntries(Object.entries(packages).filter(([n]) => n.endsWith(".ods")));
    for (const [n, b] of Object.entries(convertMany(odsPackages, "xlsx"))) odsComments.set(n, await xlsxComments(b));
    for (const [n, b] of Object.entries(convertMany(csvs, "fods", CSV_IN))) shown.set(n, readShown(decode(b)));
  }, 240_000);

  /** What the office suite shows of one sheet, as far as a file of `input` carries it into the workbook. */
  function projection(sheet: ShownSheet, input: Input | "original", fromCsv: boolean) {
    const text = input === "csv" || input === "tsv";
    const looks = !text && input !== "xls";
    const cells: Record<string, unknown> = {};
    for (const [at, c] of sheet.cells) {
      if (at === "A6") continue;
      const number = ["float", "currency", "percentage"].includes(c.type);
      cells[at] = {
        // A delimited file holds no types: what reads as a number or a date is one.
        type: fromCsv ? (number ? "number" : c.type === "string" && /^\d+$/.test(c.value) ? "number" : c.type) : text && c.type === "currency" ? "currency" : c.type,
        value: number || (fromCsv && /^\d+$/.test(c.value)) ? Number(Number(c.value).toPrecision(12)) : c.value.replace(/^'(?=[=+\-@])/, fromCsv ? "'" : ""),
        ...(fromCsv ? {} : { text: c.text }),
        ...(text || fromCsv ? {} : { formula: c.formula }),
        ...(looks && !fromCsv ? { bold: c.bold, color: c.color, background: c.background, align: c.align, borders: c.borders } : {}),
        ...(!looks && !text && !fromCsv ? { background: c.background } : {}),
      };
    }
    if (text || fromCsv) return { cells };
    return { name: sheet.name, cells, hiddenRows: sheet.hiddenRows, merges: sheet.merges };
  }

  it.each(INPUTS.flatMap((input) => (["xlsx", "ods", "csv"] as const).map((out) => [input, out] as const)))("%s imported, exported as %s, reads as it did", (input, out) => {
    const key = out === "xlsx" ? `${input}-out.xlsx` : out === "ods" ? `${input}-outods.ods` : `${input}-outcsv.csv`;
    const back = shown.get(key)!;
    const sheets = input === "csv" || input === "tsv" || out === "csv" ? 1 : original.length;
    const fromCsv = out === "csv";
    const want = original.slice(0, sheets).map((s) => projection(s, input, fromCsv));
    // The office suite shows "=danger" of a CSV as the text it is, with the mark that keeps it inert.
    if (fromCsv) (want[0]!.cells.E3 as { value: string }).value = "'=danger";
    expect(back.slice(0, sheets).map((s) => projection(s, input, fromCsv))).toEqual(want);
    // XLS gives no default font to read its widths by.
    if (fromCsv || input === "csv" || input === "tsv" || input === "xls") return;
    // The sized columns within a few pixels: each format counts widths in its own unit.
    back[0]!.widths.slice(0, 6).forEach((w, c) => expect(Math.abs(w - original[0]!.widths[c]!), `${key} column ${c}: ${w}`).toBeLessThanOrEqual(8));
  });

  it.each(INPUTS.filter((f) => f !== "csv" && f !== "tsv"))("%s imported keeps its comment in both exports", (input) => {
    // The office suite writes no comments of OpenDocument files into flat files without a window: those of ODS exports are read from its XLSX of them.
    expect(shown.get(`${input}-out.xlsx`)![0]!.comments).toEqual(new Map([["A4", "Somme des postes"]]));
    expect(odsComments.get(`${input}-outods.ods`)).toEqual({ A4: "Somme des postes" });
  });

  it.each(["xlsx", "ods"] as const)("the conditional format, the validation list and the chart of the XLSX import reach the %s export", (out) => {
    const [budget] = shown.get(out === "xlsx" ? "xlsx-out.xlsx" : "xlsx-outods.ods")!;
    expect(budget!.condFormats).toBe(original[0]!.condFormats);
    expect(budget!.charts).toBe(original[0]!.charts);
    expect(budget!.cells.get("F2")!.validation).toBe(true);
    expect([...budget!.cells].filter(([, c]) => c.validation).map(([at]) => at)).toEqual(["F2"]);
  });

  it.each(INPUTS)("the %s import says what it left out", (input) => {
    const { book } = imported.get(input)!;
    if (input === "xlsx") expect(book.dropped).toEqual({});
    if (input === "ods" || input === "fods") expect(book.dropped).toMatchObject({ charts: 1, conditionalFormats: 1 });
    expect(book.externalFormulas).toEqual([]);
  });

  it("writes only well-formed XML parts", async () => {
    for (const [name, pkg] of exported) expect(await badXmlParts(pkg), name).toEqual([]);
  });

  it("opens an ODS export whose far cell is reached through runs of empty cells and rows, every cell in its place", async () => {
    const cells = [
      { row: 0, col: 0, text: "1" },
      { row: 0, col: 3, text: "=A1*2" },
      { row: 2, col: 1, text: "x" },
      { row: 200_000, col: 100, text: "=D1+1" },
    ];
    const bytes = await workbookBytes("ods", [{ id: "s", name: "Loin", cells, metadata: [], settings: { hidden_rows: { 7: true } } }]);
    const [sheet] = readShown(decode(convertMany({ "loin.ods": bytes }, "fods", undefined, { recalculate: true })["loin.ods"]!));
    expect(["A1", "D1", "B3", "CW200001"].map((at) => sheet!.cells.get(at)?.text)).toEqual(["1", "2", "x", "3"]);
    expect(sheet!.hiddenRows).toEqual([7]);
  }, 60_000);
});
