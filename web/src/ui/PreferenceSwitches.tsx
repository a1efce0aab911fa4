// The language switch and the theme controls, shown on every screen of the gate and in the top bar.
import { Languages, Moon, MoonStar, Sun } from "lucide-react";
import { useTranslation } from "react-i18next";
import { THEMES, usePrefs, type Theme } from "../prefs/theme";
import { Button } from "./controls";

const THEME_ICONS: Record<Theme, typeof Sun> = { light: Sun, dark: Moon, night: MoonStar };

export function LanguageSwitch() {
  const { t, i18n } = useTranslation("common");
  const next = i18n.language?.startsWith("fr") ? "en" : "fr";
  return (
    <Button variant="ghost" data-testid="language-switch" title={t("language.label")} onClick={() => void i18n.changeLanguage(next)}>
      <Languages className="h-4 w-4" />
      {t(`language.${next}`)}
    </Button>
  );
}

export function ThemeCycleButton() {
  const { t } = useTranslation("shell");
  const theme = usePrefs((s) => s.theme);
  const cycleTheme = usePrefs((s) => s.cycleTheme);
  const Icon = THEME_ICONS[theme];
  return (
    <Button variant="ghost" data-testid="theme-cycle" title={t("theme.cycle")} aria-label={t("theme.cycle")} onClick={cycleTheme}>
      <Icon className="h-4 w-4" />
    </Button>
  );
}

/** One button per theme, labelled with the theme's name. */
export function ThemeButtons() {
  const { t } = useTranslation("shell");
  const theme = usePrefs((s) => s.theme);
  const setTheme = usePrefs((s) => s.setTheme);
  return (
    <div className="flex gap-2" role="group" aria-label={t("theme.label")}>
      {THEMES.map((value) => {
        const Icon = THEME_ICONS[value];
        return (
          <Button key={value} variant={value === theme ? "primary" : "secondary"} aria-pressed={value === theme} onClick={() => setTheme(value)}>
            <Icon className="h-4 w-4" />
            {t(`theme.${value}`)}
          </Button>
        );
      })}
    </div>
  );
}
