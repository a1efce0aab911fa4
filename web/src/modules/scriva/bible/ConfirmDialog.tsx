// A question before a deletion: the dangerous action must be confirmed.
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/controls";

export function ConfirmDialog({
  title,
  message,
  confirmLabel,
  onConfirm,
  onCancel,
}: {
  title: string;
  message: string;
  /** The confirm button's text; "Supprimer" when absent. */
  confirmLabel?: string;
  onConfirm(): void;
  onCancel(): void;
}) {
  const { t } = useTranslation("scriva");
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/30" onClick={onCancel} onKeyDown={(event) => event.key === "Escape" && onCancel()}>
      <div role="alertdialog" aria-label={title} className="w-96 rounded-lg bg-panel p-5 shadow-lg" onClick={(event) => event.stopPropagation()}>
        <h2 className="mb-2 text-lg font-semibold">{title}</h2>
        <p className="mb-4 text-sm">{message}</p>
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={onCancel} autoFocus>
            {t("bible.common.cancel")}
          </Button>
          <Button variant="danger" onClick={onConfirm}>
            {confirmLabel ?? t("bible.common.delete")}
          </Button>
        </div>
      </div>
    </div>
  );
}
