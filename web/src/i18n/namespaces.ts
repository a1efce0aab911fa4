// The translation namespaces: one per area of the interface, each in French and English.
export const NAMESPACES = [
  "common",
  "auth",
  "home",
  "shell",
  "foldane",
  "kalora",
  "tabrio",
  "scriva",
  "commandPalette",
  "plan-action",
  "settings",
  "deckaro",
  "mail-merge",
  "deckaro-shapes",
  "deckaro-present",
  "deckaro-overlays",
  "notella",
  "mindra",
  "cadenzo",
  "postiva",
  "bi",
  "pdf",
  "exchange",
] as const;
export type Namespace = (typeof NAMESPACES)[number];

export const LANGUAGES = ["fr", "en"] as const;
export type Language = (typeof LANGUAGES)[number];

export const LANGUAGE_KEY = "varelix-language";
