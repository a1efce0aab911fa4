// The syntax tree of a formula. Named ranges are read in place while parsing, so a `named` node
// carries the tree of the range text and the sheet it belongs to.
import type { SheetId } from "./address";
import type { ErrorCode } from "./values";

export type BinaryOp = "=" | "<>" | "<" | ">" | "<=" | ">=" | "&" | "+" | "-" | "*" | "/" | "^";

export type Node =
  | NumberNode
  | { readonly type: "string"; readonly value: string }
  | { readonly type: "boolean"; readonly value: boolean }
  | { readonly type: "error"; readonly code: ErrorCode }
  | CellNode
  | RangeNode
  | { readonly type: "spill"; readonly sheet: string | null; readonly row: number; readonly col: number }
  | { readonly type: "unary"; readonly op: "+" | "-"; readonly operand: Node }
  | { readonly type: "percent"; readonly operand: Node }
  | { readonly type: "binary"; readonly op: BinaryOp; readonly left: Node; readonly right: Node }
  | { readonly type: "call"; readonly name: string; readonly args: readonly Node[] }
  | { readonly type: "named"; readonly name: string; readonly sheetId: SheetId | null; readonly expr: Node };

/**
 * `slot`, in the tree kept for the texts of one shape: the reference's row and column (a range's
 * two corners), or the number, are read at that place of the cells of the text evaluated, not
 * from the node.
 */
export interface NumberNode {
  readonly type: "number";
  readonly value: number;
  readonly slot?: number;
}

export interface CellNode {
  readonly type: "cell";
  readonly sheet: string | null;
  readonly row: number;
  readonly col: number;
  readonly slot?: number;
}

export interface RangeNode {
  readonly type: "range";
  readonly sheet: string | null;
  readonly r1: number;
  readonly c1: number;
  readonly r2: number;
  readonly c2: number;
  readonly slot?: number;
}

/** A parsed formula and whether reading it looked up a named range (such trees are never cached). */
export interface ParsedFormula {
  readonly root: Node;
  readonly usesNames: boolean;
}
