// Choosing tags: Enter adds the typed text, Backspace in an empty field removes the last
// one, and the tags already in use are offered as suggestions.
import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { X } from "lucide-react";
import { tagSuggestions } from "./linkRules";

export function TagField({ label, tags, known, onChange }: { label: string; tags: readonly string[]; known: readonly string[]; onChange(tags: string[]): void }) {
  const { t } = useTranslation("plan-action");
  const id = useId();
  const [typed, setTyped] = useState("");
  const [open, setOpen] = useState(false);
  const add = (tag: string) => {
    const trimmed = tag.trim();
    if (trimmed !== "" && !tags.includes(trimmed)) onChange([...tags, trimmed]);
    setTyped("");
  };
  const suggestions = tagSuggestions(known, tags, typed);
  return (
    <div className="flex flex-col gap-1 text-sm">
      <label className="font-medium" htmlFor={id}>
        {label}
      </label>
      <div className="flex flex-wrap items-center gap-1 rounded-md border border-line p-1.5">
        {tags.map((tag) => (
          <span key={tag} className="inline-flex items-center gap-1 rounded bg-page px-1.5 text-xs">
            {tag}
            <button type="button" aria-label={t("tags.remove", { tag })} onClick={() => onChange(tags.filter((x) => x !== tag))}>
              <X size={10} />
            </button>
          </span>
        ))}
        <input
          id={id}
          className="min-w-24 flex-1 bg-transparent outline-none"
          value={typed}
          onChange={(e) => setTyped(e.target.value)}
          onFocus={() => setOpen(true)}
          onBlur={() => window.setTimeout(() => setOpen(false), 120)}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              add(typed);
            } else if (e.key === "Backspace" && typed === "" && tags.length > 0) {
              onChange(tags.slice(0, -1));
            }
          }}
        />
      </div>
      <span className="text-xs text-muted">{t("tags.hint")}</span>
      {open && (
        <ul className="rounded-md border border-line bg-panel text-xs">
          {suggestions.length === 0 && <li className="p-1.5 text-muted">{t("tags.none")}</li>}
          {suggestions.map((tag) => (
            <li key={tag}>
              <button type="button" className="w-full p-1.5 text-left hover:bg-page" onMouseDown={() => add(tag)}>
                {tag}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
