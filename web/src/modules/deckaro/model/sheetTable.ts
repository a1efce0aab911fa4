// Reading a spreadsheet sheet for a linked chart: every sheet's cells and the workbook's
// names loaded, the sheet evaluated, and its used range cut into column names and rows.
import { addressOf, columnLetters, parseAddress } from "../../../formula/address";
import { isArray, isError, isUncertain, type Value } from "../../../formula/values";
import { Workbook } from "../../../formula/workbook";
import { getSpreadsheet, listCells, listNamedRanges } from "../../tabrio";
import type { SheetTable } from "./chartLink";

type Plain = number | string | boolean | null;

function plain(v: Value | undefined): Plain {
  if (v === undefined || v === null || isError(v) || isArray(v)) return null;
  if (isUncertain(v)) return v.value;
  if (typeof v === "string") return v === "" ? null : v;
  return v;
}

/** The used range of evaluated values: first row as names (blank names become the column letters). */
export function tableOfValues(values: ReadonlyMap<string, Value>): SheetTable {
  const filled = [...values.entries()].flatMap(([address, v]) => {
    const p = parseAddress(address);
    return p && plain(v) !== null ? [p] : [];
  });
  if (filled.length === 0) return { columns: [], rows: [] };
  const top = Math.min(...filled.map((p) => p.row)), bottom = Math.max(...filled.map((p) => p.row));
  const left = Math.min(...filled.map((p) => p.col)), right = Math.max(...filled.map((p) => p.col));
  const at = (r: number, c: number) => plain(values.get(addressOf(r, c)));
  const cols = Array.from({ length: right - left + 1 }, (_, i) => left + i);
  const columns = cols.map((c) => {
    const v = at(top, c);
    const text = v === null ? "" : String(v).trim();
    return text || columnLetters(c);
  });
  const rows: Plain[][] = [];
  for (let r = top + 1; r <= bottom; r++) {
    const row = cols.map((c) => at(r, c));
    if (row.every((v) => v === null)) break;
    rows.push(row);
  }
  return { columns, rows };
}

export async function loadSheetTable(spreadsheetId: string, sheetId: string): Promise<SheetTable> {
  const book = await getSpreadsheet(spreadsheetId);
  if (!book || !book.sheets.some((s) => s.id === sheetId)) return { columns: [], rows: [] };
  const [cells, names] = await Promise.all([Promise.all(book.sheets.map((s) => listCells(s.id))), listNamedRanges(spreadsheetId).catch(() => [])]);
  const workbook = new Workbook();
  workbook.setSheets(book.sheets.map((s) => ({ id: s.id, name: s.name })));
  workbook.setNamedRanges(names);
  book.sheets.forEach((s, i) => workbook.loadCells(s.id, cells[i].filter((c) => c.value !== null && c.value !== "").map((c) => [addressOf(c.row, c.col), c.value!] as const)));
  return tableOfValues(workbook.evaluateSheet(sheetId));
}
