// Classification of what the user typed into a cell: blank, uncertain number, literal or formula.
import { readLiteralNumber, readUncertain } from "./text-forms";
import type { Scalar, UncertainValue } from "./values";

export type CellClass =
  | { readonly kind: "blank" }
  | { readonly kind: "uncertain"; readonly value: UncertainValue }
  | { readonly kind: "literal"; readonly value: Scalar }
  | FormulaClass;

export interface FormulaClass {
  readonly kind: "formula";
  readonly body: string;
  /** What an engine learnt of the body, kept here by the engine so that a read needs no lookup. */
  learnt?: unknown;
}

const BLANK: CellClass = { kind: "blank" };

/**
 * Classes of the texts that open a formula, each kept as one object: a formula cell is classified
 * on every read, and the same body string lets the caches by body find it without hashing it again.
 */
const formulaClasses = new Map<string, CellClass>();
const FORMULA_CLASSES_KEPT = 200_000;

/**
 * The class of a text. With `shared` false, the class of a text opening a formula is made afresh
 * rather than looked up among the shared ones: for a caller that keeps each cell's class itself,
 * where the lookup would hash every text of a big sheet to find none.
 */
export function classifyCell(text: string | null | undefined, shared = true): CellClass {
  if (text === null || text === undefined || text === "") return BLANK;
  const first = text.charCodeAt(0);
  // A leading apostrophe marks a text that must not compute ("'=danger", "'0042"): the mark is
  // no part of the value.
  if (first === 39) return { kind: "literal", value: text.slice(1) };
  // "=", "+" and "-" open a formula, so "-5" is computed by the unary minus.
  if (first !== 61 && first !== 43 && first !== 45) {
    const u = readUncertain(text);
    return u ? { kind: "uncertain", value: u } : { kind: "literal", value: literalValue(text) };
  }
  if (!shared) return openingClass(text, first);
  const known = formulaClasses.get(text);
  if (known) return known;
  const cls = openingClass(text, first);
  if (formulaClasses.size >= FORMULA_CLASSES_KEPT) formulaClasses.clear();
  formulaClasses.set(text, cls);
  return cls;
}

/** The class of a text opening with "=", "+" or "-" (`first`). */
function openingClass(text: string, first: number): CellClass {
  // An uncertain number opens with a sign or a digit, never with "=".
  const u = first === 61 ? null : readUncertain(text);
  return u ? { kind: "uncertain", value: u } : { kind: "formula", body: first === 61 ? text.slice(1) : text, learnt: undefined };
}

/**
 * The number a text of digits with at most one point reads as, the most frequent literal, found
 * without the classification's patterns or an object for its class; null for any other text.
 */
export function plainNumber(text: string): number | null {
  const n = text.length;
  let digits = 0;
  let points = 0;
  for (let i = 0; i < n; i++) {
    const c = text.charCodeAt(i);
    if (c >= 48 && c <= 57) digits++;
    else if (c === 46 && points === 0) points++;
    else return null;
  }
  return digits > 0 ? Number(text) : null;
}

function literalValue(text: string): Scalar {
  const trimmed = text.trim();
  if (trimmed !== "") {
    const n = readLiteralNumber(trimmed);
    if (n !== null) return n;
    const upper = trimmed.toUpperCase();
    if (upper === "TRUE") return true;
    if (upper === "FALSE") return false;
  }
  return text;
}
