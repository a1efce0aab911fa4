// Takes text out of a page's content: the operand of a chosen text-showing operator becomes
// empty, or, when only some of its glyphs must go, those glyphs are replaced by a shift of
// the same width so that the glyphs kept stay exactly where they were. Every other byte of
// the content is kept.
import { joinBytes } from "../../../ui/joinBytes";
import type { OperandPart, TextShow } from "./contentScan";

export type TextEdit =
  | { readonly kind: "blank" }
  /** Per glyph of the operand, in order: whether it goes, and the TJ shift that replaces it. */
  | { readonly kind: "glyphs"; readonly remove: readonly boolean[]; readonly shift: readonly number[] };

const ascii = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));
const hex = (bytes: Uint8Array) => `<${Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("")}>`;
const number = (n: number) => (Math.abs(n) < 1e-6 ? "0" : n.toFixed(3).replace(/\.?0+$/, ""));

/** The TJ array without the removed glyphs, or null when the glyphs cannot be told apart in the bytes. */
function withoutGlyphs(parts: readonly OperandPart[], remove: readonly boolean[], shift: readonly number[]): string | null {
  const strings = parts.filter((p): p is { bytes: Uint8Array } => "bytes" in p);
  const total = strings.reduce((n, p) => n + p.bytes.length, 0);
  const glyphs = remove.length;
  if (glyphs === 0) return null;
  const width = total / glyphs;
  if ((width !== 1 && width !== 2) || strings.some((p) => p.bytes.length % width !== 0)) return null;
  const out: string[] = [];
  let glyph = 0;
  for (const part of parts) {
    if ("number" in part) {
      out.push(number(part.number));
      continue;
    }
    let kept: number[] = [];
    const flush = () => {
      if (kept.length > 0) out.push(hex(Uint8Array.from(kept)));
      kept = [];
    };
    for (let at = 0; at < part.bytes.length; at += width, glyph++) {
      if (remove[glyph]) {
        flush();
        out.push(number(shift[glyph]));
      } else kept.push(...part.bytes.subarray(at, at + width));
    }
    flush();
  }
  return `[${out.join(" ")}]`;
}

/** The content with `edits` (by operator ordinal) applied. An edit that cannot be made exactly is skipped, and its ordinal added to `skipped`. */
export function applyTextEdits(content: Uint8Array, shows: readonly TextShow[], edits: ReadonlyMap<number, TextEdit>, skipped?: Set<number>): Uint8Array {
  const pieces: Uint8Array[] = [];
  let from = 0;
  shows.forEach((show, ordinal) => {
    const edit = edits.get(ordinal);
    if (!edit) return;
    let replacement: string | null;
    let end = show.operandEnd;
    if (edit.kind === "blank") {
      replacement = show.operator === "TJ" ? "[]" : "()";
    } else {
      // A quote operator also moves to the next line: only whole removal is made there.
      replacement = show.operator === "Tj" || show.operator === "TJ" ? withoutGlyphs(show.parts, edit.remove, edit.shift) : null;
      if (replacement === null) {
        skipped?.add(ordinal);
        return;
      }
      replacement += " TJ";
      end = show.operatorEnd;
    }
    pieces.push(content.subarray(from, show.operandStart), ascii(replacement));
    from = end;
  });
  pieces.push(content.subarray(from));
  return joinBytes(pieces);
}
