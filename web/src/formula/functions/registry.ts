// The library: every family's functions, in one list the engine registers.
import type { LibraryFunction } from "./define";
import { MATH_FUNCTIONS } from "./math";

export function libraryFunctions(): readonly LibraryFunction[] {
  return [...MATH_FUNCTIONS];
}
