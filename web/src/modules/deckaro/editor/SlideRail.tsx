// The slide thumbnails: pick, drag onto another to move, duplicate, delete, add.
import { ArrowDown, ArrowUp, Copy, Trash2 } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/controls";
import type { DeckDocument } from "../model/types";
import { SlideThumbnail } from "../render/SlideView";

const THUMB_WIDTH = 148;

export interface SlideRailProps {
  readonly deck: DeckDocument;
  readonly currentId: string;
  onShow(id: string): void;
  onMove(id: string, index: number): void;
  onDuplicate(id: string): void;
  onDelete(id: string): void;
  onAdd(): void;
}

/** Moves the focus to a slide's thumbnail once the rail shows it as current. */
function focusThumb(from: HTMLElement, slideId: string) {
  const rail = from.closest('[data-testid="slide-rail"]');
  requestAnimationFrame(() => rail?.querySelector<HTMLButtonElement>(`[data-slide-id="${slideId}"] button`)?.focus());
}

export function SlideRail({ deck, currentId, onShow, onMove, onDuplicate, onDelete, onAdd }: SlideRailProps) {
  const { t } = useTranslation("deckaro");
  const [dragged, setDragged] = useState<string | null>(null);
  return (
    <nav aria-label={t("editor.slides")} className="flex w-44 shrink-0 flex-col gap-2 overflow-y-auto border-r border-line p-2" data-testid="slide-rail">
      {deck.slides.map((slide, index) => (
        <div
          key={slide.id}
          data-testid="slide-thumb"
          data-slide-id={slide.id}
          draggable
          onDragStart={() => setDragged(slide.id)}
          onDragOver={(e) => e.preventDefault()}
          onDrop={() => {
            if (dragged && dragged !== slide.id) onMove(dragged, index);
            setDragged(null);
          }}
          className={`rounded border p-1 ${slide.id === currentId ? "border-accent" : "border-line"} ${slide.skipped ? "opacity-50" : ""}`}
        >
          <button
            type="button"
            className="block w-full text-left"
            aria-label={t("editor.slideN", { n: index + 1 })}
            aria-current={slide.id === currentId}
            onClick={() => onShow(slide.id)}
            onKeyDown={(e) => {
              const ctrl = e.ctrlKey || e.metaKey;
              if ((e.key === "Delete" || e.key === "Backspace") && !ctrl) {
                // From the keyboard the last slide stays: the button beside it replaces it instead.
                if (deck.slides.length > 1) onDelete(slide.id);
              } else if (ctrl && e.key.toLowerCase() === "d") onDuplicate(slide.id);
              else if (e.key === "ArrowUp" || e.key === "ArrowDown") {
                const next = deck.slides[index + (e.key === "ArrowUp" ? -1 : 1)];
                if (!next) return;
                onShow(next.id);
                focusThumb(e.currentTarget, next.id);
              } else return;
              e.preventDefault();
              e.stopPropagation();
            }}
          >
            <span className="text-xs text-muted">{index + 1}</span>
            <SlideThumbnail deck={deck} slide={slide} width={THUMB_WIDTH} />
          </button>
          <div className="mt-1 flex gap-1 text-xs">
            <button type="button" disabled={index === 0} aria-label={t("editor.moveUp", { n: index + 1 })} onClick={() => onMove(slide.id, index - 1)}><ArrowUp size={14} aria-hidden /></button>
            <button type="button" disabled={index === deck.slides.length - 1} aria-label={t("editor.moveDown", { n: index + 1 })} onClick={() => onMove(slide.id, index + 1)}><ArrowDown size={14} aria-hidden /></button>
            <button type="button" aria-label={t("editor.duplicateSlide", { n: index + 1 })} onClick={() => onDuplicate(slide.id)}><Copy size={14} aria-hidden /></button>
            <button type="button" aria-label={t("editor.deleteSlide", { n: index + 1 })} onClick={() => onDelete(slide.id)}><Trash2 size={14} aria-hidden /></button>
          </div>
        </div>
      ))}
      <Button variant="secondary" onClick={onAdd}>
        {t("editor.newSlide")}
      </Button>
    </nav>
  );
}
