// The quick switcher: at most 12 notes found 150 ms after the text last changed, only the
// answer to the latest text kept (a failed search counts as no hit), each with its extract and
// the matched words highlighted. Enter or a click opens the note.
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Dialog } from "radix-ui";
import { searchNotes, type NoteSearchHit } from "../api";
import { trimWhiteSpace } from "../markdown";
import { openNote, openSwitcher, useNotella } from "../store";
import { Snippet } from "./Snippet";

export const SWITCHER_DELAY_MS = 150;
export const SWITCHER_HITS = 12;

export function QuickSwitcher() {
  const open = useNotella((s) => s.switcherOpen);
  if (!open) return null;
  return <SwitcherDialog />;
}

function SwitcherDialog() {
  const { t } = useTranslation("notella");
  const notes = useNotella((s) => s.notes);
  const [typed, setTyped] = useState("");
  const [hits, setHits] = useState<readonly NoteSearchHit[]>([]);
  /** The text whose answer the hits are. */
  const [answered, setAnswered] = useState("");
  const [active, setActive] = useState(0);
  const latest = useRef(0);

  useEffect(() => {
    const run = ++latest.current;
    if (trimWhiteSpace(typed) === "") {
      setHits([]);
      return;
    }
    const timer = setTimeout(() => {
      searchNotes(typed, SWITCHER_HITS).then(
        (found) => run === latest.current && (setHits(found), setActive(0), setAnswered(typed)),
        () => run === latest.current && (setHits([]), setAnswered(typed)),
      );
    }, SWITCHER_DELAY_MS);
    return () => clearTimeout(timer);
  }, [typed]);

  const rows: readonly { id: string; title: string; snippet?: string }[] = trimWhiteSpace(typed) === "" ? (notes ?? []).slice(0, SWITCHER_HITS) : hits;
  const choose = (id: string | undefined) => {
    if (id === undefined) return;
    openSwitcher(false);
    void openNote(id);
  };

  return (
    <Dialog.Root open onOpenChange={(next) => next || openSwitcher(false)}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content data-testid="quick-switcher" className="fixed top-24 left-1/2 z-50 flex w-[36rem] max-w-[92vw] -translate-x-1/2 flex-col gap-2 rounded-xl border border-line bg-panel p-3 font-ui text-ink shadow-lg">
          <Dialog.Title className="sr-only">{t("switcher.title")}</Dialog.Title>
          <Dialog.Description className="sr-only">{t("switcher.description")}</Dialog.Description>
          <input
            autoFocus
            aria-label={t("switcher.title")}
            placeholder={t("switcher.placeholder")}
            className="rounded-md border border-line bg-page px-3 py-2 text-sm outline-none focus:border-accent"
            value={typed}
            onChange={(event) => setTyped(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "ArrowDown" || event.key === "ArrowUp") {
                event.preventDefault();
                if (rows.length > 0) setActive((current) => (current + (event.key === "ArrowDown" ? 1 : rows.length - 1)) % rows.length);
              } else if (event.key === "Enter") {
                event.preventDefault();
                choose(rows[active]?.id);
              }
            }}
          />
          <ul role="listbox" aria-label={t("switcher.results")} className="flex max-h-96 flex-col overflow-y-auto">
            {rows.map((row, index) => (
              <li key={row.id}>
                <button type="button" role="option" aria-selected={index === active} className={`flex w-full flex-col items-start rounded px-2 py-1.5 text-left ${index === active ? "bg-page" : ""}`} onClick={() => choose(row.id)}>
                  <span className="truncate text-sm font-medium">{row.title}</span>
                  {row.snippet !== undefined && <Snippet text={row.snippet} />}
                </button>
              </li>
            ))}
            {rows.length === 0 && trimWhiteSpace(typed) !== "" && answered === typed && <li className="px-2 py-1.5 text-sm text-muted">{t("switcher.none")}</li>}
          </ul>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
