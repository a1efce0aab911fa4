// The program's own confirmation before a slide's drawing is cleared (never the browser's box,
// which the program window does not show).
import { useTranslation } from "react-i18next";
import { ConfirmDialog } from "../../../ui/ConfirmDialog";

export function ConfirmClear({ onAnswer }: { onAnswer(yes: boolean): void }) {
  const { t } = useTranslation("deckaro-overlays");
  return (
    <ConfirmDialog
      testId="overlay-confirm-clear"
      title={t("editor.confirmClear")}
      cancel={t("editor.cancel")}
      confirm={t("editor.confirmClearAction")}
      danger
      focusConfirm
      onAnswer={onAnswer}
    />
  );
}
