// The colour of a document: one of the palette's eight, a colour of the user's own, or none.
import { ColorMenu as PaletteColorMenu } from "../../../ui/ColorMenu";
import type { ColorChoice } from "../actions/documentList";

export function ColorMenu({ label, current, onChoose }: { label: string; current: string | null; onChoose(choice: ColorChoice): void }) {
  return <PaletteColorMenu namespace="scriva" label={label} current={current} custom={current} withNone onChoose={onChoose} />;
}
