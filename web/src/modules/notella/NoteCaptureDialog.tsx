// The quick note capture the frame opens (Ctrl+Shift+Q, or the palette's window event): a
// title and a text saved as a new note. A refused save keeps what was typed and shows why.
import { Suspense, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Dialog } from "radix-ui";
import { toast } from "sonner";
import { useOverlays } from "../../app/overlays";
import { Button, SubmitForm, TextArea, TextField } from "../../ui/controls";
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
    <Dialog.Root open onOpenChange={(next) => (next ? undefined : close())}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 bg-black/40" />
        <Dialog.Content
          data-testid="note-capture-dialog"
          className="fixed top-1/2 left-1/2 flex w-[32rem] max-w-[90vw] -translate-x-1/2 -translate-y-1/2 flex-col gap-4 rounded-xl border border-line bg-panel p-6 font-ui text-ink shadow-lg"
        >
          <Dialog.Title className="text-lg font-semibold">{t("capture.title")}</Dialog.Title>
          <Dialog.Description className="text-sm text-muted">{t("capture.description")}</Dialog.Description>
          <SubmitForm onSubmit={save}>
            <TextField label={t("capture.noteTitle")} value={title} onChange={(e) => setTitle(e.target.value)} autoFocus />
            <TextArea label={t("capture.noteText")} value={text} rows={6} onChange={(e) => setText(e.target.value)} />
            <div className="flex justify-end gap-2">
              <Button variant="secondary" onClick={close} disabled={busy}>
                {t("capture.cancel")}
              </Button>
              <Button type="submit" disabled={busy}>
                {t("capture.save")}
              </Button>
            </div>
          </SubmitForm>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
