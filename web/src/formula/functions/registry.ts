// The library: every family's functions, in one list the engine registers.
import { CONDITIONAL_FUNCTIONS } from "./conditional";
import { DATE_FUNCTIONS } from "./date";
import type { LibraryFunction } from "./define";
import { FINANCIAL_FUNCTIONS } from "./financial";
import { LOGICAL_FUNCTIONS } from "./logical";
import { LOOKUP_FUNCTIONS } from "./lookup";
import { MATH_FUNCTIONS } from "./math";
import { STATS_FUNCTIONS } from "./stats";
import { TEXT_FUNCTIONS } from "./text";

export function libraryFunctions(): readonly LibraryFunction[] {
  return [...MATH_FUNCTIONS, ...STATS_FUNCTIONS, ...TEXT_FUNCTIONS, ...LOGICAL_FUNCTIONS, ...LOOKUP_FUNCTIONS, ...CONDITIONAL_FUNCTIONS, ...DATE_FUNCTIONS, ...FINANCIAL_FUNCTIONS];
}
