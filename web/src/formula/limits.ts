// The bounds of one formula and of one evaluation, with the sheet's own size.
export const MAX_ROWS = 1_048_576;
export const MAX_COLS = 16_384;
/** Row index one past the sheet: the end of a whole-column range. */
export const WHOLE_COLUMN_END = MAX_ROWS;
/** Column index one past the sheet: the end of a whole-row range. */
export const WHOLE_ROW_END = MAX_COLS;
export const MAX_FORMULA_LENGTH = 100_000;
export const MAX_NESTING = 512;
export const MAX_DEPTH = 1_024;
export const MAX_STEPS = 5_000_000;
export const MAX_ELEMENTS = 1_048_576;
export const MAX_WALK_STEPS = 5_000_000;
export const MAX_SPILL_PASSES = 4;
export const PARSE_CACHE_SIZE = 20_000;
export const SPILL_CACHE_SIZE = 400_000;
/**
 * Formulas one edit may take out of the memo before the memo is dropped instead. The readers'
 * index finds each dependant directly, so the walk costs what it takes out and a bound as large
 * as a big workbook only guards the walk's own lists.
 */
export const MAX_INVALIDATED = 1_048_576;
export const AUTOCOMPLETE_LIMIT = 12;
