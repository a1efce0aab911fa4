// The column of notes: create, search with highlighted extracts, filter by tag, pin, and the
// trash with restore. Pinned notes come first, then the last changed.
import { memo, useEffect, useMemo, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { useTranslation } from "react-i18next";
import { Network, NotepadText, Pin, RotateCcw, Search, TextSearch, Trash2 } from "lucide-react";
import { usePrefs } from "../../../prefs/theme";
import { Button } from "../../../ui/controls";
import type { Note } from "../api";
import { noteColor } from "../noteColor";
import { createNewNote, openNote, openSwitcher, restoreNote, search, setTab, setTagFilter, showView, togglePinned, trashNote, useNotella, type ListTab } from "../store";
import { MarkdownImport } from "./MarkdownImport";
import { Snippet } from "./Snippet";

const SEARCH_DELAY_MS = 250;
/** Entries drawn at first, and added by each "show more": a long collection stays quick to draw. */
export const LIST_PAGE = 200;

export function NoteList() {
  const { t, i18n } = useTranslation("notella");
  const date = useMemo(() => new Intl.DateTimeFormat(i18n.language, { dateStyle: "medium", timeStyle: "short" }), [i18n.language]);
  const { tab, notes, trash, hits, query, tagFilter, allTags, noteTags, busy, view } = useNotella(
    useShallow((s) => ({ tab: s.tab, notes: s.notes, trash: s.trash, hits: s.hits, query: s.query, tagFilter: s.tagFilter, allTags: s.allTags, noteTags: s.noteTags, busy: s.busy, view: s.view })),
  );
  const [typed, setTyped] = useState(query);
  const [drawn, setDrawn] = useState(LIST_PAGE);

  useEffect(() => {
    if (typed === query) return;
    const timer = setTimeout(() => void search(typed), SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [typed, query]);

  const tagged = tagFilter === null ? null : new Set(noteTags.filter(([, tag]) => tag === tagFilter).map(([noteId]) => noteId));
  const live: readonly (Note & { snippet?: string })[] | null = hits ?? notes;
  const shown: readonly (Note & { snippet?: string })[] | null = tab === "trash" ? trash : live === null ? null : tagged === null ? live : live.filter((note) => tagged.has(note.id));
  const emptyText = tab === "trash" ? t("list.emptyTrash") : hits !== null ? t("list.noResults", { query: query.trim() }) : tagFilter !== null ? t("list.noneTagged", { tag: tagFilter }) : t("list.empty");

  return (
    <aside className="flex h-full w-80 shrink-0 flex-col gap-3 border-r border-line bg-panel p-3" data-testid="notella-list">
      <div className="flex items-center justify-between gap-2">
        <h1 className="text-lg font-semibold">{t("list.heading")}</h1>
        <div className="flex gap-1">
          <Button variant="ghost" aria-label={t("switcher.open")} title={t("switcher.open")} onClick={() => openSwitcher(true)}>
            <TextSearch className="h-4 w-4" />
          </Button>
          <Button variant={view === "graph" ? "secondary" : "ghost"} aria-label={t("graph.open")} title={t("graph.open")} onClick={() => showView(view === "graph" ? "note" : "graph")}>
            <Network className="h-4 w-4" />
          </Button>
          <MarkdownImport />
          <Button disabled={busy} aria-label={t("list.new")} title={t("list.new")} onClick={() => void createNewNote()}>
            <NotepadText className="h-4 w-4" />
          </Button>
        </div>
      </div>
      <div role="tablist" className="flex gap-1">
        {(["live", "trash"] as const satisfies readonly ListTab[]).map((name) => (
          <Button key={name} role="tab" aria-selected={tab === name} variant={tab === name ? "secondary" : "ghost"} onClick={() => setTab(name)}>
            {t(`list.tabs.${name}`)}
          </Button>
        ))}
      </div>
      {tab === "live" && (
        <>
          <label className="flex items-center gap-2 rounded-md border border-line bg-page px-2 py-1.5">
            <Search className="h-4 w-4 text-muted" />
            <input type="search" aria-label={t("list.search")} placeholder={t("list.search")} className="flex-1 bg-transparent text-sm outline-none" value={typed} onChange={(event) => setTyped(event.target.value)} />
          </label>
          {allTags.length > 0 && (
            <div className="flex flex-wrap gap-1" role="group" aria-label={t("list.tagFilter")}>
              {allTags.map((tag) => (
                <button
                  key={tag}
                  type="button"
                  aria-pressed={tagFilter === tag}
                  className={`rounded-full border px-2 py-0.5 text-xs ${tagFilter === tag ? "border-accent bg-accent text-accent-ink" : "border-line text-muted hover:bg-page"}`}
                  onClick={() => setTagFilter(tagFilter === tag ? null : tag)}
                >
                  #{tag}
                </button>
              ))}
            </div>
          )}
        </>
      )}
      <div className="min-h-0 flex-1 overflow-y-auto">
        {shown === null ? (
          <p className="text-sm text-muted">{t("common:loading.default")}</p>
        ) : shown.length === 0 ? (
          <p className="text-sm text-muted">{emptyText}</p>
        ) : (
          <ul className="flex flex-col gap-0.5" data-testid="note-entries">
            {shown.slice(0, drawn).map((note) => (
              <NoteEntry key={note.id} note={note} snippet={note.snippet} inTrash={tab === "trash"} date={date} />
            ))}
          </ul>
        )}
        {shown !== null && shown.length > drawn && (
          <Button variant="ghost" className="mt-1 w-full" onClick={() => setDrawn((count) => count + LIST_PAGE)}>
            {t("list.more", { count: shown.length - drawn })}
          </Button>
        )}
      </div>
    </aside>
  );
}

// Drawn again only when its own note changes: a list may hold hundreds of entries.
const NoteEntry = memo(function NoteEntry({ note, snippet, inTrash, date }: { note: Note; snippet?: string; inTrash: boolean; date: Intl.DateTimeFormat }) {
  const { t } = useTranslation("notella");
  const theme = usePrefs((s) => s.theme);
  const open = useNotella((s) => s.opened?.id === note.id);
  const color = noteColor(note, theme);
  return (
    <li className={`group flex items-start gap-2 rounded-md px-2 py-1.5 ${open ? "bg-page" : "hover:bg-page"}`} data-testid="note-entry">
      <span aria-hidden className="mt-1.5 h-2.5 w-2.5 shrink-0 rounded-full border border-line" style={{ background: color ?? "transparent" }} />
      <div className="min-w-0 flex-1">
        {inTrash ? (
          <p className="truncate text-sm">{note.title}</p>
        ) : (
          <button type="button" className="w-full truncate text-left text-sm font-medium" onClick={() => void openNote(note.id)}>
            {note.title}
          </button>
        )}
        {snippet !== undefined ? <Snippet text={snippet} /> : <p className="text-xs text-muted">{date.format(inTrash && note.deleted_at !== null ? note.deleted_at : note.updated_at)}</p>}
      </div>
      {inTrash ? (
        <Button variant="ghost" className="px-1.5 py-1" aria-label={t("list.restore", { title: note.title })} title={t("list.restore", { title: note.title })} onClick={() => void restoreNote(note)}>
          <RotateCcw className="h-4 w-4" />
        </Button>
      ) : (
        <>
          <Button
            variant="ghost"
            className={`px-1.5 py-1 ${note.pinned ? "" : "text-muted"}`}
            aria-pressed={note.pinned}
            aria-label={t(note.pinned ? "pin.off" : "pin.on", { title: note.title })}
            title={t(note.pinned ? "pin.off" : "pin.on", { title: note.title })}
            onClick={() => void togglePinned(note)}
          >
            <Pin className={`h-4 w-4 ${note.pinned ? "fill-current text-accent" : "text-muted"}`} />
          </Button>
          <Button variant="ghost" className="px-1.5 py-1 text-muted" aria-label={t("list.trash", { title: note.title })} title={t("list.trash", { title: note.title })} onClick={() => void trashNote(note)}>
            <Trash2 className="h-4 w-4" />
          </Button>
        </>
      )}
    </li>
  );
});
