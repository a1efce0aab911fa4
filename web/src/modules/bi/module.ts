// What the dashboards module tells the shell: its page (a dashboard id opens that dashboard;
// "intent:new" and the sample template start one), its dashboards as recent items and search
// hits (matched by name: the commands offer no search of their own), and its palette entries.
import { BarChart3 } from "lucide-react";
import type { ModuleDeclaration, RecentEntry, SearchHit } from "../../app/moduleContract";
import { listDashboards } from "./api";
import { closeEditor, openEditor, runEditor, useBi } from "./store";

const SAMPLE_TARGET = "intent:template:sample";

function folded(text: string): string {
  return text.toLowerCase().normalize("NFD").replace(/[\u0300-\u036f]/g, "");
}

/** The dashboards whose name holds every word of `query`, in the list's order (most recent first). */
export async function searchDashboards(query: string, limit: number): Promise<SearchHit[]> {
  const words = folded(query).split(/\s+/).filter(Boolean);
  if (words.length === 0) return [];
  const dashboards = await listDashboards();
  return dashboards
    .filter((dashboard) => words.every((word) => folded(dashboard.name).includes(word)))
    .slice(0, limit)
    .map((dashboard) => ({ module: "bi", target: dashboard.id, title: dashboard.name, detail: new Date(dashboard.updated_at).toLocaleDateString() }));
}

export async function recentDashboards(limit: number): Promise<RecentEntry[]> {
  return (await listDashboards()).slice(0, limit).map((dashboard) => ({ module: "bi", target: dashboard.id, title: dashboard.name, updatedAt: dashboard.updated_at }));
}

export const bi: ModuleDeclaration = {
  route: "bi",
  nav: { labelKey: "routes.bi", icon: BarChart3, name: { fr: "Analyse de données", en: "Data analysis" }, keywords: ["bi", "données", "graphiques", "tableau de bord", "dashboard"] },
  page: {
    load: () => import("./BiPage"),
    intents: ["new", "template", "templates"],
    artefact: "bi_dashboard",
    create: { label: { fr: "Nouveau tableau de bord", en: "New dashboard" }, keywords: ["créer", "analyse", "bi", "dashboard"] },
  },
  search: { labelKey: "search.modules.bi", run: searchDashboards },
  recent: recentDashboards,
  commands: (shell) => [
    {
      id: "bi.sampleDashboard",
      label: { fr: "Tableau de bord d'exemple (données de démonstration)", en: "Sample dashboard (demonstration data)" },
      keywords: ["exemple", "sample", "démo", "ventes", "analyse"],
      category: "create",
      context: "global",
      icon: BarChart3,
      action: () => shell.open("bi", SAMPLE_TARGET),
    },
    {
      id: "bi.newQuery",
      label: { fr: "Nouvelle requête SQL", en: "New SQL query" },
      keywords: ["sql", "requête", "tuile", "query", "tile"],
      category: "bi",
      context: "bi",
      action: () => openEditor(null),
      disabled: () => useBi.getState().open === null,
    },
    {
      id: "bi.runQuery",
      label: { fr: "Exécuter la requête", en: "Run the query" },
      keywords: ["sql", "exécuter", "run"],
      category: "bi",
      context: "bi",
      shortcutHint: "Ctrl+Enter",
      action: () => void runEditor(),
      disabled: () => useBi.getState().editor === null,
    },
    {
      id: "bi.closeQuery",
      label: { fr: "Fermer l'éditeur de requête", en: "Close the query editor" },
      category: "bi",
      context: "bi",
      action: closeEditor,
      disabled: () => useBi.getState().editor === null,
    },
  ],
  sources: { sourceTypes: ["bi_dashboard"], targetOf: (_type, id) => id },
};
