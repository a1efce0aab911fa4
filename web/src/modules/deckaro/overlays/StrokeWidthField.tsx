// A stroke width shown and typed in pixels (9.6 pixels per surface unit), as a slider and a
// number side by side, rounded to 0.1 for display.
import { useTranslation } from "react-i18next";

export const PX_PER_UNIT = 9.6;

export function StrokeWidthField({ value, min, onChange }: { value: number; min: number; onChange(units: number): void }) {
  const { t } = useTranslation("deckaro-overlays");
  const px = Math.round(value * PX_PER_UNIT * 10) / 10;
  const take = (text: string) => onChange(Math.min(8, Math.max(min, Number(text) || 0)) / PX_PER_UNIT);
  return (
    <label className="flex flex-wrap items-center gap-2">
      {t("editor.strokeWidth")}
      <input type="range" className="w-28" aria-label={t("editor.strokeWidth")} min={min} max={8} step={0.5} value={px} onChange={(e) => take(e.target.value)} />
      <input type="number" aria-label={t("editor.strokeWidth")} className="w-16 rounded border border-line bg-panel px-1" min={min} max={8} step={0.5} value={px} onChange={(e) => take(e.target.value)} />
    </label>
  );
}
