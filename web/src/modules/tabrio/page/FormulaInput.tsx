// The text input of a cell, used both in the formula bar and over the edited cell: it
// proposes function names from the engine's catalogue and cycles "$" signs with F4.
import { type KeyboardEvent, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { FormulaEngine } from "../../../formula";
import { cycleAbsolute } from "../references/rewrite";
import { type Proposal, acceptProposal, proposalsAt } from "./autocomplete";

export interface FormulaInputProps {
  readonly engine: FormulaEngine;
  readonly value: string;
  readonly label: string;
  readonly autoFocus?: boolean;
  readonly className?: string;
  readonly testId?: string;
  onChange(text: string): void;
  /** Enter, Tab or Escape: the key decides what the grid does next. */
  onFinish(key: "Enter" | "Tab" | "Escape", shift: boolean): void;
  onFocus?(): void;
}

export function FormulaInput({ engine, value, label, autoFocus, className = "", testId, onChange, onFinish, onFocus }: FormulaInputProps) {
  const { t } = useTranslation("tabrio");
  const input = useRef<HTMLInputElement>(null);
  const [proposal, setProposal] = useState<Proposal | null>(null);
  const [chosen, setChosen] = useState(0);

  const update = (text: string, caret: number) => {
    onChange(text);
    setProposal(proposalsAt(engine, text, caret));
    setChosen(0);
  };

  const setCaret = (caret: number) => requestAnimationFrame(() => input.current?.setSelectionRange(caret, caret));

  const accept = (name: string) => {
    const caret = input.current?.selectionStart ?? value.length;
    const next = acceptProposal(value, caret, proposal!.start, name);
    onChange(next.text);
    setProposal(null);
    setCaret(next.caret);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (proposal && (e.key === "ArrowDown" || e.key === "ArrowUp")) {
      e.preventDefault();
      const n = proposal.entries.length;
      setChosen((c) => (c + (e.key === "ArrowDown" ? 1 : n - 1)) % n);
      return;
    }
    if (proposal && (e.key === "Tab" || e.key === "Enter")) {
      e.preventDefault();
      accept(proposal.entries[chosen]!.name);
      return;
    }
    if (e.key === "F4") {
      e.preventDefault();
      const next = cycleAbsolute(value, input.current?.selectionStart ?? value.length);
      onChange(next.text);
      setCaret(next.caret);
      return;
    }
    if (e.key === "Escape" && proposal) {
      e.preventDefault();
      setProposal(null);
      return;
    }
    if (e.key === "Enter" || e.key === "Tab" || e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      onFinish(e.key, e.shiftKey);
    }
  };

  return (
    <div className={`relative ${className}`}>
      <input
        ref={input}
        aria-label={label}
        data-testid={testId}
        autoFocus={autoFocus}
        className="h-full w-full border-0 bg-transparent px-1 font-mono text-sm outline-none"
        value={value}
        spellCheck={false}
        onFocus={onFocus}
        onChange={(e) => update(e.target.value, e.target.selectionStart ?? e.target.value.length)}
        onKeyDown={onKeyDown}
        onBlur={() => setProposal(null)}
      />
      {proposal && (
        <ul role="listbox" aria-label={t("formulaBar.suggestions")} className="absolute left-0 top-full z-30 max-h-72 w-80 overflow-auto rounded border border-line bg-panel shadow-lg">
          {proposal.entries.map((entry, i) => (
            <li
              key={entry.name}
              role="option"
              aria-selected={i === chosen}
              className={`cursor-pointer px-2 py-1 text-sm ${i === chosen ? "bg-accent/20" : ""}`}
              onMouseDown={(e) => {
                e.preventDefault();
                accept(entry.name);
              }}
            >
              <span className="font-mono font-semibold">{entry.name}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
