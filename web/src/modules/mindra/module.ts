// The assistant's declaration for the shell: its page (the AI in use, the log of exchanges
// that left the computer, the local MCP server); it has no items to search or reopen.
import { Sparkles } from "lucide-react";
import type { ModuleDeclaration } from "../../app/moduleContract";

export const mindra: ModuleDeclaration = {
  route: "mindra",
  nav: { labelKey: "routes.mindra", icon: Sparkles, name: { fr: "Assistant IA", en: "AI assistant" }, keywords: ["mindra", "ia", "assistant"] },
  page: { load: () => import("./page/MindraPage"), intents: [] },
};
