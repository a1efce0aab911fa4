// Links an artefact of another module (a file, a folder…) to a note, chosen or created here.
// The bridge names the artefact by kind and id only.
import { useTranslation } from "react-i18next";
import { LinkPickerDialog, linkPickerTexts } from "../../ui/linkPicker/LinkPickerDialog";
import { createBridge, createNote, listNotes, type ArtefactKind } from "./api";

const NOTES_LOADED = 50;

export function LinkToNotellaDialog({
  open,
  onOpenChange,
  artefactKind,
  artefactRef,
  artefactLabel,
  onLinked,
}: {
  open: boolean;
  onOpenChange(open: boolean): void;
  artefactKind: ArtefactKind;
  artefactRef: string;
  artefactLabel: string;
  onLinked?(): void;
}) {
  const { t } = useTranslation("notella");
  return (
    <LinkPickerDialog
      testId="link-to-note"
      open={open}
      onOpenChange={onOpenChange}
      description={artefactLabel}
      texts={linkPickerTexts(t)}
      load={async () => (await listNotes(false)).slice(0, NOTES_LOADED)}
      create={(title) => createNote({ title, content_md: "" })}
      link={(note) => createBridge({ note_id: note.id, artefact_kind: artefactKind, artefact_ref: artefactRef, label: artefactLabel })}
      onLinked={onLinked}
    />
  );
}
