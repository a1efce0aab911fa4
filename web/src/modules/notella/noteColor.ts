// A note's colour: one of the palette's eight or a colour of the user's own. The update
// keeps a colour it is not given, so a note never loses its colour, and a free colour, once
// set, outranks the palette: choosing a palette colour then also sets the free colour to it.
import type { Theme } from "../../prefs/theme";
import { PALETTE, paletteShade } from "../../ui/palette";
import type { Note, NotePatch } from "./api";

export type ColorChoice = { readonly paletteId: number } | { readonly hex: string };

/** The colour a note is shown with: its own colour first, else its palette colour. */
export function noteColor(note: Pick<Note, "color_id" | "color_hex">, theme: Theme): string | null {
  if (note.color_hex) return note.color_hex;
  return note.color_id === null ? null : paletteShade(note.color_id, theme);
}

export function colorPatch(note: Pick<Note, "color_hex">, choice: ColorChoice): Pick<NotePatch, "color_id" | "color_hex"> {
  if ("hex" in choice) return { color_hex: choice.hex };
  const shade = PALETTE.find((color) => color.id === choice.paletteId)?.hex_clair ?? null;
  return note.color_hex === null || shade === null ? { color_id: choice.paletteId } : { color_id: choice.paletteId, color_hex: shade };
}
