// The shade of a palette colour in the current theme.
import { usePrefs } from "../../../prefs/theme";
import type { FolderColor } from "../api";

export function useShade(): (color: FolderColor | null | undefined) => string | undefined {
  const theme = usePrefs((s) => s.theme);
  return (color) => (color ? (theme === "light" ? color.hex_clair : theme === "dark" ? color.hex_sombre : color.hex_nuit) : undefined);
}
