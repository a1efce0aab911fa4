// The slide's animations in the order the slideshow plays them, to reorder or remove.
import { useTranslation } from "react-i18next";
import { animationOrder, moveAnimation, removeAnimation } from "./editing";
import type { SlideOverlay } from "./model";
import { PANEL_BUTTON as button } from "./panelStyle";

export function AnimationOrderList({ overlay, onChange }: { overlay: SlideOverlay; onChange(next: SlideOverlay): void }) {
  const { t } = useTranslation("deckaro-overlays");
  const ordered = animationOrder(overlay);
  if (ordered.length === 0) return null;
  return (
    <section className="flex flex-col gap-1" aria-label={t("animations.title")}>
      <h3 className="font-semibold">{t("animations.title")}</h3>
      <ol className="flex flex-col gap-1">
        {ordered.map((shape, rank, all) => (
          <li key={shape.id} className="flex items-center gap-1">
            <span className="w-5">{rank + 1}</span>
            <span className="min-w-0 flex-1 truncate">{t(`shapes.${shape.type}`)}{shape.text ? ` · ${shape.text}` : ""} — {t(`effects.${shape.animation!.effect}`)}</span>
            <button type="button" className={button} aria-label={t("animations.up")} disabled={rank === 0} onClick={() => onChange(moveAnimation(overlay, shape.id, -1))}>↑</button>
            <button type="button" className={button} aria-label={t("animations.down")} disabled={rank === all.length - 1} onClick={() => onChange(moveAnimation(overlay, shape.id, 1))}>↓</button>
            <button type="button" className={button} aria-label={t("animations.remove")} onClick={() => onChange(removeAnimation(overlay, shape.id))}>×</button>
          </li>
        ))}
      </ol>
    </section>
  );
}
