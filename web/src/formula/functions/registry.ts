// The library: every family's functions, in one list the engine registers.
import type { LibraryFunction } from "./define";
import { LOGICAL_FUNCTIONS } from "./logical";
import { MATH_FUNCTIONS } from "./math";
import { TEXT_FUNCTIONS } from "./text";

export function libraryFunctions(): readonly LibraryFunction[] {
  return [...MATH_FUNCTIONS, ...LOGICAL_FUNCTIONS, ...TEXT_FUNCTIONS];
}
