// The colour of the open note: one of the palette's eight, or a colour of the user's own.
import { useTranslation } from "react-i18next";
import { usePrefs } from "../../../prefs/theme";
import { ColorMenu as PaletteColorMenu } from "../../../ui/ColorMenu";
import type { Note } from "../api";
import { noteColor } from "../noteColor";
import { chooseColor } from "../store";

export function ColorMenu({ note }: { note: Note }) {
  const { t } = useTranslation("notella");
  const theme = usePrefs((s) => s.theme);
  return (
    <PaletteColorMenu
      namespace="notella"
      label={t("color.label")}
      current={noteColor(note, theme)}
      custom={note.color_hex}
      pressed={note.color_hex === null ? note.color_id : null}
      onChoose={(choice) => choice && chooseColor(choice)}
    />
  );
}
