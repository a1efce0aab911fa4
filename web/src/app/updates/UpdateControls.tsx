// What the update banner and the profile's updates section share: the state's text and the
// button that installs the update (automatic installations) or opens the download page.
import { useTranslation } from "react-i18next";
import type { TFunction } from "i18next";
import { openExternal } from "../api";
import { Button } from "../../ui/controls";
import { runCommand } from "../../ui/runCommand";
import { useUpdates, type UpdateStatus } from "./updateState";

export function statusText(status: UpdateStatus, t: TFunction): string {
  switch (status.phase) {
    case "idle":
      return "";
    case "checking":
      return t("updates.checking");
    case "upToDate":
      return t("updates.upToDate", { time: new Date(status.checkedAt).toLocaleTimeString() });
    case "available":
      return t("update.newVersion", { version: status.version });
    case "installing":
      return t("update.installing");
    case "error":
      return "detail" in status.message ? t(status.message.key, { detail: status.message.detail }) : t(status.message.key);
  }
}

export function InstallOrDownloadButton() {
  const { t } = useTranslation("settings");
  const status = useUpdates((s) => s.status);
  const mode = useUpdates((s) => s.mode);
  const install = useUpdates((s) => s.install);
  if (status.phase !== "available" && status.phase !== "installing") return null;
  if (mode === "auto")
    return (
      <Button data-testid="update-install" disabled={status.phase === "installing"} onClick={() => void install()}>
        {status.phase === "installing" ? t("update.installing") : t("update.install")}
      </Button>
    );
  return <Button onClick={() => void runCommand(() => openExternal({ kind: "site", path: "/download" }))}>{t("update.download")}</Button>;
}
