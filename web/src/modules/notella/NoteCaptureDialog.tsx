// The quick note capture the frame opens (Ctrl+Shift+Q, or the palette's window event): a
// title and a text saved as a new note. A refused save keeps what was typed and shows why.
import { Suspense, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { useOverlays } from "../../app/overlays";
import { DialogActions, DialogShell } from "../../ui/ConfirmDialog";
import { SubmitForm, TextArea, TextField } from "../../ui/controls";
import { runCommand } from "../../ui/runCommand";
import { createNote, type Note } from "./api";

/** The window event through which the command palette asks for the capture. */
export const NOTE_CAPTURE_EVENT = "varelix:note-capture";

/** Raised once a captured note is stored, so a shown notes list takes it in. */
export const NOTE_CREATED_EVENT = "varelix:note-created";

/** The captured text is both the Markdown and its plain-text projection for search. */
export function captureNote(title: string, text: string): Promise<Note> {
  return createNote({ title, content_md: text, content_text: text });
}

/** Mounted by the frame; its form and texts load only once the capture is asked for. */
export function NoteCaptureDialog() {
  const open = useOverlays((s) => s.open === "noteCapture");

  useEffect(() => {
    const show = () => useOverlays.getState().show("noteCapture");
    window.addEventListener(NOTE_CAPTURE_EVENT, show);
    return () => window.removeEventListener(NOTE_CAPTURE_EVENT, show);
  }, []);

  if (!open) return null;
  return (
    <Suspense fallback={null}>
      <NoteCaptureForm close={() => useOverlays.getState().close()} />
    </Suspense>
  );
}

function NoteCaptureForm({ close }: { close(): void }) {
  const { t } = useTranslation("notella");
  const [title, setTitle] = useState("");
  const [text, setText] = useState("");
  const [busy, setBusy] = useState(false);

  const save = async () => {
    const outcome = await runCommand(() => captureNote(title, text), { busy: setBusy });
    if (!outcome.ok) return;
    toast.success(t("capture.saved", { title: outcome.value.title }));
    window.dispatchEvent(new Event(NOTE_CREATED_EVENT));
    close();
  };

  return (
    <DialogShell testId="note-capture-dialog" title={t("capture.title")} description={t("capture.description")} onCancel={close} wide>
      <SubmitForm onSubmit={save}>
        <TextField label={t("capture.noteTitle")} value={title} onChange={(e) => setTitle(e.target.value)} autoFocus />
        <TextArea label={t("capture.noteText")} value={text} rows={6} onChange={(e) => setText(e.target.value)} />
        <DialogActions cancel={t("capture.cancel")} onCancel={close} confirm={t("capture.save")} busy={busy} />
      </SubmitForm>
    </DialogShell>
  );
}
