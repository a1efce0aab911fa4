// Speed of the workbook import: a 100,000-row CSV (French notation, four columns) read into
// the import model and handed to the workbook commands in slices of 100,000 cells (the
// commands answer at once here, the arguments serialised as the transport would), beside
// the spreadsheet library's bare parse of the same file in the same run. Vitest prints
// both and the ratio.
// Run: npx vitest bench --run bench/tabrio-exchange.bench.ts (from web/)
import * as XLSX from "@e965/xlsx";
import { bench, describe } from "vitest";
import { readWorkbookFile } from "../src/modules/tabrio/exchange/readWorkbook";
import { type ImportApi, writeImportedWorkbook } from "../src/modules/tabrio/exchange/writeImport";

const ROWS = 100_000;
const lines = ["Date;Poste;Montant;Quantité"];
for (let i = 0; i < ROWS - 1; i++) lines.push(`${String((i % 28) + 1).padStart(2, "0")}/03/2026;Poste n° ${i};${(i * 1.25).toFixed(2).replace(".", ",")} €;${i % 97}`);
const bytes = new TextEncoder().encode(`\ufeff${lines.join("\r\n")}\r\n`);

const answer = <T>(value: T) => async (...args: unknown[]) => (JSON.stringify(args), value);
const api = {
  createSpreadsheet: answer({ id: "w" }),
  getSpreadsheet: answer({ sheets: [{ id: "s", name: "Feuille 1" }] }),
  renameSheet: answer(null),
  createSheet: answer({ id: "s2" }),
  setSheetDimensions: answer(null),
  setCellColumns: answer(0),
  applyStructuralChange: answer(null),
  setSheetSetting: answer(null),
  deleteSpreadsheet: answer(null),
  setActiveSheet: answer(null),
  setSpreadsheetSetting: answer(null),
  deleteSpreadsheetSetting: answer(null),
} as unknown as ImportApi;

describe("100,000-row CSV", () => {
  bench(
    "read and write through the import",
    async () => {
      const book = await readWorkbookFile(bytes, "Banc.csv", "fr");
      await writeImportedWorkbook(api, "Banc", book);
    },
    { iterations: 3, warmupIterations: 1, time: 0, throws: true },
  );
  bench(
    "spreadsheet library's bare parse (baseline)",
    () => {
      XLSX.read(bytes, { type: "array", FS: ";" });
    },
    { iterations: 3, warmupIterations: 1, time: 0, throws: true },
  );
});
