// The eight-colour palette that folders and calendar events share, each colour with its
// shade for the light, dark and night themes.

export interface PaletteColor {
  readonly id: number;
  readonly name: string;
  readonly hex_clair: string;
  readonly hex_sombre: string;
  readonly hex_nuit: string;
}
