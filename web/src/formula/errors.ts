// How a failure travels inside the engine: a thrown FormulaFault carrying the error value.
// "Passing" faults (depth and step budgets) are not a cell's result: they climb to the top-level
// call, which then evaluates bottom-up and tries once more.
import { type ErrorCode, type ErrorValue, errorValue } from "./values";

export class FormulaFault extends Error {
  readonly error: ErrorValue;
  readonly passing: boolean;
  constructor(error: ErrorValue, passing = false) {
    // No stack is taken: a fault is a cell's value, not a bug to trace, and taking one for each
    // of a big sheet's thousands of lookups that find nothing cost more than the lookups.
    const limit = Error.stackTraceLimit;
    Error.stackTraceLimit = 0;
    super(`${error.code} ${error.detail}`);
    Error.stackTraceLimit = limit;
    this.error = error;
    this.passing = passing;
  }
}

/** Raises an error value; the enclosing cell (or an error-catching function) receives it. */
export function fail(code: ErrorCode, detail: string): never {
  throw new FormulaFault(errorValue(code, detail));
}

/** Raises an existing error value unchanged. */
export function raise(error: ErrorValue): never {
  throw new FormulaFault(error);
}

export function failPassing(detail: string): never {
  throw new FormulaFault(errorValue("#VALUE!", detail), true);
}

export function isStackOverflow(e: unknown): boolean {
  return e instanceof RangeError && /call stack/i.test(e.message);
}

/** The value a top-level call answers for a failure. */
export function toErrorValue(e: unknown): ErrorValue {
  if (e instanceof FormulaFault) return e.error;
  if (isStackOverflow(e)) return errorValue("#VALUE!", "Evaluation depth limit exceeded (max 1024)");
  return errorValue("#VALUE!", "Unexpected error");
}

/** Depth and step failures, and a native stack overflow, which counts as running out of depth. */
export function isPassing(e: unknown): boolean {
  return (e instanceof FormulaFault && e.passing) || isStackOverflow(e);
}

/** The explanation of a call to a function the engine does not know. */
export const unknownFunctionDetail = (name: string, english: string | null): string =>
  english === null ? `Unknown function ${name}` : `Unknown function ${name} (its English name is ${english})`;

/** The explanation of a bracket left open, after the function it opens when there is one. */
export const unclosedDetail = (name: string | null): string => (name === null ? "Missing )" : `Missing ) in ${name}(...)`);

/** What an error's explanation names, for an interface that says it in its own words. */
export type ErrorReason = { readonly kind: "unknownFunction"; readonly name: string; readonly english: string | null } | { readonly kind: "unclosed"; readonly name: string | null } | { readonly kind: "other" };

export function errorReason(error: ErrorValue): ErrorReason {
  const unknown = /^Unknown function (\S+?)(?: \(its English name is (\S+)\))?$/.exec(error.detail);
  if (unknown) return { kind: "unknownFunction", name: unknown[1]!, english: unknown[2] ?? null };
  const unclosed = /^Missing \)(?: in (\S+)\(\.\.\.\))?$/.exec(error.detail);
  if (unclosed) return { kind: "unclosed", name: unclosed[1] ?? null };
  return { kind: "other" };
}
