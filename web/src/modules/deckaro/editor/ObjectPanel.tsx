// The side panel: the slide's layout and background with nothing selected; the selected
// object's position, colours and chart type otherwise.
import { useTranslation } from "react-i18next";
import { CHART_KINDS, LAYOUTS, type ChartKind, type DeckDocument, type Layout, type Slide, type SlideElement } from "../model/types";
import { reorderElements, replaceElement, updateElement } from "../ops/elements";
import { applyLayout } from "../ops/layout";
import { updateSlide } from "../ops/slides";

const COLOR_CHOICES = ["@accent", "@accent2", "@surface", "@text", "@muted", "@background"];

export interface ObjectPanelProps {
  readonly deck: DeckDocument;
  readonly slide: Slide;
  readonly selected: readonly SlideElement[];
  onChange(deck: DeckDocument): void;
}

const field = "rounded border border-line bg-panel px-1 text-sm";

export function ObjectPanel({ deck, slide, selected, onChange }: ObjectPanelProps) {
  const { t } = useTranslation("deckaro");
  const one = selected.length === 1 ? selected[0] : undefined;
  if (selected.length === 0) {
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
          </select>
        </label>
        <p className="text-xs text-muted">{t("panel.hint")}</p>
      </div>
    );
  }
  const ids = selected.map((e) => e.id);
  return (
    <div className="flex flex-col gap-2">
      <div className="flex gap-1">
        <button type="button" className={field} onClick={() => onChange(reorderElements(deck, slide.id, ids, "front"))}>{t("panel.front")}</button>
        <button type="button" className={field} onClick={() => onChange(reorderElements(deck, slide.id, ids, "back"))}>{t("panel.back")}</button>
      </div>
      {one && one.kind !== "line" && (
        <fieldset className="grid grid-cols-2 gap-1 text-sm">
          <legend>{t("panel.position")}</legend>
          {(["x", "y", "w", "h"] as const).map((k) => (
            <label key={k} className="flex flex-col">
              {t(`panel.${k}`)}
              <input
                type="number"
                className={field}
                value={Math.round(one[k] * 100) / 100}
                min={k === "w" || k === "h" ? 1 : undefined}
                onChange={(e) => {
                  const v = Number(e.target.value);
                  if (Number.isFinite(v) && (k === "x" || k === "y" || v >= 1)) onChange(updateElement(deck, slide.id, one.id, { [k]: v } as Partial<SlideElement>));
                }}
              />
            </label>
          ))}
        </fieldset>
      )}
      {one && (one.kind === "shape" || one.kind === "text") && (
        <label className="flex flex-col text-sm">
          {t("panel.fill")}
          <select className={field} value={one.fill ?? ""} onChange={(e) => onChange(updateElement(deck, slide.id, one.id, { fill: e.target.value || (one.kind === "shape" ? null : undefined) } as Partial<SlideElement>))}>
            <option value="">{t("panel.none")}</option>
            {COLOR_CHOICES.map((c) => (
              <option key={c} value={c}>{t(`colors.${c.slice(1)}`)}</option>
            ))}
          </select>
        </label>
      )}
      {one?.kind === "chart" && (
        <>
          <label className="flex flex-col text-sm">
            {t("panel.chartType")}
            <select className={field} value={one.chart} onChange={(e) => onChange(replaceElement(deck, slide.id, { ...one, chart: e.target.value as ChartKind }))}>
              {CHART_KINDS.map((k) => (
                <option key={k} value={k}>{t(`charts.${k}`)}</option>
              ))}
            </select>
          </label>
          <label className="flex items-center gap-1 text-sm">
            <input type="checkbox" checked={one.legend} onChange={(e) => onChange(replaceElement(deck, slide.id, { ...one, legend: e.target.checked }))} />
            {t("panel.legend")}
          </label>
        </>
      )}
      {one && (one.kind === "chart" || one.kind === "table") && <p className="text-xs text-muted">{t("panel.cellsHint")}</p>}
    </div>
  );
}
