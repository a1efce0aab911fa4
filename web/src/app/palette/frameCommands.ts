// The commands the frame offers on every screen: going to a module, starting a new file,
// the theme, backups, help, going home, the quick captures, reporting a problem and
// checking for an update. Registered while the frame is mounted.
import { usePrefs, type Theme } from "../../prefs/theme";
import { navigableModules, type ModuleDeclaration } from "../moduleContract";
import { useRoutes } from "../routes";
import type { Command } from "./registry";

const THEMES: readonly { readonly theme: Theme; readonly fr: string; readonly en: string }[] = [
  { theme: "light", fr: "Thème clair", en: "Light theme" },
  { theme: "dark", fr: "Thème sombre", en: "Dark theme" },
  { theme: "night", fr: "Thème nuit", en: "Night theme" },
];

/** What the frame's commands do beyond routing and the theme. */
export interface FrameEffects {
  openBackup(): void;
  openGuide(): void;
  reportProblem(): void;
  checkForUpdate(): void;
}

const raise = (event: string) => () => window.dispatchEvent(new Event(event));

export function frameCommands(effects: FrameEffects, declared: readonly ModuleDeclaration[] = navigableModules()): Command[] {
  const routes = () => useRoutes.getState();
  const global = { context: "global" } as const;
  return [
    ...declared.flatMap(({ route, nav }) =>
      nav.name
        ? [
            {
              ...global,
              id: `navigation.${route}`,
              label: { fr: `Ouvrir : ${nav.name.fr}`, en: `Open: ${nav.name.en}` },
              keywords: ["ouvrir", "aller", ...(nav.keywords ?? [])],
              category: "navigation",
              action: () => routes().navigate(route),
            },
          ]
        : [],
    ),
    ...declared.flatMap(({ route, page }) =>
      page?.create && page.intents.includes("new")
        ? [
            {
              ...global,
              id: `create.${route}`,
              label: page.create.label,
              keywords: ["nouveau", ...page.create.keywords],
              category: "create",
              action: () => routes().navigateDeep(route, "intent:new"),
            },
          ]
        : [],
    ),
    ...THEMES.map(({ theme, fr, en }) => ({
      ...global,
      id: `theme.${theme}`,
      label: { fr, en },
      keywords: ["thème", "apparence", "theme"],
      category: "theme",
      action: () => usePrefs.getState().setTheme(theme),
    })),
    {
      ...global,
      id: "account.backup",
      label: { fr: "Sauvegarde de mes données", en: "Back up my data" },
      keywords: ["sauvegarde", "backup", "profil"],
      category: "account",
      action: effects.openBackup,
    },
    { ...global, id: "help.guide", label: { fr: "Ouvrir le guide", en: "Open the guide" }, keywords: ["aide", "help", "guide"], category: "help", action: effects.openGuide },
    {
      ...global,
      id: "navigation.home",
      label: { fr: "Retour à l'accueil", en: "Back home" },
      keywords: ["accueil", "home"],
      category: "navigation",
      action: () => routes().navigate("home"),
    },
    {
      ...global,
      id: "capture.action",
      label: { fr: "Nouvelle action (capture rapide)", en: "New action (quick capture)" },
      keywords: ["action", "tâche", "capture"],
      category: "plan-action.actions",
      shortcut: "Ctrl+Shift+A",
      action: raise("varelix:action-capture"),
    },
    {
      ...global,
      id: "capture.note",
      label: { fr: "Nouvelle note (capture rapide)", en: "New note (quick capture)" },
      keywords: ["note", "capture"],
      category: "plan-action.actions",
      shortcut: "Ctrl+Shift+Q",
      action: raise("varelix:note-capture"),
    },
    {
      ...global,
      id: "system.report-problem",
      label: { fr: "Signaler un problème", en: "Report a problem" },
      keywords: ["bug", "anomalie", "rapport"],
      category: "system",
      action: effects.reportProblem,
    },
    {
      ...global,
      id: "system.check-update",
      label: { fr: "Rechercher une mise à jour", en: "Check for updates" },
      keywords: ["mise à jour", "update", "version"],
      category: "system",
      action: effects.checkForUpdate,
    },
  ];
}
