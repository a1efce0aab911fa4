// The font table that themes and text styles name by key: decks, and the charts of workbooks
// and dashboards drawn like a slide's.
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
