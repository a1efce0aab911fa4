// The looks of the document view: three for its slides, three for its book.
export type SlideThemeId = "sobre" | "aurore" | "nuit";
export type TitlePosition = "topLeft" | "center" | "bottomLeft";

/** Colours are six hexadecimal digits without "#"; sizes in points. */
export interface DocumentSlideTheme {
  readonly id: SlideThemeId;
  readonly label: string;
  readonly background: string;
  readonly text: string;
  readonly muted: string;
  readonly accent: string;
  readonly titleSize: number;
  readonly bodySize: number;
  readonly titlePosition: TitlePosition;
  readonly titleFont: string;
  readonly bodyFont: string;
}

const slideTheme = (id: SlideThemeId, label: string, colours: readonly [string, string, string, string], titleSize: number, bodySize: number, titlePosition: TitlePosition): DocumentSlideTheme => ({
  id,
  label,
  background: colours[0],
  text: colours[1],
  muted: colours[2],
  accent: colours[3],
  titleSize,
  bodySize,
  titlePosition,
  titleFont: "Inter",
  bodyFont: "Inter",
});

export const SLIDE_THEMES: readonly DocumentSlideTheme[] = [
  slideTheme("sobre", "Sobre", ["FFFFFF", "1F2937", "6B7280", "2563EB"], 36, 20, "topLeft"),
  slideTheme("aurore", "Aurore", ["FDF4FF", "4C1D95", "7C3AED", "D946EF"], 40, 22, "center"),
  slideTheme("nuit", "Nuit", ["0F172A", "F1F5F9", "94A3B8", "38BDF8"], 36, 20, "bottomLeft"),
];

export type ManuscriptThemeId = "academique" | "roman" | "poesie";
export type BookAlign = "left" | "center" | "justify";

/** Sizes in points, margins in centimetres, colours as six hexadecimal digits. */
export interface ManuscriptTheme {
  readonly id: ManuscriptThemeId;
  readonly family: "Times" | "Helvetica";
  readonly bodyAlign: BookAlign;
  readonly titleAlign: "left" | "center";
  readonly bodySize: number;
  readonly titleSize: number;
  readonly lineHeight: number;
  readonly margins: { readonly top: number; readonly bottom: number; readonly left: number; readonly right: number };
  readonly background: string;
  readonly text: string;
  readonly title: string;
}

export const MANUSCRIPT_THEMES: readonly ManuscriptTheme[] = [
  { id: "academique", family: "Times", bodyAlign: "justify", titleAlign: "left", bodySize: 11, titleSize: 22, lineHeight: 1.4, margins: { top: 2.5, bottom: 2.5, left: 3, right: 2.5 }, background: "FFFFFF", text: "111111", title: "111111" },
  { id: "roman", family: "Helvetica", bodyAlign: "justify", titleAlign: "center", bodySize: 12, titleSize: 24, lineHeight: 1.5, margins: { top: 2.5, bottom: 2.5, left: 2.5, right: 2.5 }, background: "FFFEFA", text: "1A1A1A", title: "2B2B2B" },
  { id: "poesie", family: "Helvetica", bodyAlign: "center", titleAlign: "center", bodySize: 13, titleSize: 26, lineHeight: 1.8, margins: { top: 3.5, bottom: 3.5, left: 3.5, right: 3.5 }, background: "FBF7F0", text: "2A2A2A", title: "4A1F4D" },
];

export const slideThemeById = (id: string) => SLIDE_THEMES.find((t) => t.id === id) ?? SLIDE_THEMES[0];
export const manuscriptThemeById = (id: string) => MANUSCRIPT_THEMES.find((t) => t.id === id) ?? MANUSCRIPT_THEMES[0];
