// The frame's top bar: the module routes, opening a file, language, theme, help and profile,
// on one row at every width: the routes' names show while they fit, else only the current
// route's name, else the icons alone.
import { useLayoutEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { CircleHelp, FolderOpen, UserRound } from "lucide-react";
import { useRoutes } from "../routes";
import { SHOW_HELP_EVENT } from "../globalKeys";
import { openProfile } from "../leaving";
import { navigableModules } from "../moduleContract";
import { Button } from "../../ui/controls";
import { LanguageSwitch, ThemeCycleButton } from "../../ui/PreferenceSwitches";

/** How many names the routes show: all, the current route's only, or none. */
type Names = "all" | "current" | "none";
const LEVELS: readonly Names[] = ["all", "current", "none"];

/**
 * The most names that fit in `nav`, measured with them shown: when they overflow, the width
 * they needed is kept and one level fewer is tried; they come back once the bar is that wide.
 */
function useNamesThatFit(nav: React.RefObject<HTMLElement | null>, language: string): Names {
  const [level, setLevel] = useState(0);
  const needed = useRef<number[]>([]);
  useLayoutEffect(() => {
    const element = nav.current;
    if (!element) return;
    const check = () => {
      if (level < LEVELS.length - 1 && element.scrollWidth > element.clientWidth + 1) {
        needed.current[level] = element.scrollWidth;
        setLevel(level + 1);
      } else if (level > 0 && element.clientWidth >= (needed.current[level - 1] ?? Infinity)) setLevel(level - 1);
    };
    check();
    const observer = new ResizeObserver(check);
    observer.observe(element);
    return () => observer.disconnect();
  }, [nav, level, language]);
  // Another language has names of other widths: measured again from all of them.
  useLayoutEffect(() => {
    needed.current = [];
    setLevel(0);
  }, [language]);
  return LEVELS[level];
}

export function TopBar({ onOpenFile }: { onOpenFile(): void }) {
  const { t, i18n } = useTranslation("shell");
  const route = useRoutes((s) => s.route);
  const navigate = useRoutes((s) => s.navigate);
  const nav = useRef<HTMLElement>(null);
  const names = useNamesThatFit(nav, i18n.language);
  return (
    <header className="flex items-center gap-2 border-b border-line bg-panel px-3 py-1" data-testid="top-bar" data-names={names}>
      <span className="mr-2 shrink-0 font-semibold tracking-wide">VARELIX</span>
      <nav ref={nav} aria-label={t("topBar.modules")} className="flex min-w-0 flex-1 flex-nowrap gap-0.5 overflow-hidden">
        {navigableModules().map(({ route: value, nav }) => {
          const Icon = nav.icon;
          return (
            <Button
              key={value}
              className={names === "all" ? "shrink-0" : "shrink-0 px-2!"}
              variant={value === route ? "secondary" : "ghost"}
              aria-current={value === route ? "page" : undefined}
              data-testid={`nav-${value}`}
              title={t(nav.labelKey)}
              onClick={() => navigate(value)}
            >
              <Icon className="h-4 w-4 shrink-0" />
              {(names === "all" || (names === "current" && value === route)) && <span className="whitespace-nowrap">{t(nav.labelKey)}</span>}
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
