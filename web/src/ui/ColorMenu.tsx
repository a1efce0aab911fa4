// The colour menu of an item that takes one of the palette's eight colours or a colour of the
// user's own. The texts come from the page's namespace (`color.names.*`, `color.custom` and,
// where an item may have no colour, `color.none`), so each page keeps its own wording.
import { useState, type ComponentProps } from "react";
import { Popover } from "radix-ui";
import { Palette } from "lucide-react";
import { useTranslation } from "react-i18next";
import { usePrefs } from "../prefs/theme";
import { PALETTE, paletteShade } from "./palette";
import { Button } from "./controls";

export type ColorPick = { readonly paletteId: number } | { readonly hex: string };

export interface ColorMenuProps {
  /** The namespace that holds the menu's texts. */
  namespace: string;
  /** The trigger's name, read aloud and shown as its tooltip. */
  label: string;
  /** The colour the item is shown with, tinting the trigger; null for none. */
  current: string | null;
  /** The value the free colour's field starts from. */
  custom: string | null;
  /** The palette colour the item holds, reported by each swatch's pressed state; leave it out where the page shows no such state. */
  pressed?: number | null;
  /** Offers "no colour" too: the one choice that is null. */
  withNone?: boolean;
  onChoose(choice: ColorPick | null): void;
}

const FREE_COLOR_START = "#2f5bd3";

/**
 * The popover is built on the first click, opening at once: a page shows many of these
 * menus and opens few, and building one costs the frame that first shows the page.
 */
export function ColorMenu(props: ColorMenuProps) {
  const [built, setBuilt] = useState(false);
  if (!built) return <Trigger label={props.label} current={props.current} aria-haspopup="dialog" aria-expanded={false} data-state="closed" onClick={() => setBuilt(true)} />;
  return <ColorPopover {...props} />;
}

function Trigger({ label, current, ...props }: { label: string; current: string | null } & ComponentProps<"button">) {
  return (
    <Button variant="ghost" aria-label={label} title={label} {...props}>
      <Palette className="h-4 w-4" style={current ? { color: current } : undefined} />
    </Button>
  );
}

function ColorPopover({ namespace, label, current, custom, pressed, withNone = false, onChoose }: ColorMenuProps) {
  const { t } = useTranslation(namespace);
  const theme = usePrefs((s) => s.theme);
  return (
    <Popover.Root defaultOpen>
      <Popover.Trigger asChild>
        <Trigger label={label} current={current} />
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
                  aria-pressed={pressed === undefined ? undefined : pressed === color.id}
                  className="h-6 w-6 rounded-full border border-line"
                  style={{ background: paletteShade(color.id, theme) ?? undefined }}
                  onClick={() => onChoose({ paletteId: color.id })}
                />
              </Popover.Close>
            ))}
          </div>
          <label className="flex items-center justify-between gap-2 text-sm">
            {t("color.custom")}
            <input type="color" defaultValue={custom ?? FREE_COLOR_START} onChange={(event) => onChoose({ hex: event.target.value })} />
          </label>
          {withNone && (
            <Popover.Close asChild>
              <Button variant="secondary" onClick={() => onChoose(null)}>
                {t("color.none")}
              </Button>
            </Popover.Close>
          )}
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
