// The size of a stored deck as the list shows it, in the interface's units.
import { unitsOf } from "../../../ui/byteSize";

export function deckSizeText(bytes: number, language: string): string {
  const units = unitsOf(language);
  if (bytes < 1_048_576) return `${Math.max(1, Math.round(bytes / 1024))} ${units[1]}`;
  return `${(bytes / 1_048_576).toFixed(1)} ${units[2]}`;
}
