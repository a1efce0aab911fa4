// The profile page's updates section: the installed version, the automatic check switch,
// the check button and the state of the last check.
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { Button, CheckField, Panel } from "../../ui/controls";
import { InstallOrDownloadButton, statusText } from "./UpdateControls";
import { INSTALLED_VERSION, isPreview, useUpdates } from "./updateState";

export function UpdatesSection() {
  const { t } = useTranslation("settings");
  const { status, auto, mode, setAuto, check, loadMode } = useUpdates();

  useEffect(() => void loadMode(), [loadMode]);

  return (
    <Panel>
      <section id="updates" data-testid="updates-section" className="flex flex-col gap-3">
        <h2 className="text-lg font-semibold">{t("updates.title")}</h2>
        <p className="text-sm">
          {t("updates.installed", { version: INSTALLED_VERSION })}
          {isPreview(INSTALLED_VERSION) && <span className="ml-2 rounded bg-page px-1 text-xs">{t("updates.preview")}</span>}
        </p>
        {mode === "store" ? (
          <p className="text-sm text-muted">{t("updates.store")}</p>
        ) : (
          <CheckField checked={auto} onChange={setAuto}>
            {t("updates.auto")}
          </CheckField>
        )}
        {mode === "package" && <p className="text-sm text-muted">{t("update.packageText")}</p>}
        {mode === "portable" && <p className="text-sm text-muted">{t("update.portableText")}</p>}
        <div className="flex flex-wrap items-center gap-2">
          <Button variant="secondary" disabled={status.phase === "checking" || status.phase === "installing"} onClick={() => void check()}>
            {t("updates.checkNow")}
          </Button>
          <InstallOrDownloadButton />
        </div>
        <p data-testid="update-status" className="text-sm" role="status">
          {statusText(status, t)}
        </p>
      </section>
    </Panel>
  );
}
