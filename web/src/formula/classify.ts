// Classification of what the user typed into a cell: blank, uncertain number, literal or formula.
import { readLiteralNumber, readUncertain } from "./text-forms";
import type { Scalar, UncertainValue } from "./values";

export type CellClass =
  | { readonly kind: "blank" }
  | { readonly kind: "uncertain"; readonly value: UncertainValue }
  | { readonly kind: "literal"; readonly value: Scalar }
  | { readonly kind: "formula"; readonly body: string };

const BLANK: CellClass = { kind: "blank" };

export function classifyCell(text: string | null | undefined): CellClass {
  if (text === null || text === undefined || text === "") return BLANK;
  const u = readUncertain(text);
  if (u) return { kind: "uncertain", value: u };
  const first = text.charCodeAt(0);
  // "=", "+" and "-" open a formula, so "-5" is computed by the unary minus.
  if (first !== 61 && first !== 43 && first !== 45) return { kind: "literal", value: literalValue(text) };
  return { kind: "formula", body: first === 61 ? text.slice(1) : text };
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
