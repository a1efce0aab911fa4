// The home page: what was edited lately, the open actions, tiles to start a file, every
// module by theme, and the reminder to set up automatic backups.
import { useTranslation } from "react-i18next";
import { BackupReminder } from "./BackupReminder";
import { OpenActionsPanel } from "./OpenActionsPanel";
import { RecentPanel } from "./RecentPanel";
import { AllApps, StartTiles } from "./StartTiles";

export default function HomePage() {
  const { t } = useTranslation("home");
  return (
    <div data-testid="module-home" className="mx-auto flex max-w-6xl flex-col gap-6 p-6">
      <h1 className="text-2xl font-semibold">{t("title")}</h1>
      <BackupReminder />
      <div className="grid gap-4 lg:grid-cols-2">
        <RecentPanel />
        <OpenActionsPanel />
      </div>
      <StartTiles />
      <AllApps />
    </div>
  );
}
