// Interface theme and font family: kept in local storage, applied as attributes of the
// document element so that the style sheet alone decides what they look like.
import { create } from "zustand";
import { readLocal, writeLocal } from "./localStore";

export const THEMES = ["light", "dark", "night"] as const;
export type Theme = (typeof THEMES)[number];

export const FONT_FAMILIES = [
  "default",
  "atkinson",
  "inter",
  "manrope",
  "dm-sans",
  "lato",
  "lora",
  "merriweather",
  "playfair",
  "jetbrains",
  "fira-code",
  "ibm-plex-mono",
  "bebas",
  "oswald",
] as const;
export type FontFamily = (typeof FONT_FAMILIES)[number];

export const THEME_KEY = "varelix-theme";
export const FONT_KEY = "varelix-font-family";

export function parseTheme(value: string | null): Theme {
  return (THEMES as readonly string[]).includes(value ?? "") ? (value as Theme) : "light";
}

export function parseFontFamily(value: string | null): FontFamily {
  return (FONT_FAMILIES as readonly string[]).includes(value ?? "") ? (value as FontFamily) : "default";
}

export function nextTheme(theme: Theme): Theme {
  return THEMES[(THEMES.indexOf(theme) + 1) % THEMES.length];
}

interface PrefsState {
  theme: Theme;
  fontFamily: FontFamily;
  setTheme(theme: Theme): void;
  cycleTheme(): void;
  setFontFamily(font: FontFamily): void;
}

export const usePrefs = create<PrefsState>((set, get) => ({
  theme: parseTheme(readLocal(THEME_KEY)),
  fontFamily: parseFontFamily(readLocal(FONT_KEY)),
  setTheme(theme) {
    writeLocal(THEME_KEY, theme);
    set({ theme });
  },
  cycleTheme() {
    get().setTheme(nextTheme(get().theme));
  },
  setFontFamily(fontFamily) {
    writeLocal(FONT_KEY, fontFamily);
    set({ fontFamily });
  },
}));

/** Keeps `data-theme` and `data-font` of the document element in step with the store; returns the release. */
export function installPreferenceAppliers(root: HTMLElement = document.documentElement): () => void {
  const apply = (state: Pick<PrefsState, "theme" | "fontFamily">) => {
    root.setAttribute("data-theme", state.theme);
    root.setAttribute("data-font", state.fontFamily);
  };
  apply(usePrefs.getState());
  return usePrefs.subscribe(apply);
}
