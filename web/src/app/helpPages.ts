// Which page of the offline guide belongs to a route, in the interface's language.
import type { Route } from "./routes";

const ROUTE_PAGES: Partial<Record<Route, string>> = {
  scriva: "modules/scriva",
  tabrio: "modules/tabrio",
  deckaro: "modules/deckaro",
  pdf: "modules/pdf",
  bi: "modules/analyse",
  kalora: "modules/kalora",
  "plan-action": "modules/plan-action",
  notella: "modules/notella",
  foldane: "modules/foldane",
  mindra: "modules/mindra",
};

/** Guide pages that have an English version, and its path. */
const ENGLISH_PAGES: Readonly<Record<string, string>> = {
  "": "en",
  "guide/onboarding": "en/guide/onboarding",
  "guide/raccourcis": "en/guide/shortcuts",
  "guide/themes": "en/guide/themes",
  "guide/securite": "en/guide/security",
  "community/faq": "en/community/faq",
  "community/tickets": "en/community/tickets",
};

/** The guide page for a page name in the given language; pages without an English version stay French. */
export function localisedGuidePage(page: string, language: string): string {
  return language.startsWith("en") ? (ENGLISH_PAGES[page] ?? page) : page;
}

/** The guide page for a route; routes without a module page get the guide's index (the empty page). */
export function guidePageForRoute(route: Route, language: string): string {
  return localisedGuidePage(ROUTE_PAGES[route] ?? "", language);
}
