// The "Objet" tab: the slide's layout, background and skipping with nothing selected; the
// selection's arrangement, position, order, layer, appearance, text, table and chart otherwise.
import type { EditorView } from "prosemirror-view";
import { useTranslation } from "react-i18next";
import { LAYOUTS, type BoxElement, type DeckDocument, type Layout, type ShapeElement, type Slide, type SlideElement, type TextElement } from "../../model/types";
import { deleteElements, duplicateElements, groupElements, moveElementsToLayer, reorderElements, ungroupElements, updateElement, updateElements } from "../../ops/elements";
import { applyLayout } from "../../ops/layout";
import { updateSlide } from "../../ops/slides";
import { ArrangeSection } from "./ArrangeSection";
import { AppearanceSection } from "./AppearanceSection";
import { ChartSection, TableSection } from "./DataSections";
import { COLOR_CHOICES, field, section } from "./controls";
import { TextSection } from "./TextSection";

export interface ObjectPanelProps {
  readonly deck: DeckDocument;
  readonly slide: Slide;
  readonly selected: readonly SlideElement[];
  readonly textView: EditorView | null;
  onChange(deck: DeckDocument): void;
  onUpdate(edit: (deck: DeckDocument) => DeckDocument): void;
  onSelect(ids: readonly string[]): void;
  onMessage(text: string): void;
}

function SlideSection({ deck, slide, onChange }: Pick<ObjectPanelProps, "deck" | "slide" | "onChange">) {
  const { t } = useTranslation("deckaro");
  return (
    <div className="flex flex-col gap-2">
      <label className="flex flex-col text-sm">
        {t("panel.layout")}
        <select className={field} value={slide.layout} onChange={(e) => onChange(applyLayout(deck, slide.id, e.target.value as Layout))}>
          {LAYOUTS.map((l) => (
            <option key={l} value={l}>{t(`layouts.${l}`)}</option>
          ))}
        </select>
      </label>
      <label className="flex flex-col text-sm">
        {t("panel.background")}
        <select className={field} value={slide.background ?? ""} onChange={(e) => onChange(updateSlide(deck, slide.id, { background: e.target.value || undefined }))}>
          <option value="">{t("panel.none")}</option>
          {COLOR_CHOICES.map((c) => (
            <option key={c} value={c}>{t(`colors.${c.slice(1)}`)}</option>
          ))}
          {slide.background?.startsWith("#") && <option value={slide.background}>{slide.background}</option>}
        </select>
      </label>
      <input type="color" aria-label={t("panel.otherColor")} className={field} value={slide.background?.startsWith("#") ? slide.background : "#ffffff"} onChange={(e) => onChange(updateSlide(deck, slide.id, { background: e.target.value }))} />
      <label className="flex items-center gap-1 text-sm">
        <input type="checkbox" checked={slide.skipped === true} onChange={(e) => onChange(updateSlide(deck, slide.id, { skipped: e.target.checked ? true : undefined }))} />
        {t("panel.skipped")}
      </label>
      <p className="text-xs text-muted">{t("panel.hint")}</p>
    </div>
  );
}

function PositionSection({ deck, slide, element, onChange }: { deck: DeckDocument; slide: Slide; element: BoxElement; onChange(deck: DeckDocument): void }) {
  const { t } = useTranslation("deckaro");
  const number = (k: "x" | "y" | "w" | "h" | "rotation", value: number) => (
    <label key={k} className="flex flex-col">
      {t(`panel.${k}`)}
      <input
        type="number"
        className={field}
        value={Math.round(value * 100) / 100}
        min={k === "w" || k === "h" ? 1 : undefined}
        onChange={(e) => {
          const v = Number(e.target.value);
          if (e.target.value === "" || !Number.isFinite(v)) return;
          if (k === "rotation") onChange(updateElement(deck, slide.id, element.id, { rotation: v % 360 === 0 ? undefined : Math.max(-360, Math.min(360, v)) }));
          else if (k === "x" || k === "y" || v >= 1) onChange(updateElement(deck, slide.id, element.id, { [k]: v } as Partial<SlideElement>));
        }}
      />
    </label>
  );
  return (
    <fieldset className={`${section} grid grid-cols-2 gap-1`}>
      <legend>{t("panel.position")}</legend>
      {(["x", "y", "w", "h"] as const).map((k) => number(k, element[k]))}
      {number("rotation", element.rotation ?? 0)}
    </fieldset>
  );
}

function OrderSection({ deck, slide, selected, onChange, onSelect }: Pick<ObjectPanelProps, "deck" | "slide" | "selected" | "onChange" | "onSelect">) {
  const { t } = useTranslation("deckaro");
  const ids = selected.map((e) => e.id);
  const layerIds = new Set(selected.map((e) => e.layerId));
  return (
    <fieldset className={section}>
      <legend>{t("panel.order")}</legend>
      <div className="flex flex-wrap gap-1">
        <button type="button" className={field} onClick={() => onChange(reorderElements(deck, slide.id, ids, "front"))}>{t("panel.front")}</button>
        <button type="button" className={field} onClick={() => onChange(reorderElements(deck, slide.id, ids, "back"))}>{t("panel.back")}</button>
        {ids.length >= 2 && <button type="button" className={field} onClick={() => onChange(groupElements(deck, slide.id, ids))}>{t("panel.group")}</button>}
        {selected.some((e) => e.groupId) && <button type="button" className={field} onClick={() => onChange(ungroupElements(deck, slide.id, ids))}>{t("panel.ungroup")}</button>}
        <button
          type="button"
          className={field}
          onClick={() => {
            const made = duplicateElements(deck, slide.id, ids);
            onChange(made.deck);
            onSelect(made.ids);
          }}
        >
          {t("panel.duplicate")}
        </button>
        <button type="button" className={field} onClick={() => onChange(deleteElements(deck, slide.id, ids))}>{t("panel.delete")}</button>
      </div>
      <label className="flex flex-col">
        {t("panel.layer")}
        <select className={field} value={layerIds.size === 1 ? [...layerIds][0] : ""} onChange={(e) => e.target.value && onChange(moveElementsToLayer(deck, slide.id, ids, e.target.value))}>
          {layerIds.size !== 1 && <option value="">—</option>}
          {[...deck.layers].reverse().map((l) => (
            <option key={l.id} value={l.id}>{l.shared ? t("layers.sharedName", { name: l.name }) : l.name}</option>
          ))}
        </select>
      </label>
      <button
        type="button"
        className={field}
        onClick={() => {
          onChange(updateElements(deck, slide.id, ids, { locked: true }));
          onSelect([]);
        }}
      >
        {t("panel.lock")}
      </button>
    </fieldset>
  );
}

export function ObjectPanel({ deck, slide, selected, textView, onChange, onUpdate, onSelect, onMessage }: ObjectPanelProps) {
  if (selected.length === 0) return <SlideSection deck={deck} slide={slide} onChange={onChange} />;
  const one = selected.length === 1 ? selected[0] : undefined;
  const boxes = selected.filter((e): e is BoxElement => e.kind !== "line");
  const texts = selected.filter((e): e is TextElement | ShapeElement => e.kind === "text" || e.kind === "shape");
  return (
    <div className="flex flex-col gap-2">
      {boxes.length > 0 && <ArrangeSection deck={deck} slide={slide} boxes={boxes} onChange={onChange} onMessage={onMessage} />}
      {one && one.kind !== "line" && <PositionSection deck={deck} slide={slide} element={one} onChange={onChange} />}
      <OrderSection deck={deck} slide={slide} selected={selected} onChange={onChange} onSelect={onSelect} />
      {one && <AppearanceSection deck={deck} slide={slide} element={one} onChange={onChange} />}
      {texts.length > 0 && <TextSection deck={deck} slide={slide} elements={texts} view={textView} onChange={onChange} onMessage={onMessage} />}
      {one?.kind === "table" && <TableSection deck={deck} slide={slide} element={one} onChange={onChange} />}
      {one?.kind === "chart" && <ChartSection deck={deck} slide={slide} element={one} onChange={onChange} onUpdate={onUpdate} onMessage={onMessage} />}
    </div>
  );
}
