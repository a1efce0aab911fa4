// The size of a stored deck as the list shows it.
export function deckSizeText(bytes: number): string {
  if (bytes < 1_048_576) return `${Math.max(1, Math.round(bytes / 1024))} Ko`;
  return `${(bytes / 1_048_576).toFixed(1)} Mo`;
}
