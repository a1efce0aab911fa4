// The colour of a document: one of the palette's eight, a colour of the user's own, or none.
import { Popover } from "radix-ui";
import { Palette } from "lucide-react";
import { useTranslation } from "react-i18next";
import { usePrefs } from "../../../prefs/theme";
import { PALETTE, paletteShade } from "../../palette";
import type { ColorChoice } from "../actions/documentList";
import { Button } from "../../../ui/controls";

export function ColorMenu({ label, current, onChoose }: { label: string; current: string | null; onChoose(choice: ColorChoice): void }) {
  const { t } = useTranslation("scriva");
  const theme = usePrefs((s) => s.theme);
  return (
    <Popover.Root>
      <Popover.Trigger asChild>
        <Button variant="ghost" aria-label={label} title={label}>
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
                  className="h-6 w-6 rounded-full border border-line"
                  style={{ background: paletteShade(color.id, theme) ?? undefined }}
                  onClick={() => onChoose({ paletteId: color.id })}
                />
              </Popover.Close>
            ))}
          </div>
          <label className="flex items-center justify-between gap-2 text-sm">
            {t("color.custom")}
            <input type="color" defaultValue={current ?? "#2f5bd3"} onChange={(event) => onChoose({ hex: event.target.value })} />
          </label>
          <Popover.Close asChild>
            <Button variant="secondary" onClick={() => onChoose(null)}>
              {t("color.none")}
            </Button>
          </Popover.Close>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
