// The built-in themes, and the font table that themes and text styles name (ui/fonts.ts).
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

export { FONT_FAMILIES, fontByKey, type FontFamily } from "../../../ui/fonts";
export const builtInTheme = (id: string) => BUILT_IN_THEMES.find((t) => t.id === id);
