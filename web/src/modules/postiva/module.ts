// The mail module: its route exists, its page does not, so the navigation does not offer it.
import { Mail } from "lucide-react";
import type { ModuleDeclaration } from "../../app/moduleContract";

export const postiva: ModuleDeclaration = {
  route: "postiva",
  nav: { labelKey: "routes.postiva", icon: Mail },
  page: null,
};
