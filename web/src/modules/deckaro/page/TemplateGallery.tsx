// The gallery of built-in templates, each shown by its first slide.
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/controls";
import { ScaledSlide } from "../render/SlideView";
import { DECK_TEMPLATES } from "../templates/templates";
import { createFrom, setGalleryOpen } from "./store";

export function TemplateGallery() {
  const { t } = useTranslation("deckaro");
  const previews = useMemo(() => DECK_TEMPLATES.map((tpl) => ({ tpl, deck: tpl.build() })), []);
  return (
    <div className="mx-auto flex max-w-5xl flex-col gap-4 p-6" role="dialog" aria-label={t("templates.title")} data-testid="deck-templates">
      <div className="flex items-center justify-between">
        <h2 className="text-lg font-semibold">{t("templates.title")}</h2>
        <Button variant="secondary" onClick={() => setGalleryOpen(false)}>{t("list.cancel")}</Button>
      </div>
      <p className="text-sm text-muted">{t("templates.hint")}</p>
      <ul className="grid grid-cols-2 gap-4">
        {previews.map(({ tpl, deck }) => {
          const title = t(`templates.items.${tpl.id}.title`, { defaultValue: tpl.title });
          return (
            <li key={tpl.id}>
              <button type="button" className="flex w-full flex-col gap-1 rounded border border-line p-2 text-left" aria-label={title} onClick={() => void createFrom(tpl.title, tpl.build(), t("list.untitled"))}>
                <ScaledSlide deck={deck} slide={deck.slides[0]} />
                <span className="font-medium">{title}</span>
                <span className="text-xs text-muted">{t(`templates.items.${tpl.id}.description`, { defaultValue: tpl.description })}</span>
              </button>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
