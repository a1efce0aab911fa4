// The tags of the open note: added by typing (the collection's tags offered), removed by
// their button.
import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { Tag, X } from "lucide-react";
import { addTag, removeTag, useNotella } from "../store";


const NONE = [] as const;
export function TagBar({ noteId }: { noteId: string }) {
  const { t } = useTranslation("notella");
  const tags = useNotella((s) => s.details?.tags) ?? NONE;
  const allTags = useNotella((s) => s.allTags);
  const busy = useNotella((s) => s.busy);
  const [typed, setTyped] = useState("");
  const listId = useId();
  const add = async () => {
    const text = typed;
    setTyped("");
    await addTag(noteId, text);
  };
  return (
    <section aria-label={t("tags.heading")} className="flex flex-wrap items-center gap-1.5" data-testid="note-tags">
      <Tag className="h-4 w-4 text-muted" aria-hidden />
      {tags.map((tag) => (
        <span key={tag.id} className="inline-flex items-center gap-1 rounded-full border border-line px-2 py-0.5 text-xs" data-testid="note-tag">
          #{tag.tag}
          <button type="button" disabled={busy} aria-label={t("tags.remove", { tag: tag.tag })} title={t("tags.remove", { tag: tag.tag })} onClick={() => void removeTag(noteId, tag.tag)}>
            <X className="h-3 w-3" />
          </button>
        </span>
      ))}
      <input
        aria-label={t("tags.add")}
        placeholder={t("tags.add")}
        list={listId}
        maxLength={200}
        disabled={busy}
        className="w-40 rounded-md border border-line bg-panel px-2 py-0.5 text-xs outline-none focus:border-accent"
        value={typed}
        onChange={(event) => setTyped(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== "Enter") return;
          event.preventDefault();
          void add();
        }}
      />
      <datalist id={listId}>
        {allTags.map((tag) => (
          <option key={tag} value={tag} />
        ))}
      </datalist>
    </section>
  );
}
