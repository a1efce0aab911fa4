// The backup section of the profile page: a backup made on demand into a file the user
// names, and the settings and status of the automatic backup.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { DatabaseBackup, FolderOpen } from "lucide-react";
import { Switch } from "radix-ui";
import { chooseFolder, chooseSavePath } from "../../ipc/dialog";
import { errorMessage } from "../../ipc/errors";
import { Button, Panel } from "../../ui/controls";
import { runCommand } from "../../ui/runCommand";
import { createBackup } from "./api";
import { useAutoBackup, type AttemptAnswer, type Frequency } from "./autoBackup";
import { BACKUP_EXTENSION, defaultBackupName, mebibytes } from "./sizes";

export const BACKUP_ANCHOR = "sauvegarde";

export function BackupSection() {
  const { t } = useTranslation("settings");
  return (
    <Panel className="flex flex-col gap-4">
      <h2 id={BACKUP_ANCHOR} className="flex items-center gap-2 text-lg font-semibold" data-testid="backup-section">
        <DatabaseBackup className="h-5 w-5" />
        {t("backup.title")}
      </h2>
      <BackupOnDemand />
      <AutomaticBackup />
    </Panel>
  );
}

function BackupOnDemand() {
  const { t } = useTranslation("settings");
  const [creating, setCreating] = useState(false);

  const create = async () => {
    const destination = await runCommand(() =>
      chooseSavePath(defaultBackupName(new Date()), [{ name: t("backup.fileFilter"), extensions: [BACKUP_EXTENSION] }]),
    );
    if (!destination.ok || destination.value === null) return;
    const destPath = destination.value;
    const outcome = await runCommand(() => createBackup(destPath), {
      busy: setCreating,
      failureText: (error) => t("backup.failed", { error: errorMessage(error) }),
    });
    if (outcome.ok) toast.success(t("backup.success", { size: mebibytes(outcome.value.fileSize), path: outcome.value.path }));
  };

  return (
    <div className="flex flex-col gap-2">
      <p className="text-sm text-muted">{t("backup.hint")}</p>
      <div>
        <Button data-testid="backup-create" disabled={creating} onClick={() => void create()}>
          {creating ? t("backup.creating") : t("backup.create")}
        </Button>
      </div>
    </div>
  );
}

function AutomaticBackup() {
  const { t, i18n } = useTranslation("settings");
  const settings = useAutoBackup((s) => s.settings);
  const running = useAutoBackup((s) => s.running);
  const { update, runNow } = useAutoBackup.getState();

  const announce = (answer: AttemptAnswer) => {
    if (answer === "ok") toast.success(t("autoBackup.done"));
    else if (answer === "folder") toast.error(t("autoBackup.errorFolder"));
    else if (answer === "other") toast.error(t("autoBackup.errorOther"));
  };

  const pickFolder = async (): Promise<string | null> => {
    const chosen = await runCommand(() => chooseFolder(t("autoBackup.chooseTitle")));
    if (!chosen.ok || chosen.value === null) return null;
    update({ dir: chosen.value, lastError: null });
    return chosen.value;
  };

  const toggle = async (on: boolean) => {
    if (!on) return update({ enabled: false });
    if (settings.dir === null && (await pickFolder()) === null) return;
    update({ enabled: true });
    announce(await runNow());
  };

  const lastSuccess =
    settings.lastSuccessAt === null
      ? t("autoBackup.statusNever")
      : t("autoBackup.statusLast", {
          date: new Intl.DateTimeFormat(i18n.language, { dateStyle: "medium", timeStyle: "short" }).format(settings.lastSuccessAt),
        });

  return (
    <div className="flex flex-col gap-3 border-t border-line pt-4" data-testid="auto-backup">
      <h3 className="font-semibold">{t("autoBackup.title")}</h3>
      <label className="flex items-center gap-3 text-sm">
        <Switch.Root
          data-testid="auto-backup-switch"
          checked={settings.enabled && settings.dir !== null}
          onCheckedChange={(on) => void toggle(on)}
          className="relative h-5 w-9 shrink-0 rounded-full border border-line bg-panel data-[state=checked]:border-accent data-[state=checked]:bg-accent"
        >
          <Switch.Thumb className="block h-4 w-4 translate-x-0.5 rounded-full bg-ink transition-transform data-[state=checked]:translate-x-4 data-[state=checked]:bg-accent-ink" />
        </Switch.Root>
        {t("autoBackup.enable")}
      </label>
      <div className="flex flex-wrap items-center gap-2 text-sm">
        <span className="text-muted">{t("autoBackup.folder")}</span>
        <span data-testid="auto-backup-folder" className="break-all">
          {settings.dir ?? t("autoBackup.noFolder")}
        </span>
        <Button variant="secondary" onClick={() => void pickFolder()}>
          <FolderOpen className="h-4 w-4" />
          {t("autoBackup.chooseFolder")}
        </Button>
      </div>
      <label className="flex items-center gap-2 text-sm">
        <span className="text-muted">{t("autoBackup.frequency")}</span>
        <select
          data-testid="auto-backup-frequency"
          className="rounded border border-line bg-panel px-2 py-1"
          value={settings.frequency}
          onChange={(e) => update({ frequency: e.target.value as Frequency })}
        >
          <option value="daily">{t("autoBackup.daily")}</option>
          <option value="weekly">{t("autoBackup.weekly")}</option>
        </select>
      </label>
      <p className="text-sm" data-testid="auto-backup-status">
        {lastSuccess}
        {settings.lastError !== null && (
          <span className="ml-2 text-danger">
            {t(settings.lastError === "folder" ? "autoBackup.statusFolder" : "autoBackup.statusOther")}
          </span>
        )}
      </p>
      <div>
        <Button variant="secondary" data-testid="auto-backup-now" disabled={settings.dir === null || running} onClick={() => void runNow().then(announce)}>
          {t("autoBackup.now")}
        </Button>
      </div>
    </div>
  );
}
