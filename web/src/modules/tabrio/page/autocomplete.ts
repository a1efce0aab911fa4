// What the formula input proposes while a formula is typed: the function names of the
// engine's catalogue that begin with the word before the caret.
import type { CatalogueEntry, FormulaEngine } from "../../../formula";

export interface Proposal {
  readonly start: number;
  readonly entries: readonly CatalogueEntry[];
}

/** The proposals for the caret's position, or null outside a function name of a formula. */
export function proposalsAt(engine: FormulaEngine, text: string, caret: number): Proposal | null {
  if (!text.startsWith("=")) return null;
  const before = text.slice(0, caret);
  const m = /[A-Za-z][A-Za-z0-9.]*$/.exec(before);
  if (!m || (m.index > 0 && /[A-Za-z0-9_$!'"]/.test(before[m.index - 1]!))) return null;
  if ((before.match(/"/g)?.length ?? 0) % 2 === 1) return null;
  const entries = engine.autocomplete(m[0]);
  return entries.length === 0 ? null : { start: m.index, entries };
}

/** The text with the word replaced by the chosen function and its opening parenthesis. */
export function acceptProposal(text: string, caret: number, start: number, name: string): { text: string; caret: number } {
  const inserted = `${name}(`;
  return { text: text.slice(0, start) + inserted + text.slice(caret), caret: start + inserted.length };
}
