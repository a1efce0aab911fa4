// The shapes of function implementations and of what a call can ask of the engine.
import type { Node } from "../ast";
import type { SheetView } from "../context";
import type { Value } from "../values";

/** A reference argument resolved to its sheet and rectangle (a single cell has 1 row and 1 column). */
export interface ResolvedRef {
  readonly sheet: SheetView;
  readonly row: number;
  readonly col: number;
  readonly rows: number;
  readonly cols: number;
}

export interface CallContext {
  /** Evaluates an argument; an error raises. */
  evaluate(node: Node): Value;
  /** Evaluates an argument and answers an error as a value instead of raising it. */
  evaluateCatching(node: Node): Value;
  /** The reference an argument names, when it is a cell, range or spill reference. */
  reference(node: Node): ResolvedRef | null;
  /** The text of the cell at (row, col) of a sheet. */
  cellText(sheet: SheetView, row: number, col: number): string | null;
  /** The value of the cell at (row, col), through the memo. */
  cellValue(sheet: SheetView, row: number, col: number): Value;
  /** The sheet the formula is evaluated in. */
  sheet(): SheetView;
  /** The cell being evaluated, when there is one. */
  currentCell(): { readonly sheet: SheetView; readonly row: number; readonly col: number } | null;
  now(): number;
  random(): number;
}

export type EagerImpl = (args: Value[], cx: CallContext) => Value;
export type LazyImpl = (args: readonly Node[], cx: CallContext) => Value;

/** A function added at run time, or one of the library. */
export type FunctionDefinition =
  | { readonly name: string; readonly lazy?: false; readonly spilling?: boolean; readonly evaluate: EagerImpl }
  | { readonly name: string; readonly lazy: true; readonly spilling?: boolean; readonly evaluate: LazyImpl };

/** A registry entry: the implementation with the arity check the library wraps around it. */
export interface RegisteredFunction {
  readonly name: string;
  readonly definition: FunctionDefinition;
  readonly spilling: boolean;
  /** Core functions spell their own count messages and may return infinities. */
  readonly core: boolean;
  readonly minArgs: number;
  readonly maxArgs: number;
}
