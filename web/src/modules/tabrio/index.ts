// What other modules use of the workbooks: listing, reading and creating them, their cells and
// named ranges.
export { createSpreadsheet, getSpreadsheet, listCells, listNamedRanges, listSpreadsheets, setCellsBatch, type CellInput, type Sheet, type Spreadsheet } from "./api";
