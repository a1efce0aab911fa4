// Whether the open document is saved; a failed save says why and offers to try again now.
import { useTranslation } from "react-i18next";
import { errorMessage } from "../../../ipc/errors";
import type { SaveStatus } from "../actions/autosave";

export function SaveIndicator({ status, onRetry }: { status: SaveStatus; onRetry(): void }) {
  const { t } = useTranslation("scriva");
  if (status.state !== "error") {
    return (
      <span role="status" data-testid="save-status" data-state={status.state} className="text-sm text-muted">
        {t(`save.${status.state}`)}
      </span>
    );
  }
  return (
    <span role="alert" data-testid="save-status" data-state="error" className="flex items-center gap-2 text-sm text-danger">
      {t("save.error", { error: errorMessage(status.error) })}
      <button type="button" className="underline" onClick={onRetry}>
        {t("save.retry")}
      </button>
    </span>
  );
}
