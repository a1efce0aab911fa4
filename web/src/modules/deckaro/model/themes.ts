// The built-in themes and the font table that themes and text styles name.
import type { DeckTheme } from "./types";

const theme = (id: string, name: string, c: readonly string[], heading: string, body: string): DeckTheme => ({
  id,
  name,
  colors: { background: c[0], text: c[1], muted: c[2], accent: c[3], accent2: c[4], surface: c[5] },
  fonts: { heading, body },
});

export const BUILT_IN_THEMES: readonly DeckTheme[] = [
  theme("clair", "Clair", ["#ffffff", "#1f2933", "#6b7280", "#0f766e", "#b45309", "#f3f4f6"], "manrope", "inter"),
  theme("encre", "Encre", ["#111827", "#f9fafb", "#9ca3af", "#5eead4", "#fbbf24", "#1f2937"], "manrope", "inter"),
  theme("atelier", "Atelier", ["#f7f5f0", "#2b2a27", "#7c776c", "#9a3412", "#1d4ed8", "#ece8df"], "playfair", "lora"),
  theme("technique", "Technique", ["#ffffff", "#0f172a", "#64748b", "#1d4ed8", "#dc2626", "#e2e8f0"], "dmsans", "dmsans"),
];

export interface FontFamily {
  readonly key: string;
  readonly label: string;
  readonly value: string;
  readonly group: "a11y" | "sans" | "serif" | "mono" | "display";
}

export const FONT_FAMILIES: readonly FontFamily[] = [
  { key: "atkinson", label: "Atkinson Hyperlegible", value: '"Atkinson Hyperlegible", sans-serif', group: "a11y" },
  { key: "inter", label: "Inter", value: '"Inter", system-ui, sans-serif', group: "sans" },
  { key: "lato", label: "Lato", value: '"Lato", system-ui, sans-serif', group: "sans" },
  { key: "manrope", label: "Manrope", value: '"Manrope", system-ui, sans-serif', group: "sans" },
  { key: "dmsans", label: "DM Sans", value: '"DM Sans", system-ui, sans-serif', group: "sans" },
  { key: "lora", label: "Lora", value: '"Lora", Georgia, serif', group: "serif" },
  { key: "merriweather", label: "Merriweather", value: '"Merriweather", Georgia, serif', group: "serif" },
  { key: "playfair", label: "Playfair Display", value: '"Playfair Display", Georgia, serif', group: "serif" },
  { key: "jetbrains", label: "JetBrains Mono", value: '"JetBrains Mono", ui-monospace, monospace', group: "mono" },
  { key: "firacode", label: "Fira Code", value: '"Fira Code", ui-monospace, monospace', group: "mono" },
  { key: "bebas", label: "Bebas Neue", value: '"Bebas Neue", Impact, sans-serif', group: "display" },
  { key: "oswald", label: "Oswald", value: '"Oswald", Impact, sans-serif', group: "display" },
];

export const fontByKey = (key: string) => FONT_FAMILIES.find((f) => f.key === key);
export const builtInTheme = (id: string) => BUILT_IN_THEMES.find((t) => t.id === id);
