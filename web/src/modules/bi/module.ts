// The dashboards as the shell knows them today: a navigation entry and no page yet.
import { BarChart3 } from "lucide-react";
import type { ModuleDeclaration } from "../../app/moduleContract";

export const bi: ModuleDeclaration = {
  route: "bi",
  nav: { labelKey: "routes.bi", icon: BarChart3, name: { fr: "Analyse de données", en: "Data analysis" }, keywords: ["bi", "données", "graphiques"] },
  page: null,
};
