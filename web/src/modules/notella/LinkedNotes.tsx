// The notes bridged to an artefact of another module (a document, a workbook, an event, a
// file or folder), shown where the artefact is: a button with their count opens the list,
// each note opens on the notes page, and "Lier une note…" bridges another one.
import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Popover } from "radix-ui";
import { NotebookPen } from "lucide-react";
import { useRoutes } from "../../app/routes";
import { errorMessage } from "../../ipc/errors";
import { Button } from "../../ui/controls";
import type { ArtefactProps } from "../../app/moduleContract";
import { listBridgesForArtefact, listNotesLinkingArtefact, type ArtefactKind, type ArtefactNoteLink } from "./api";
import { ARTEFACT_KINDS } from "./bridges";
import { LinkToNotellaDialog } from "./LinkToNotellaDialog";

interface Linked {
  readonly notes: readonly ArtefactNoteLink[];
  /** Bridges whose note is in the trash: listed by artefact, but not among its notes. */
  readonly trashed: number;
}

async function loadLinked(kind: ArtefactKind, ref: string): Promise<Linked> {
  const [notes, bridges] = await Promise.all([listNotesLinkingArtefact(kind, ref), listBridgesForArtefact(kind, ref)]);
  return { notes, trashed: Math.max(0, bridges.length - notes.length) };
}

export interface LinkedNotesProps {
  readonly artefactKind: ArtefactKind;
  /** The artefact's id as bridges name it (a file's or folder's index id, not its path). */
  readonly artefactRef: string;
  readonly artefactLabel: string;
}

export function LinkedNotes({ artefactKind, artefactRef, artefactLabel }: LinkedNotesProps) {
  const { t } = useTranslation("notella");
  const [linked, setLinked] = useState<Linked | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [open, setOpen] = useState(false);
  const [linking, setLinking] = useState(false);

  // The answer for another artefact than the one shown now is dropped.
  const reload = useCallback(() => {
    let current = true;
    loadLinked(artefactKind, artefactRef).then(
      (found) => {
        if (!current) return;
        setLinked(found);
        setFailure(null);
      },
      (error: unknown) => current && setFailure(errorMessage(error)),
    );
    return () => {
      current = false;
    };
  }, [artefactKind, artefactRef]);
  useEffect(reload, [reload]);

  const count = linked?.notes.length ?? 0;
  const name = t("linked.title", { count });
  const openNote = (noteId: string) => {
    setOpen(false);
    useRoutes.getState().navigateDeep("notella", noteId);
  };

  return (
    <>
      <Popover.Root
        open={open}
        onOpenChange={(next) => {
          setOpen(next);
          if (next) reload();
        }}
      >
        <Popover.Trigger asChild>
          <Button variant="ghost" aria-label={name} title={name} data-testid="linked-notes">
            <NotebookPen className="h-4 w-4" />
            {count > 0 && <span className="text-xs">{count}</span>}
          </Button>
        </Popover.Trigger>
        <Popover.Portal>
          <Popover.Content
            align="end"
            sideOffset={4}
            aria-label={t("linked.heading", { label: artefactLabel })}
            data-testid="linked-notes-list"
            className="z-50 flex w-72 flex-col gap-2 rounded-lg border border-line bg-panel p-3 font-ui text-sm text-ink shadow-lg"
          >
            <p className="truncate font-medium">{t("linked.heading", { label: artefactLabel })}</p>
            {failure !== null ? (
              <p role="alert" className="text-danger">
                {t("linked.failed", { detail: failure })}
              </p>
            ) : linked === null ? (
              <p className="text-muted">{t("link.loading")}</p>
            ) : (
              <>
                {linked.notes.length === 0 ? (
                  <p className="text-muted">{t("linked.none")}</p>
                ) : (
                  <ul className="flex max-h-64 flex-col gap-0.5 overflow-y-auto">
                    {linked.notes.map((note) => (
                      <li key={note.bridge_id}>
                        <button type="button" className="w-full truncate rounded px-1.5 py-1 text-left hover:bg-page" onClick={() => openNote(note.note_id)}>
                          {note.note_title}
                        </button>
                      </li>
                    ))}
                  </ul>
                )}
                {linked.trashed > 0 && <p className="text-xs text-muted">{t("linked.trashed", { count: linked.trashed })}</p>}
              </>
            )}
            <Button
              variant="secondary"
              onClick={() => {
                setOpen(false);
                setLinking(true);
              }}
            >
              {t("linked.add")}
            </Button>
          </Popover.Content>
        </Popover.Portal>
      </Popover.Root>
      {linking && (
        <LinkToNotellaDialog
          open
          onOpenChange={(next) => next || setLinking(false)}
          artefactKind={artefactKind}
          artefactRef={artefactRef}
          artefactLabel={artefactLabel}
          onLinked={reload}
        />
      )}
    </>
  );
}

/** The linked notes of an artefact named through the shell; nothing for a kind no bridge takes. */
export function LinkedNotesOf({ kind, id, label }: ArtefactProps) {
  const known = ARTEFACT_KINDS.find((candidate) => candidate === kind);
  return known ? <LinkedNotes artefactKind={known} artefactRef={id} artefactLabel={label} /> : null;
}
