// The problem report: its subject and body, built from the form, the installation and the
// page's recent errors. The text is plain: it goes into a mail, the clipboard or a file.
import type { ErrorEntry } from "../errorRing";

export const SUPPORT_ADDRESS = "support@varelix.app";

export const SEVERITIES = ["bloquant", "gênant", "détail", "suggestion"] as const;
export type Severity = (typeof SEVERITIES)[number];

export const SEVERITY_LABELS: Readonly<Record<Severity, string>> = {
  bloquant: "Bloquant — je ne peux pas continuer",
  gênant: "Gênant — je contourne, mais c'est pénible",
  détail: "Détail — affichage, texte, petite imperfection",
  suggestion: "Suggestion — idée d'amélioration",
};

export const PLACES = [
  ["scriva", "Traitement de texte"],
  ["tabrio", "Tableur"],
  ["deckaro", "Présentations"],
  ["pdf", "PDF"],
  ["bi", "Analyse de données"],
  ["foldane", "Fichiers"],
  ["kalora", "Agenda"],
  ["notella", "Notes"],
  ["plan-action", "Plan d'action"],
  ["mindra", "Assistant IA"],
  ["home", "Accueil"],
  ["install", "Installation, démarrage, mise à jour"],
  ["other", "Autre / plusieurs endroits"],
] as const;

export function placeLabel(id: string): string {
  return PLACES.find(([place]) => place === id)?.[1] ?? "Autre / plusieurs endroits";
}

export interface ReportForm {
  readonly severity: Severity;
  readonly module: string;
  readonly doing: string;
  readonly happened: string;
  readonly expected: string;
  readonly includeTech: boolean;
}

/** The form as opened on a route, with the error an error panel passed on. */
export function openedForm(route: string, error?: string): ReportForm {
  const module = PLACES.some(([place]) => place === route) ? route : "other";
  return {
    severity: error ? "bloquant" : "gênant",
    module,
    doing: "",
    happened: error ? `Message affiché : ${error}` : "",
    expected: "",
    includeTech: true,
  };
}

export const canSend = (form: ReportForm) => form.happened.trim() !== "";

export function reportSubject(form: ReportForm, version: string): string {
  const firstLine = form.happened.split("\n")[0].trim().slice(0, 60);
  const base = `[VARELIX ${version}] ${form.severity} — ${placeLabel(form.module)}`;
  return firstLine ? `${base} — ${firstLine}` : base;
}

export interface Installation {
  readonly version: string;
  readonly portable: boolean;
  readonly userAgent: string;
  readonly language: string;
  readonly screen: { readonly width: number; readonly height: number };
  readonly window: { readonly width: number; readonly height: number };
  readonly errors: readonly ErrorEntry[];
  readonly now: Date;
}

export function systemName(userAgent: string): string {
  if (/Windows NT 10/.test(userAgent)) return "Windows 10/11";
  if (/Windows/.test(userAgent)) return "Windows";
  if (/Mac OS X|Macintosh/.test(userAgent)) return "macOS";
  if (/Linux/.test(userAgent)) return "Linux";
  return "inconnu";
}

const frenchDateTime = (date: Date) => date.toLocaleString("fr-FR");

export function reportBody(form: ReportForm, installation: Installation): string {
  const block = (title: string, text: string) => [title, text.trim() || "(non renseigné)", ""];
  const lines = [
    "RAPPORT D'ANOMALIE — VARELIX",
    `Date : ${frenchDateTime(installation.now)}`,
    `Gravité : ${SEVERITY_LABELS[form.severity]}`,
    `Où : ${placeLabel(form.module)}`,
    "",
    ...block("Ce que je faisais :", form.doing),
    ...block("Ce qui s'est passé :", form.happened),
    ...block("Ce que j'attendais :", form.expected),
  ];
  if (form.includeTech) {
    const { screen, window: view, errors } = installation;
    lines.push(
      "— Informations techniques —",
      `Version : ${installation.version}${installation.portable ? " (clé USB)" : ""}`,
      `Système : ${systemName(installation.userAgent)}`,
      `Langue : ${installation.language}`,
      `Écran : ${screen.width}×${screen.height}, fenêtre ${view.width}×${view.height}`,
    );
    if (errors.length === 0) lines.push("Erreurs récentes : aucune");
    else lines.push("Erreurs récentes :", ...errors.map((e) => `  ${frenchDateTime(new Date(e.at))} [${e.where}] ${e.message}`));
  }
  return lines.join("\n");
}

/** "rapport-varelix-2027-03-12-09-30.txt" for a report saved at 2027-03-12T09:30. */
export function reportFileName(now: Date): string {
  return `rapport-varelix-${now.toISOString().slice(0, 16).replace(/[:T]/g, "-")}.txt`;
}
