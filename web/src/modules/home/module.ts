// The home page: the start of the program and the page of every route without its own.
import { Home } from "lucide-react";
import type { ModuleDeclaration } from "../../app/moduleContract";

export const home: ModuleDeclaration = {
  route: "home",
  nav: { labelKey: "routes.home", icon: Home },
  page: { load: () => import("./HomePage"), intents: [] },
};
