// The alias bar: the other names of the open note. The typed text goes out trimmed (an empty
// one is not sent), an alias is removed by its stored text, and the list is read again after
// each change. A name another note holds stays with it, and the notice names that note.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { AtSign, X } from "lucide-react";
import { addAlias, removeAlias, useNotella } from "../store";


const NONE = [] as const;
export function AliasBar({ noteId }: { noteId: string }) {
  const { t } = useTranslation("notella");
  const aliases = useNotella((s) => s.details?.aliases) ?? NONE;
  const busy = useNotella((s) => s.busy);
  const [typed, setTyped] = useState("");
  const add = async () => {
    const text = typed;
    setTyped("");
    await addAlias(noteId, text);
  };
  return (
    <section aria-label={t("aliases.heading")} className="flex flex-wrap items-center gap-1.5" data-testid="alias-bar">
      <AtSign className="h-4 w-4 text-muted" aria-hidden />
      {aliases.map((alias) => (
        <span key={alias.id} className="inline-flex items-center gap-1 rounded-md bg-page px-2 py-0.5 text-xs" data-testid="note-alias">
          {alias.alias}
          <button type="button" disabled={busy} aria-label={t("aliases.remove", { alias: alias.alias })} title={t("aliases.remove", { alias: alias.alias })} onClick={() => void removeAlias(noteId, alias.alias)}>
            <X className="h-3 w-3" />
          </button>
        </span>
      ))}
      <input
        aria-label={t("aliases.add")}
        placeholder={t("aliases.add")}
        maxLength={2000}
        disabled={busy}
        className="w-48 rounded-md border border-line bg-panel px-2 py-0.5 text-xs outline-none focus:border-accent"
        value={typed}
        onChange={(event) => setTyped(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== "Enter") return;
          event.preventDefault();
          void add();
        }}
      />
    </section>
  );
}
