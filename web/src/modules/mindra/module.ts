// The assistant as the shell knows it today: a navigation entry and no page yet.
import { Sparkles } from "lucide-react";
import type { ModuleDeclaration } from "../../app/moduleContract";

export const mindra: ModuleDeclaration = {
  route: "mindra",
  nav: { labelKey: "routes.mindra", icon: Sparkles, name: { fr: "Assistant IA", en: "AI assistant" }, keywords: ["mindra", "ia", "assistant"] },
  page: null,
};
