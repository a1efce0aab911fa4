// The presentations module as the shell knows it: its page and targets, its search over the
// decks' names and its recent decks.
import { Presentation } from "lucide-react";
import type { ModuleDeclaration } from "../../app/moduleContract";
import { matchesQuery } from "../../app/search/globalSearch";
import { listDecks } from "./api";

export const deckaro: ModuleDeclaration = {
  route: "deckaro",
  nav: { labelKey: "routes.deckaro", icon: Presentation, name: { fr: "Présentations", en: "Presentations" }, keywords: ["deckaro", "diaporama", "slides"] },
  page: {
    load: () => import("./DeckaroPage"),
    intents: ["new", "templates", "open"],
    extensions: ["pptx", "odp"],
    artefact: "deckaro_deck",
    create: { label: { fr: "Nouvelle présentation", en: "New presentation" }, keywords: ["créer", "présentation"] },
  },
  search: {
    labelKey: "search.modules.deckaro",
    run: async (query, limit) =>
      (await listDecks())
        .filter((deck) => matchesQuery(query, deck.name))
        .slice(0, limit)
        .map((deck) => ({ module: "deckaro", target: deck.id, title: deck.name, detail: "" })),
  },
  recent: async (limit) =>
    [...(await listDecks())]
      .sort((a, b) => b.updated_at - a.updated_at)
      .slice(0, limit)
      .map((deck) => ({ module: "deckaro", target: deck.id, title: deck.name, updatedAt: deck.updated_at })),
  sources: { sourceTypes: ["deckaro_deck"], targetOf: (_type, id) => id },
};
