// Recursive-descent parser for formulas, with the nesting limits. Precedence from lowest:
// comparison, "&", "+ -", "* /", "^" (left-associative), prefix signs, postfix "%", primary.
import type { SheetId } from "./address";
import type { BinaryOp, Node, ParsedFormula } from "./ast";
import { fail, unclosedDetail } from "./errors";
import { type Token, tokenize } from "./lexer";
import { MAX_FORMULA_LENGTH, MAX_NESTING } from "./limits";

/** What a name stands for: its range text and, for a sheet-scoped range, the sheet it belongs to. */
export interface NamedRangeTarget {
  readonly rangeRef: string;
  readonly sheetId: SheetId | null;
}

export type NameResolver = (name: string) => NamedRangeTarget | null;

interface State {
  readonly resolve: NameResolver | null;
  usesNames: boolean;
}

/** Parses a formula body (no leading "="); throws a FormulaFault on a reading failure. */
export function parseFormula(body: string, resolve: NameResolver | null): ParsedFormula {
  if (body.length > MAX_FORMULA_LENGTH) fail("#VALUE!", `Formula too long: ${body.length} chars (max ${MAX_FORMULA_LENGTH})`);
  const state: State = { resolve, usesNames: false };
  const root = parseTokens(tokenize(body), state, 0);
  return { root, usesNames: state.usesNames };
}

function parseTokens(tokens: readonly Token[], state: State, nameDepth: number): Node {
  if (tokens.length === 0) fail("#VALUE!", "Empty formula");
  const p = new Parser(tokens, state, nameDepth);
  const root = p.expression();
  if (p.pos < tokens.length) fail("#VALUE!", "Trailing tokens");
  return root;
}

const COMPARISON = new Set(["=", "<>", "<", ">", "<=", ">="]);

class Parser {
  pos = 0;
  private depth = 0;
  private readonly tokens: readonly Token[];
  private readonly state: State;
  private readonly nameDepth: number;

  constructor(tokens: readonly Token[], state: State, nameDepth: number) {
    this.tokens = tokens;
    this.state = state;
    this.nameDepth = nameDepth;
  }

  private peek(): Token | undefined {
    return this.tokens[this.pos];
  }

  private isOp(ops: ReadonlySet<string> | string): string | null {
    const t = this.tokens[this.pos];
    if (!t || t.t !== "op") return null;
    if (typeof ops === "string" ? t.op === ops : ops.has(t.op)) return t.op;
    return null;
  }

  private isPunct(p: string): boolean {
    const t = this.tokens[this.pos];
    return t !== undefined && t.t === "punct" && t.p === p;
  }

  expression(): Node {
    if (++this.depth > MAX_NESTING) fail("#VALUE!", "Expression nesting too deep (max 512)");
    const node = this.binaryLevel(0);
    this.depth--;
    return node;
  }

  private static readonly LEVELS: readonly ReadonlySet<string>[] = [
    COMPARISON,
    new Set(["&"]),
    new Set(["+", "-"]),
    new Set(["*", "/"]),
    new Set(["^"]),
  ];

  private binaryLevel(level: number): Node {
    if (level === Parser.LEVELS.length) return this.unary();
    let left = this.binaryLevel(level + 1);
    for (;;) {
      const op = this.isOp(Parser.LEVELS[level]!);
      if (!op) return left;
      this.pos++;
      const right = this.binaryLevel(level + 1);
      left = { type: "binary", op: op as BinaryOp, left, right };
    }
  }

  private unary(): Node {
    const signs: ("+" | "-")[] = [];
    for (;;) {
      const op = this.isOp("+") ?? this.isOp("-");
      if (!op) break;
      if (signs.length >= MAX_NESTING) fail("#VALUE!", "Unary nesting too deep (max 512)");
      signs.push(op as "+" | "-");
      this.pos++;
    }
    let node = this.postfix();
    for (let i = signs.length - 1; i >= 0; i--) node = { type: "unary", op: signs[i]!, operand: node };
    return node;
  }

  private postfix(): Node {
    let node = this.primary();
    while (this.isPunct("%")) {
      this.pos++;
      node = { type: "percent", operand: node };
    }
    return node;
  }

  private primary(): Node {
    const t = this.peek();
    if (!t) fail("#VALUE!", "Unexpected end of formula");
    this.pos++;
    switch (t.t) {
      case "number":
        return { type: "number", value: t.value };
      case "string":
        return { type: "string", value: t.value };
      case "error":
        return { type: "error", code: t.code };
      case "ref":
        return this.reference(t);
      case "ident":
        return this.identifier(t);
      case "punct":
        if (t.p === "(") {
          const inner = this.expression();
          if (!this.isPunct(")")) fail("#VALUE!", unclosedDetail(null));
          this.pos++;
          return inner;
        }
        return fail("#VALUE!", "Unexpected token");
      case "op":
        return fail("#VALUE!", "Unexpected token");
    }
  }

  private reference(t: Extract<Token, { t: "ref" }>): Node {
    const ref = t.ref;
    if (t.spill && ref.kind === "cell") return { type: "spill", sheet: t.sheet, row: ref.row, col: ref.col };
    if (ref.kind === "range") return { type: "range", sheet: t.sheet, r1: ref.r1, c1: ref.c1, r2: ref.r2, c2: ref.c2 };
    if (this.isPunct(":")) {
      this.pos++;
      const next = this.peek();
      if (!next || next.t !== "ref" || next.ref.kind !== "cell" || next.sheet !== null || next.spill)
        fail("#VALUE!", `Expected ref after ":"`);
      this.pos++;
      return { type: "range", sheet: t.sheet, r1: ref.row, c1: ref.col, r2: next.ref.row, c2: next.ref.col };
    }
    return { type: "cell", sheet: t.sheet, row: ref.row, col: ref.col };
  }

  private identifier(t: Extract<Token, { t: "ident" }>): Node {
    if (this.isPunct("(")) {
      this.pos++;
      const args: Node[] = [];
      if (this.isPunct(")")) {
        this.pos++;
        return { type: "call", name: t.upper, args };
      }
      for (;;) {
        args.push(this.expression());
        if (this.isPunct(",")) {
          this.pos++;
          continue;
        }
        if (this.isPunct(")")) {
          this.pos++;
          // Trees are kept for every formula text: the list is copied to its exact size.
          return { type: "call", name: t.upper, args: args.slice() };
        }
        return fail("#VALUE!", unclosedDetail(t.upper));
      }
    }
    if (t.upper === "TRUE") return { type: "boolean", value: true };
    if (t.upper === "FALSE") return { type: "boolean", value: false };
    return this.namedRange(t);
  }

  private namedRange(t: Extract<Token, { t: "ident" }>): Node {
    const resolve = this.state.resolve;
    this.state.usesNames = true;
    const target = resolve ? resolve(t.upper) : null;
    if (!target) return fail("#NAME?", `Unknown identifier "${t.text}"`);
    if (this.nameDepth + 1 > MAX_NESTING) fail("#VALUE!", "Named range nesting too deep (max 512)");
    let text = target.rangeRef.trim();
    if (text.startsWith("=")) text = text.slice(1);
    if (text.trim() === "") fail("#REF!", "Empty named range");
    const tokens = tokenize(text);
    if (tokens.length === 0) fail("#REF!", "Empty named range");
    const p = new Parser(tokens, this.state, this.nameDepth + 1);
    const expr = p.expression();
    if (p.pos < tokens.length) fail("#REF!", "Invalid named range");
    return { type: "named", name: t.upper, sheetId: target.sheetId, expr };
  }
}
