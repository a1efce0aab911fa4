// The frame's top bar: the module routes, opening a file, language, theme, help and profile,
// on one row at every width: every route's name from 1536 px, the current route's name from
// 1024 px, the icons alone below. Fixed by the width alone, so nothing moves under the pointer.
import { useTranslation } from "react-i18next";
import { CircleHelp, FolderOpen, UserRound } from "lucide-react";
import { useRoutes } from "../routes";
import { SHOW_HELP_EVENT } from "../globalKeys";
import { openProfile } from "../leaving";
import { navigableModules } from "../moduleContract";
import { Button } from "../../ui/controls";
import { LanguageSwitch, ThemeCycleButton } from "../../ui/PreferenceSwitches";

export function TopBar({ onOpenFile }: { onOpenFile(): void }) {
  const { t } = useTranslation("shell");
  const route = useRoutes((s) => s.route);
  const navigate = useRoutes((s) => s.navigate);
  return (
    <header className="flex items-center gap-2 border-b border-line bg-panel px-3 py-1" data-testid="top-bar">
      <span className="mr-2 shrink-0 font-semibold tracking-wide">VARELIX</span>
      <nav aria-label={t("topBar.modules")} className="flex min-w-0 flex-1 flex-nowrap gap-0.5 overflow-hidden">
        {navigableModules().map(({ route: value, nav }) => {
          const Icon = nav.icon;
          return (
            <Button
              key={value}
              className="shrink-0 max-lg:px-2!"
              variant={value === route ? "secondary" : "ghost"}
              aria-current={value === route ? "page" : undefined}
              data-testid={`nav-${value}`}
              title={t(nav.labelKey)}
              onClick={() => navigate(value)}
            >
              <Icon className="h-4 w-4 shrink-0" />
              <span className={`whitespace-nowrap ${value === route ? "hidden lg:inline" : "hidden 2xl:inline"}`}>{t(nav.labelKey)}</span>
            </Button>
          );
        })}
      </nav>
      <Button variant="ghost" title={t("topBar.open")} aria-label={t("topBar.open")} onClick={onOpenFile}>
        <FolderOpen className="h-4 w-4" />
      </Button>
      <LanguageSwitch />
      <ThemeCycleButton />
      <Button
        variant="ghost"
        data-testid="help-button"
        title={t("topBar.help")}
        aria-label={t("topBar.help")}
        onClick={() => window.dispatchEvent(new Event(SHOW_HELP_EVENT))}
      >
        <CircleHelp className="h-4 w-4" />
      </Button>
      <Button variant="ghost" data-testid="profile-button" title={t("topBar.profile")} aria-label={t("topBar.profile")} onClick={() => void openProfile()}>
        <UserRound className="h-4 w-4" />
      </Button>
    </header>
  );
}
