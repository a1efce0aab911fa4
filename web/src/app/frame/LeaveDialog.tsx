// The question asked before the frame is left with work no save can write.
import { Dialog } from "radix-ui";
import { useTranslation } from "react-i18next";
import { Button } from "../../ui/controls";
import { useLeaveQuestion } from "../leaving";

export function LeaveDialog() {
  const { t } = useTranslation("shell");
  const question = useLeaveQuestion((s) => s.question);
  if (!question) return null;
  return (
    <Dialog.Root open onOpenChange={(open) => open || question.answer(false)}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content
          data-testid="leave-dialog"
          className="fixed top-1/3 left-1/2 z-50 flex w-[28rem] max-w-[92vw] -translate-x-1/2 flex-col gap-3 rounded-xl border border-line bg-panel p-4 font-ui text-ink shadow-xl"
        >
          <Dialog.Title className="text-lg font-semibold">{t("leave.title")}</Dialog.Title>
          <Dialog.Description className="text-sm">{t("leave.text", { what: question.what.join(", ") })}</Dialog.Description>
          <div className="flex justify-end gap-2">
            <Button variant="secondary" onClick={() => question.answer(false)}>
              {t("leave.stay")}
            </Button>
            <Button onClick={() => question.answer(true)}>{t("leave.go")}</Button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
