// The program's own confirmation before a slide's drawing is cleared (never the browser's box,
// which the program window does not show).
import { Dialog } from "radix-ui";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/controls";

export function ConfirmClear({ onAnswer }: { onAnswer(yes: boolean): void }) {
  const { t } = useTranslation("deckaro-overlays");
  return (
    <Dialog.Root open onOpenChange={(open) => open || onAnswer(false)}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content
          data-testid="overlay-confirm-clear"
          className="fixed top-1/2 left-1/2 z-50 flex w-[26rem] max-w-[90vw] -translate-x-1/2 -translate-y-1/2 flex-col gap-3 rounded-xl border border-line bg-panel p-5 font-ui text-ink shadow-lg"
        >
          <Dialog.Title className="text-base font-semibold">{t("editor.confirmClear")}</Dialog.Title>
          <Dialog.Description className="sr-only">{t("editor.confirmClear")}</Dialog.Description>
          <div className="flex justify-end gap-2">
            <Button variant="secondary" onClick={() => onAnswer(false)}>{t("editor.cancel")}</Button>
            <Button variant="danger" autoFocus onClick={() => onAnswer(true)}>{t("editor.confirmClearAction")}</Button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
