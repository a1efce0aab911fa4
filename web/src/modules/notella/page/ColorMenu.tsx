// The colour of the open note: one of the palette's eight, or a colour of the user's own.
import { Popover } from "radix-ui";
import { Palette } from "lucide-react";
import { useTranslation } from "react-i18next";
import { usePrefs } from "../../../prefs/theme";
import { PALETTE, paletteShade } from "../../palette";
import { Button } from "../../../ui/controls";
import type { Note } from "../api";
import { noteColor } from "../noteColor";
import { chooseColor } from "../store";

export function ColorMenu({ note }: { note: Note }) {
  const { t } = useTranslation("notella");
  const theme = usePrefs((s) => s.theme);
  const current = noteColor(note, theme);
  return (
    <Popover.Root>
      <Popover.Trigger asChild>
        <Button variant="ghost" aria-label={t("color.label")} title={t("color.label")}>
          <Palette className="h-4 w-4" style={current ? { color: current } : undefined} />
        </Button>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content className="z-50 flex flex-col gap-2 rounded-lg border border-line bg-panel p-3 font-ui text-ink shadow-lg" sideOffset={4}>
          <div className="grid grid-cols-4 gap-2">
            {PALETTE.map((color) => (
              <Popover.Close asChild key={color.id}>
                <button
                  type="button"
                  aria-label={t(`color.names.${color.name}`)}
                  title={t(`color.names.${color.name}`)}
                  aria-pressed={note.color_hex === null && note.color_id === color.id}
                  className="h-6 w-6 rounded-full border border-line"
                  style={{ background: paletteShade(color.id, theme) ?? undefined }}
                  onClick={() => chooseColor({ paletteId: color.id })}
                />
              </Popover.Close>
            ))}
          </div>
          <label className="flex items-center justify-between gap-2 text-sm">
            {t("color.custom")}
            <input type="color" defaultValue={note.color_hex ?? "#2f5bd3"} onChange={(event) => chooseColor({ hex: event.target.value })} />
          </label>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
