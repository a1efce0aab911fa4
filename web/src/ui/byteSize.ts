// File sizes in the units of the interface's language: octets in French (o, Ko, Mo, Go),
// bytes in English (B, KB, MB, GB), powers of 1024 in both.
const UNITS = {
  fr: ["o", "Ko", "Mo", "Go"],
  en: ["B", "KB", "MB", "GB"],
} as const;

export function unitsOf(language: string): readonly string[] {
  return language.toLowerCase().startsWith("en") ? UNITS.en : UNITS.fr;
}

/** `bytes` in its largest unit below 1024, with `digits` decimals past the first unit. */
export function byteSizeText(bytes: number, language: string, digits: readonly [number, number, number] = [1, 2, 2]): string {
  const units = unitsOf(language);
  if (bytes < 1024) return `${bytes} ${units[0]}`;
  const step = bytes < 1_048_576 ? 1 : bytes < 1_073_741_824 ? 2 : 3;
  return `${(bytes / 1024 ** step).toFixed(digits[step - 1])} ${units[step]}`;
}
