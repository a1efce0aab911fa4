// The module routes of the frame, the last route kept across restarts, and deep links:
// a target handed to a module page (app/targets.ts delivers it, at mount and while shown).
import { create } from "zustand";
import { readLocal, writeLocal } from "../prefs/localStore";

export const ROUTES = [
  "home",
  "bi",
  "pdf",
  "foldane",
  "kalora",
  "mindra",
  "scriva",
  "postiva",
  "tabrio",
  "plan-action",
  "deckaro",
  "notella",
] as const;
export type Route = (typeof ROUTES)[number];

export const LAST_ROUTE_KEY = "varelix.lastRoute";

export function isRoute(value: unknown): value is Route {
  return typeof value === "string" && (ROUTES as readonly string[]).includes(value);
}

/** The route to start on: the stored one when it is one of the routes, else "home". */
export function initialRoute(stored: string | null = readLocal(LAST_ROUTE_KEY)): Route {
  return isRoute(stored) ? stored : "home";
}

export interface DeepLink {
  readonly module: Route;
  readonly target: string;
}

/** What a start intent asks a module page to do. */
export type StartIntent =
  | { readonly kind: "new" }
  | { readonly kind: "templates" }
  | { readonly kind: "template"; readonly id: string }
  | { readonly kind: "open"; readonly path: string };

export function openIntent(path: string): string {
  return `intent:open:${path}`;
}

/** Reads a deep-link target as a start intent; any other target is no intent (null). */
export function parseStartIntent(target: string): StartIntent | null {
  if (target === "intent:new") return { kind: "new" };
  if (target === "intent:templates") return { kind: "templates" };
  const template = "intent:template:";
  if (target.startsWith(template) && target.length > template.length) return { kind: "template", id: target.slice(template.length) };
  const prefix = "intent:open:";
  if (target.startsWith(prefix) && target.length > prefix.length) return { kind: "open", path: target.slice(prefix.length) };
  return null;
}

interface RouteState {
  route: Route;
  pendingDeepLink: DeepLink | null;
  navigate(route: Route): void;
  navigateDeep(route: Route, target: string): void;
  /** Takes the pending target when it belongs to `module`; otherwise leaves it and answers null. */
  consumeDeepLink(module: Route): string | null;
}

export const useRoutes = create<RouteState>((set, get) => ({
  route: initialRoute(),
  pendingDeepLink: null,
  navigate(route) {
    writeLocal(LAST_ROUTE_KEY, route);
    set({ route });
  },
  navigateDeep(route, target) {
    writeLocal(LAST_ROUTE_KEY, route);
    set({ route, pendingDeepLink: { module: route, target } });
  },
  consumeDeepLink(module) {
    const link = get().pendingDeepLink;
    if (!link || link.module !== module) return null;
    set({ pendingDeepLink: null });
    return link.target;
  },
}));
