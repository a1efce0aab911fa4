// The frame's top bar: the module routes, opening a file, language, theme, help and profile,
// on one row at every width: the routes' names show while they fit, else only the current
// route's name beside the icons.
import { useLayoutEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { CircleHelp, FolderOpen, UserRound } from "lucide-react";
import { useRoutes } from "../routes";
import { SHOW_HELP_EVENT } from "../globalKeys";
import { openProfile } from "../leaving";
import { navigableModules } from "../moduleContract";
import { Button } from "../../ui/controls";
import { LanguageSwitch, ThemeCycleButton } from "../../ui/PreferenceSwitches";

/**
 * Whether the names fit in `nav`: measured with the names shown; once they overflow, the width
 * they needed is kept, and they come back only when the bar is that wide again.
 */
function useNamesFit(nav: React.RefObject<HTMLElement | null>, language: string): boolean {
  const [fit, setFit] = useState(true);
  const needed = useRef(0);
  useLayoutEffect(() => {
    const element = nav.current;
    if (!element) return;
    const check = () => {
      if (fit && element.scrollWidth > element.clientWidth + 1) {
        needed.current = element.scrollWidth;
        setFit(false);
      } else if (!fit && element.clientWidth >= needed.current) setFit(true);
    };
    check();
    const observer = new ResizeObserver(check);
    observer.observe(element);
    return () => observer.disconnect();
  }, [nav, fit, language]);
  // Another language has names of other widths: measured again with them shown.
  useLayoutEffect(() => setFit(true), [language]);
  return fit;
}

export function TopBar({ onOpenFile }: { onOpenFile(): void }) {
  const { t, i18n } = useTranslation("shell");
  const route = useRoutes((s) => s.route);
  const navigate = useRoutes((s) => s.navigate);
  const nav = useRef<HTMLElement>(null);
  const namesFit = useNamesFit(nav, i18n.language);
  return (
    <header className="flex items-center gap-2 border-b border-line bg-panel px-3 py-1" data-testid="top-bar" data-names={namesFit ? "all" : "current"}>
      <span className="mr-2 shrink-0 font-semibold tracking-wide">VARELIX</span>
      <nav ref={nav} aria-label={t("topBar.modules")} className="flex min-w-0 flex-1 flex-nowrap gap-0.5 overflow-hidden">
        {navigableModules().map(({ route: value, nav }) => {
          const Icon = nav.icon;
          return (
            <Button
              key={value}
              className="shrink-0"
              variant={value === route ? "secondary" : "ghost"}
              aria-current={value === route ? "page" : undefined}
              data-testid={`nav-${value}`}
              title={t(nav.labelKey)}
              onClick={() => navigate(value)}
            >
              <Icon className="h-4 w-4 shrink-0" />
              {(namesFit || value === route) && <span className="whitespace-nowrap">{t(nav.labelKey)}</span>}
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
