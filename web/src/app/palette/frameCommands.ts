// The commands the frame offers on every screen: going to a module, starting a new file,
// the theme, backups, help, going home, the quick captures, reporting a problem and
// checking for an update. Registered while the frame is mounted.
import { usePrefs, type Theme } from "../../prefs/theme";
import { useRoutes, type Route } from "../routes";
import type { Command } from "./registry";

interface Named {
  readonly route: Route;
  readonly fr: string;
  readonly en: string;
  readonly keywords: readonly string[];
}

/** The active modules, in the order the palette lists them. */
export const PALETTE_MODULES: readonly Named[] = [
  { route: "scriva", fr: "Traitement de texte", en: "Word processor", keywords: ["scriva", "document", "texte"] },
  { route: "tabrio", fr: "Tableur", en: "Spreadsheet", keywords: ["tabrio", "classeur", "tableau"] },
  { route: "deckaro", fr: "Présentations", en: "Presentations", keywords: ["deckaro", "diaporama", "slides"] },
  { route: "pdf", fr: "Outils PDF", en: "PDF tools", keywords: ["pdf"] },
  { route: "notella", fr: "Notes", en: "Notes", keywords: ["notella", "note"] },
  { route: "kalora", fr: "Agenda", en: "Calendar", keywords: ["kalora", "calendrier", "événement"] },
  { route: "plan-action", fr: "Plan d'action", en: "Action plan", keywords: ["actions", "tâches", "todo"] },
  { route: "foldane", fr: "Fichiers", en: "Files", keywords: ["foldane", "explorateur", "dossiers"] },
  { route: "bi", fr: "Analyse de données", en: "Data analysis", keywords: ["bi", "données", "graphiques"] },
  { route: "mindra", fr: "Assistant IA", en: "AI assistant", keywords: ["mindra", "ia", "assistant"] },
];

const CREATABLE: readonly Named[] = [
  { route: "scriva", fr: "Nouveau document", en: "New document", keywords: ["créer", "document"] },
  { route: "tabrio", fr: "Nouveau classeur", en: "New workbook", keywords: ["créer", "classeur"] },
  { route: "deckaro", fr: "Nouvelle présentation", en: "New presentation", keywords: ["créer", "présentation"] },
  { route: "pdf", fr: "Nouveau PDF (page blanche)", en: "New PDF (blank page)", keywords: ["créer", "pdf"] },
];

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

export function frameCommands(effects: FrameEffects): Command[] {
  const routes = () => useRoutes.getState();
  const global = { context: "global" } as const;
  return [
    ...PALETTE_MODULES.map((module) => ({
      ...global,
      id: `navigation.${module.route}`,
      label: { fr: `Ouvrir : ${module.fr}`, en: `Open: ${module.en}` },
      keywords: ["ouvrir", "aller", ...module.keywords],
      category: "navigation",
      action: () => routes().navigate(module.route),
    })),
    ...CREATABLE.map((module) => ({
      ...global,
      id: `create.${module.route}`,
      label: { fr: module.fr, en: module.en },
      keywords: ["nouveau", ...module.keywords],
      category: "create",
      action: () => routes().navigateDeep(module.route, "intent:new"),
    })),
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
