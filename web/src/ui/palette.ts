// The eight-colour palette that folders and calendar events share, each colour with its
// shade for the light, dark and night themes.

export interface PaletteColor {
  readonly id: number;
  readonly name: string;
  readonly hex_clair: string;
  readonly hex_sombre: string;
  readonly hex_nuit: string;
}

/** The palette's eight colours, the same rows the back end's colour tables hold. */
export const PALETTE: readonly PaletteColor[] = [
  { id: 1, name: "red", hex_clair: "#dc2626", hex_sombre: "#ef4444", hex_nuit: "#f87171" },
  { id: 2, name: "orange", hex_clair: "#ea580c", hex_sombre: "#fb923c", hex_nuit: "#fdba74" },
  { id: 3, name: "amber", hex_clair: "#d97706", hex_sombre: "#f59e0b", hex_nuit: "#fcd34d" },
  { id: 4, name: "green", hex_clair: "#15803d", hex_sombre: "#22c55e", hex_nuit: "#86efac" },
  { id: 5, name: "teal", hex_clair: "#0f766e", hex_sombre: "#14b8a6", hex_nuit: "#5eead4" },
  { id: 6, name: "blue", hex_clair: "#1d4ed8", hex_sombre: "#3b82f6", hex_nuit: "#93c5fd" },
  { id: 7, name: "indigo", hex_clair: "#4338ca", hex_sombre: "#6366f1", hex_nuit: "#a5b4fc" },
  { id: 8, name: "rose", hex_clair: "#be185d", hex_sombre: "#ec4899", hex_nuit: "#f9a8d4" },
];

/** The shade of a palette colour in a theme; null for an id outside the palette. */
export function paletteShade(id: number, theme: "light" | "dark" | "night"): string | null {
  const color = PALETTE.find((candidate) => candidate.id === id);
  if (!color) return null;
  return theme === "light" ? color.hex_clair : theme === "dark" ? color.hex_sombre : color.hex_nuit;
}
