// "Mise en place": aligning, sizing alike and spacing evenly the selected boxes.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { BoxElement, DeckDocument, Slide } from "../../model/types";
import { alignRects, distributeRects, equalizeAndDistribute, sameSizeRects, type AlignEdge, type Direction, type Rect } from "../../ops/arrange";
import { setElementRects } from "../../ops/elements";
import { field, section } from "./controls";

const EDGES: readonly AlignEdge[] = ["left", "center", "right", "top", "middle", "bottom"];

export interface ArrangeSectionProps {
  readonly deck: DeckDocument;
  readonly slide: Slide;
  readonly boxes: readonly BoxElement[];
  onChange(deck: DeckDocument): void;
  onMessage(text: string): void;
}

export function ArrangeSection({ deck, slide, boxes, onChange, onMessage }: ArrangeSectionProps) {
  const { t } = useTranslation("deckaro");
  const [toSlide, setToSlide] = useState(true);
  const rects: Rect[] = boxes.map(({ id, x, y, w, h }) => ({ id, x, y, w, h }));
  const slideFrame = { x: 0, y: 0, ...deck.size };
  const many = rects.length >= 2;
  const put = (next: readonly Rect[]) => onChange(setElementRects(deck, slide.id, next));
  const spaced = (result: { rects: Rect[]; gap: number }, direction: Direction) => {
    put(result.rects);
    const gap = Math.round(result.gap * 10) / 10;
    onMessage(gap < 0 ? t("arrange.overlap", { px: Math.abs(gap) }) : t(direction === "horizontal" ? "arrange.gapH" : "arrange.gapV", { px: gap }));
  };
  return (
    <fieldset className={section} data-testid="arrange-section">
      <legend>{t("arrange.title")}</legend>
      <div className="grid grid-cols-3 gap-1">
        {EDGES.map((edge) => (
          <button key={edge} type="button" className={field} onClick={() => put(alignRects(rects, edge, rects.length === 1 || toSlide ? slideFrame : undefined))}>
            {t(`arrange.align.${edge}`)}
          </button>
        ))}
      </div>
      <label className="flex items-center gap-1">
        <input type="checkbox" checked={toSlide} onChange={(e) => setToSlide(e.target.checked)} />
        {t("arrange.toSlide")}
      </label>
      {many && (
        <div className="grid grid-cols-2 gap-1">
          {(["width", "height", "both"] as const).map((d) => (
            <button key={d} type="button" className={field} onClick={() => put(sameSizeRects(rects, d, "largest"))}>{t(`arrange.same.${d}`)}</button>
          ))}
          {(["horizontal", "vertical"] as const).map((d) => (
            <button key={d} type="button" className={field} disabled={!toSlide && rects.length < 3} onClick={() => spaced(toSlide ? distributeRects(rects, d, slideFrame, true) : distributeRects(rects, d), d)}>
              {t(`arrange.distribute.${d}`)}
            </button>
          ))}
          {(["horizontal", "vertical"] as const).map((d) => (
            <button key={`eq-${d}`} type="button" className={field} onClick={() => spaced(equalizeAndDistribute(rects, d, slideFrame), d)}>{t(`arrange.equalize.${d}`)}</button>
          ))}
        </div>
      )}
    </fieldset>
  );
}
