// The open note: its title, its Markdown with `[[` completion from titles and aliases, the
// links it writes (followed by a click, or Ctrl+click in the text; a missing note is offered
// for creation), and its pin, colour, tags, aliases and bridges. Edits are saved as they come.
import { memo, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { getI18n, useTranslation } from "react-i18next";
import { toast } from "sonner";
import { ArrowLeft, FilePlus2, Link2, Pin, Trash2 } from "lucide-react";
import { Button } from "../../../ui/controls";
import { notellaFailure } from "../failures";
import { applyCompletion, completionQuery, completions, foldAscii, resolveTarget, wikilinkAt, wikilinks, type CompletionQuery } from "../markdown";
import { titleProblem } from "../noteSaver";
import { closeNote, currentLinkIndex, flushSave, followLink, linkNames, recordContent, recordTitle, togglePinned, trashNote, useNotella } from "../store";
import { ColorMenu } from "./ColorMenu";
import { TagBar } from "./TagBar";
import { AliasBar } from "./AliasBar";
import { BridgeBar } from "./BridgeBar";
import { NoteSidePanel } from "./NoteSidePanel";

/** A click on a "create" button is the user's yes. */
const create = () => Promise.resolve(true);

/** A Ctrl+click on a link to a missing note asks first, in a notice with a button. */
const offerCreation = (target: string) =>
  new Promise<boolean>((resolve) => {
    const i18n = getI18n();
    toast.info(i18n.t("notella:links.missing", { target }), {
      action: { label: i18n.t("notella:links.createShort"), onClick: () => resolve(true) },
      onDismiss: () => resolve(false),
      onAutoClose: () => resolve(false),
    });
  });

export function NoteEditor() {
  const { t } = useTranslation("notella");
  const opened = useNotella((s) => s.opened);
  const title = useNotella((s) => s.title);
  const busy = useNotella((s) => s.busy);
  if (!opened) return null;
  const problem = titleProblem(title);
  return (
    <div className="flex min-h-0 min-w-0 flex-1" data-testid="notella-editor">
      <div className="flex min-w-0 flex-1 flex-col gap-3 overflow-y-auto p-6">
        <div className="flex items-center gap-2">
          <Button variant="ghost" aria-label={t("editor.back")} title={t("editor.back")} onClick={() => void closeNote()}>
            <ArrowLeft className="h-4 w-4" />
          </Button>
          <input
            aria-label={t("editor.title")}
            className="min-w-0 flex-1 rounded-md border border-transparent bg-transparent px-2 py-1 text-2xl font-semibold outline-none focus:border-line"
            value={title}
            maxLength={2000}
            onChange={(event) => recordTitle(event.target.value)}
          />
          <SaveIndicator />
          <Button variant="ghost" disabled={busy} aria-pressed={opened.pinned} aria-label={t(opened.pinned ? "pin.off" : "pin.on", { title: opened.title })} title={t(opened.pinned ? "pin.off" : "pin.on", { title: opened.title })} onClick={() => void togglePinned(opened)}>
            <Pin className={`h-4 w-4 ${opened.pinned ? "fill-current text-accent" : "text-muted"}`} />
          </Button>
          <ColorMenu note={opened} />
          <Button variant="ghost" disabled={busy} aria-label={t("list.trash", { title: opened.title })} title={t("list.trash", { title: opened.title })} onClick={() => void trashNote(opened)}>
            <Trash2 className="h-4 w-4" />
          </Button>
        </div>
        {problem && (
          <p role="alert" className="text-xs text-danger">
            {t(`editor.titleProblem.${problem}`)}
          </p>
        )}
        <MarkdownArea />
        <OutgoingLinks />
        <TagBar noteId={opened.id} />
        <AliasBar noteId={opened.id} />
        <BridgeBar note={opened} />
      </div>
      <NoteSidePanel note={opened} />
    </div>
  );
}

function SaveIndicator() {
  const { t } = useTranslation("notella");
  const status = useNotella((s) => s.saveStatus);
  return (
    <span className="flex items-center gap-2 text-xs" data-testid="save-status" data-state={status.state}>
      {status.state === "error" ? (
        <>
          <span className="text-danger" title={notellaFailure(status.error)}>
            {t("editor.notSaved")}
          </span>
          <Button variant="secondary" className="px-2 py-1" onClick={() => void flushSave()}>
            {t("editor.retry")}
          </Button>
        </>
      ) : (
        <span className="text-muted">{t(status.state === "saving" ? "editor.saving" : "editor.saved")}</span>
      )}
    </span>
  );
}

const MarkdownArea = memo(function MarkdownArea() {
  const { t } = useTranslation("notella");
  const content = useNotella((s) => s.content);
  const notes = useNotella((s) => s.notes);
  const aliases = useNotella((s) => s.aliases);
  const openedId = useNotella((s) => s.opened?.id);
  const area = useRef<HTMLTextAreaElement>(null);
  const [query, setQuery] = useState<CompletionQuery | null>(null);
  const [active, setActive] = useState(0);
  const completing = query !== null;
  // Built once the user types "[[", and again only when the notes or their aliases change.
  const names = useMemo(() => (completing ? linkNames(notes ?? [], aliases) : []), [completing, notes, aliases]);
  const offered = query ? completions(query.query, names.filter((n) => n.noteId !== openedId || n.alias)) : [];

  const look = () => {
    const field = area.current;
    if (!field) return;
    const next = field.selectionStart === field.selectionEnd ? completionQuery(field.value, field.selectionStart) : null;
    setQuery(next);
    setActive(0);
  };

  const choose = (index: number) => {
    const field = area.current;
    const name = offered[index];
    if (!field || !query || !name) return;
    const { text, caret } = applyCompletion(field.value, field.selectionStart, query, name.name);
    recordContent(text);
    setQuery(null);
    requestAnimationFrame(() => {
      field.focus();
      field.setSelectionRange(caret, caret);
    });
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (!query || offered.length === 0) return;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      setActive((current) => (current + (event.key === "ArrowDown" ? 1 : offered.length - 1)) % offered.length);
    } else if (event.key === "Enter" || event.key === "Tab") {
      event.preventDefault();
      choose(active);
    } else if (event.key === "Escape") {
      event.preventDefault();
      setQuery(null);
    }
  };

  return (
    <div className="relative flex flex-col gap-1">
      <textarea
        ref={area}
        aria-label={t("editor.content")}
        placeholder={t("editor.placeholder")}
        className="min-h-[18rem] w-full resize-y rounded-md border border-line bg-panel p-3 font-mono text-sm leading-relaxed text-ink outline-none focus:border-accent"
        value={content}
        // The source is full of link targets and marks a spell checker flags; and checking a
        // long note again on every opening costs the page more than it gives.
        spellCheck={false}
        onChange={(event) => {
          recordContent(event.target.value);
          look();
        }}
        onKeyDown={onKeyDown}
        onKeyUp={(event) => {
          if (!["ArrowDown", "ArrowUp", "Enter", "Tab", "Escape"].includes(event.key)) look();
        }}
        onClick={(event) => {
          const link = event.ctrlKey || event.metaKey ? wikilinkAt(event.currentTarget.value, event.currentTarget.selectionStart) : null;
          if (link) void followLink(link.target, offerCreation);
          else look();
        }}
        onBlur={() => setQuery(null)}
      />
      <p className="text-xs text-muted">{t("editor.hint")}</p>
      {query && offered.length > 0 && (
        <ul role="listbox" aria-label={t("editor.completion")} className="absolute top-10 left-6 z-20 w-72 rounded-md border border-line bg-panel py-1 shadow-lg" data-testid="wikilink-completion">
          {offered.map((name, index) => (
            <li key={`${name.noteId}-${name.name}`}>
              <button
                type="button"
                role="option"
                aria-selected={index === active}
                className={`flex w-full items-baseline justify-between gap-2 px-3 py-1 text-left text-sm ${index === active ? "bg-page" : ""}`}
                onMouseDown={(event) => {
                  event.preventDefault();
                  choose(index);
                }}
              >
                <span className="truncate">{name.name}</span>
                {name.alias && <span className="shrink-0 truncate text-xs text-muted">{t("editor.aliasOf", { title: name.title })}</span>}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
});

/** The links the note writes, once each: a click follows one, or creates the note it names. */
const OutgoingLinks = memo(function OutgoingLinks() {
  const { t } = useTranslation("notella");
  const content = useNotella((s) => s.content);
  // The lookup the store builds again when the notes or their aliases change; subscribing to
  // it draws the links again then.
  const index = useNotella(() => currentLinkIndex());
  const targets = useMemo(() => {
    const seen = new Set<string>();
    return wikilinks(content).filter((link) => !seen.has(foldAscii(link.target)) && seen.add(foldAscii(link.target)));
  }, [content]);
  if (targets.length === 0) return null;
  return (
    <section aria-label={t("links.heading")} className="flex flex-wrap items-center gap-1.5 text-sm" data-testid="outgoing-links">
      <span className="text-xs font-medium text-muted">{t("links.heading")}</span>
      {targets.map((link) => {
        const missing = resolveTarget(link.target, index) === null;
        return (
          <button
            key={link.target}
            type="button"
            className={`inline-flex items-center gap-1 rounded-md border px-2 py-0.5 ${missing ? "border-dashed border-line text-muted" : "border-line text-accent hover:bg-page"}`}
            aria-label={missing ? t("links.create", { target: link.target }) : t("links.follow", { target: link.target })}
            title={missing ? t("links.create", { target: link.target }) : t("links.follow", { target: link.target })}
            onClick={() => void followLink(link.target, create)}
          >
            {missing ? <FilePlus2 className="h-3.5 w-3.5" /> : <Link2 className="h-3.5 w-3.5" />}
            {link.target}
          </button>
        );
      })}
    </section>
  );
});
