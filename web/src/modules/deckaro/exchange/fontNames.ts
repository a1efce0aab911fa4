// The font name an exported file carries for a deck font value: the family's label when the
// value is one of the program's own, else the first family of the CSS list without quotes.
import { FONT_FAMILIES } from "../model/themes";

export function fontName(value: string | undefined): string | undefined {
  if (!value) return undefined;
  const known = FONT_FAMILIES.find((f) => f.value === value);
  if (known) return known.label;
  const first = value.split(",")[0].trim().replace(/^["']|["']$/g, "").trim();
  return first || undefined;
}
