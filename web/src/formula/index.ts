// Public interface of the formula engine for the spreadsheet page: the workbook model, the
// engine, values and their shown form, addresses, the catalogue.
export { type CellAddress, type SheetId, addressOf, cellAddress, columnLetters, parseAddress, sheetId } from "./address";
export type { Node } from "./ast";
export { type CatalogueEntry, type Category, type Param, type ParamType, catalogue } from "./catalogue";
export { type CellClass, classifyCell } from "./classify";
export { type EvaluationContext, Memo, type SheetExtent, type SheetView } from "./context";
export { type Rectangle, VOLATILE_FUNCTIONS } from "./dependencies";
export { type CellChange, FormulaEngine, type SpillInfo } from "./engine";
export type { CallContext, FunctionDefinition } from "./functions/types";
export type { NameResolver, NamedRangeTarget } from "./parser";
export { showNumber, showUncertain, showValue } from "./text-forms";
export {
  type ArrayValue,
  type ErrorCode,
  type ErrorValue,
  type Scalar,
  type UncertainValue,
  type Value,
  ERROR_CODES,
  isArray,
  isError,
  isUncertain,
} from "./values";
export { type ErrorReason, errorReason } from "./errors";
export { MAX_COLS, MAX_ROWS } from "./limits";
export { CellFill, fillInTurns } from "./cell-fill";
export { type NamedRangeInfo, type SheetInfo, Workbook, type WorkbookOptions, formulaEngine } from "./workbook";
