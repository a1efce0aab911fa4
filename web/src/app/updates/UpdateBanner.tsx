// The banner, bottom right, that offers a found update until the user puts it off.
import { useTranslation } from "react-i18next";
import { Button } from "../../ui/controls";
import { InstallOrDownloadButton } from "./UpdateControls";
import { useUpdates } from "./updateState";

export function UpdateBanner() {
  const { t } = useTranslation("settings");
  const status = useUpdates((s) => s.status);
  const dismissed = useUpdates((s) => s.dismissed);
  const mode = useUpdates((s) => s.mode);
  if (dismissed || (status.phase !== "available" && status.phase !== "installing")) return null;
  const text = mode === "package" ? "update.packageText" : mode === "auto" ? "update.newVersion" : "update.portableText";
  return (
    <aside
      role="status"
      data-testid="update-banner"
      className="fixed right-4 bottom-4 z-40 flex w-80 flex-col gap-2 rounded-xl border border-line bg-panel p-4 font-ui text-ink shadow-lg"
    >
      <p className="font-semibold">{t("update.title")}</p>
      <p className="text-sm">{t(text, { version: status.version })}</p>
      {status.phase === "installing" && (
        <div className="h-1.5 w-full overflow-hidden rounded bg-page" role="progressbar" aria-valuenow={status.progress === null ? undefined : Math.round(status.progress * 100)}>
          {/* Until the download announces its length, the bar only says that work goes on. */}
          <div className={`h-full bg-accent ${status.progress === null ? "animate-pulse" : ""}`} style={{ width: status.progress === null ? "100%" : `${Math.round(status.progress * 100)}%` }} />
        </div>
      )}
      <div className="flex justify-end gap-2">
        <Button variant="ghost" onClick={() => useUpdates.getState().dismiss()}>
          {t("update.later")}
        </Button>
        <InstallOrDownloadButton />
      </div>
    </aside>
  );
}
