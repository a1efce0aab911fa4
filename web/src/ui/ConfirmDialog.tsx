// The program's own questions: a titled box over a dimmed page that Escape or a click outside
// cancels, and a footer of two buttons, cancel then confirm. Never the browser's boxes, which
// the program window does not show.
import { Dialog } from "radix-ui";
import type { ReactNode } from "react";
import { Button } from "./controls";

export interface DialogShellProps {
  testId: string;
  title: string;
  /** What the question is about; without one, the title is what a screen reader announces. */
  description?: string;
  /** Called on Escape and on a click outside. */
  onCancel(): void;
  /** A wider box, for a form. */
  wide?: boolean;
  children: ReactNode;
}

export function DialogShell({ testId, title, description, onCancel, wide = false, children }: DialogShellProps) {
  return (
    <Dialog.Root open onOpenChange={(open) => open || onCancel()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content
          data-testid={testId}
          className={`fixed top-1/2 left-1/2 z-50 flex ${wide ? "w-[32rem]" : "w-[28rem]"} max-w-[90vw] -translate-x-1/2 -translate-y-1/2 flex-col gap-3 rounded-xl border border-line bg-panel p-5 font-ui text-ink shadow-lg`}
        >
          <Dialog.Title className="text-lg font-semibold">{title}</Dialog.Title>
          <Dialog.Description className={description === undefined ? "sr-only" : "text-sm whitespace-pre-line text-muted"}>{description ?? title}</Dialog.Description>
          {children}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

export interface DialogActionsProps {
  cancel: string;
  onCancel(): void;
  confirm: string;
  /** Left out in a form: the confirm button then submits it, so Enter in a field confirms too. */
  onConfirm?: () => void;
  /** The confirm button warns: what it does can't be undone. */
  danger?: boolean;
  /** Focus goes to the confirm button when the box opens, so Enter confirms at once. */
  focusConfirm?: boolean;
  /** Both buttons wait while the answer is being carried out. */
  busy?: boolean;
}

export function DialogActions({ cancel, onCancel, confirm, onConfirm, danger = false, focusConfirm = false, busy = false }: DialogActionsProps) {
  return (
    <div className="flex justify-end gap-2">
      <Button variant="secondary" onClick={onCancel} disabled={busy}>
        {cancel}
      </Button>
      <Button type={onConfirm ? "button" : "submit"} variant={danger ? "danger" : "primary"} autoFocus={focusConfirm} disabled={busy} onClick={onConfirm}>
        {confirm}
      </Button>
    </div>
  );
}

export type ConfirmDialogProps = Pick<DialogShellProps, "testId" | "title" | "description"> &
  Pick<DialogActionsProps, "cancel" | "confirm" | "danger" | "focusConfirm"> & { onAnswer(yes: boolean): void };

/** A yes-or-no question: `onAnswer(true)` on confirm, `onAnswer(false)` on cancel, Escape or a click outside. */
export function ConfirmDialog({ testId, title, description, cancel, confirm, danger, focusConfirm, onAnswer }: ConfirmDialogProps) {
  const no = () => onAnswer(false);
  return (
    <DialogShell testId={testId} title={title} description={description} onCancel={no}>
      <DialogActions cancel={cancel} onCancel={no} confirm={confirm} onConfirm={() => onAnswer(true)} danger={danger} focusConfirm={focusConfirm} />
    </DialogShell>
  );
}
