// The peer engine behind the same small interface as ours, for side-by-side measurements. It is a
// development dependency of the benchmarks only and never part of the program.
import { HyperFormula } from "hyperformula";
import { parseAddress } from "../src/formula";
import { shippedFormula } from "./shipped-engine";
import type { Cells } from "./workbooks";

const { Workbook } = await shippedFormula();

export interface BenchEngine {
  /** Loads the cells and computes every formula once. */
  build(cells: Cells): void;
  edit(address: string, text: string): void;
  read(address: string): unknown;
  readAll(): void;
}

export function ours(): BenchEngine {
  let wb = new Workbook();
  return {
    build(cells) {
      wb = new Workbook();
      wb.setSheets([{ id: "s1", name: "Feuille 1" }]);
      wb.loadCells("s1", cells);
      wb.evaluateSheet("s1");
    },
    edit: (address, text) => void wb.editCells("s1", [[address, text]]),
    read: (address) => wb.value("s1", address),
    readAll: () => void wb.evaluateSheet("s1"),
  };
}

function position(address: string): { sheet: number; row: number; col: number } {
  const p = parseAddress(address)!;
  return { sheet: 0, row: p.row, col: p.col };
}

export function peer(): BenchEngine {
  let hf: HyperFormula | null = null;
  return {
    build(cells) {
      hf?.destroy();
      const rows: (string | null)[][] = [];
      for (const [address, text] of cells) {
        const p = position(address);
        const row = (rows[p.row] ??= []);
        row[p.col] = text;
      }
      for (let r = 0; r < rows.length; r++) rows[r] ??= [];
      hf = HyperFormula.buildFromArray(rows, { licenseKey: "gpl-v3" });
    },
    edit: (address, text) => void hf!.setCellContents(position(address), text),
    read: (address) => hf!.getCellValue(position(address)),
    readAll: () => void hf!.getSheetValues(0),
  };
}
