// The reminder to set up automatic backups: shown until they are on with a folder, and
// again 30 days after the user put it off.
import { useTranslation } from "react-i18next";
import { ShieldAlert } from "lucide-react";
import { openProfile } from "../../app/leaving";
import { Button } from "../../ui/controls";
import { reminderShown, useAutoBackup } from "../backup";

export function BackupReminder() {
  const { t } = useTranslation("home");
  const settings = useAutoBackup((s) => s.settings);
  const update = useAutoBackup((s) => s.update);
  if (!reminderShown(settings, Date.now())) return null;
  return (
    <section data-testid="home-backup-reminder" className="flex items-center gap-3 rounded-xl border border-line bg-panel p-4">
      <ShieldAlert className="h-6 w-6 text-accent" />
      <p className="flex-1 text-sm">{t("backupReminder.text")}</p>
      <Button onClick={() => void openProfile("backup")}>{t("backupReminder.setUp")}</Button>
      <Button variant="ghost" onClick={() => update({ reminderDismissedAt: Date.now() })}>
        {t("backupReminder.later")}
      </Button>
    </section>
  );
}
