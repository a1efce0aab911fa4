// A row of removable names with a field to add one (Enter adds it): the tags and the aliases
// of the open note.
import { useId, useState, type ReactNode } from "react";

export interface Chip {
  readonly key: string;
  /** The stored name, which removal sends. */
  readonly value: string;
  /** What the chip shows. */
  readonly text: string;
  readonly removeLabel: string;
}

export function ChipBar({ label, icon, chips, addLabel, suggestions, busy, testId, chipTestId, onAdd, onRemove }: {
  label: string;
  icon: ReactNode;
  chips: readonly Chip[];
  addLabel: string;
  suggestions?: readonly string[];
  busy: boolean;
  testId: string;
  chipTestId: string;
  onAdd(typed: string): Promise<void>;
  onRemove(chip: Chip): void;
}) {
  const [typed, setTyped] = useState("");
  const listId = useId();
  return (
    <section aria-label={label} className="flex flex-wrap items-center gap-1.5" data-testid={testId}>
      {icon}
      {chips.map((chip) => (
        <span key={chip.key} className="inline-flex items-center gap-1 rounded-full border border-line px-2 py-0.5 text-xs" data-testid={chipTestId}>
          {chip.text}
          <button type="button" disabled={busy} aria-label={chip.removeLabel} title={chip.removeLabel} onClick={() => onRemove(chip)}>
            ×
          </button>
        </span>
      ))}
      <input
        aria-label={addLabel}
        placeholder={addLabel}
        list={suggestions ? listId : undefined}
        maxLength={2000}
        disabled={busy}
        className="w-44 rounded-md border border-line bg-panel px-2 py-0.5 text-xs outline-none focus:border-accent"
        value={typed}
        onChange={(event) => setTyped(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== "Enter") return;
          event.preventDefault();
          const text = typed;
          setTyped("");
          void onAdd(text);
        }}
      />
      {suggestions && (
        <datalist id={listId}>
          {suggestions.map((suggestion) => (
            <option key={suggestion} value={suggestion} />
          ))}
        </datalist>
      )}
    </section>
  );
}
