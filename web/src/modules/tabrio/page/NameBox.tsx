// The box left of the formula bar: it shows the active cell, and typing an address ("C12")
// or a range ("A1:B4") followed by Enter selects it.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { addressOf, parseAddress } from "../../../formula";
import { type Bounds, type Selection, rectOf } from "./selection";

/** The selection an address or range names inside the sheet, or null. */
export function selectionOfName(text: string, bounds: Bounds): Selection | null {
  const [a, b = a] = text.trim().split(":");
  const p = parseAddress(a ?? "");
  const q = parseAddress(b ?? "");
  if (!p || !q || [p, q].some((x) => x.row >= bounds.rows || x.col >= bounds.cols)) return null;
  return { active: p, corner: q };
}

export function nameOfSelection(s: Selection): string {
  const r = rectOf(s);
  const first = addressOf(s.active.row, s.active.col);
  return r.r1 === r.r2 && r.c1 === r.c2 ? first : `${addressOf(r.r1, r.c1)}:${addressOf(r.r2, r.c2)}`;
}

export function NameBox({ selection, bounds, onSelect }: { selection: Selection; bounds: Bounds; onSelect(s: Selection): void }) {
  const { t } = useTranslation("tabrio");
  const shown = nameOfSelection(selection);
  // What is typed, for the selection it was typed over: a new selection shows its own name. Kept
  // apart from the name shown, so that moving the selection draws the box once, not twice.
  const [draft, setDraft] = useState<{ text: string; over: string } | null>(null);
  const text = draft !== null && draft.over === shown ? draft.text : shown;
  return (
    <input
      aria-label={t("formulaBar.address")}
      data-testid="active-address"
      className="w-28 border-r border-line bg-transparent pr-2 font-mono text-sm outline-none"
      value={text}
      spellCheck={false}
      onFocus={(e) => e.target.select()}
      onChange={(e) => setDraft({ text: e.target.value, over: shown })}
      onBlur={() => setDraft(null)}
      onKeyDown={(e) => {
        if (e.key === "Escape") setDraft(null);
        if (e.key !== "Enter") return;
        e.preventDefault();
        const next = selectionOfName(text, bounds);
        setDraft(null);
        if (next) onSelect(next);
      }}
    />
  );
}
