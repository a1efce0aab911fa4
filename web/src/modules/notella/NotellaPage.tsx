// The linked notes page: the list of notes beside the open note (or the collection's graph),
// and the quick switcher. The page opens the note its target names ("intent:new" makes one),
// whenever the target comes; leaving the page saves what is pending, and a note whose last
// save failed stays open for the next visit.
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { Search } from "lucide-react";
import { parseStartIntent } from "../../app/routes";
import { QUICK_CREATE_EVENT } from "../../app/moduleContract";
import { useTargets } from "../../app/targets";
import { Button } from "../../ui/controls";
import { NOTE_CAPTURE_EVENT, NOTE_CREATED_EVENT } from "./NoteCaptureDialog";
import { NoteList } from "./page/NoteList";
import { NoteEditor } from "./page/NoteEditor";
import { CollectionGraph } from "./page/CollectionGraph";
import { QuickSwitcher } from "./page/QuickSwitcher";
import { createNewNote, leavePage, loadLists, openNote, openSwitcher, useNotella } from "./store";

/** Opens what a target names: a note id, or a new note. */
export function openTarget(target: string): void {
  if (parseStartIntent(target)?.kind === "new") void createNewNote();
  else if (!target.startsWith("intent:")) void openNote(target);
}

export default function NotellaPage() {
  const { t } = useTranslation("notella");
  const opened = useNotella((s) => s.opened);
  const view = useNotella((s) => s.view);
  const busy = useNotella((s) => s.busy);

  useEffect(() => {
    void loadLists();
    const reload = () => void loadLists();
    // The frame's create button opens the notes' create dialog, the quick note capture.
    const create = () => window.dispatchEvent(new Event(NOTE_CAPTURE_EVENT));
    window.addEventListener(NOTE_CREATED_EVENT, reload);
    window.addEventListener(QUICK_CREATE_EVENT, create);
    return () => {
      window.removeEventListener(NOTE_CREATED_EVENT, reload);
      window.removeEventListener(QUICK_CREATE_EVENT, create);
      void leavePage();
    };
  }, []);
  useTargets("notella", openTarget);

  return (
    <div className="relative flex h-full min-h-0" data-testid="module-notella" aria-busy={busy}>
      {busy && <div role="progressbar" aria-label={t("busy")} className="absolute inset-x-0 top-0 z-10 h-0.5 animate-pulse bg-accent" />}
      <NoteList />
      {view === "graph" ? (
        <CollectionGraph />
      ) : opened ? (
        <NoteEditor />
      ) : (
        <div className="flex flex-1 flex-col items-center justify-center gap-3 text-muted">
          <p>{t("editor.nothingOpen")}</p>
          <Button variant="secondary" onClick={() => openSwitcher(true)}>
            <Search className="h-4 w-4" />
            {t("switcher.open")}
          </Button>
        </div>
      )}
      <QuickSwitcher />
    </div>
  );
}
