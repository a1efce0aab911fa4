// The "Calques" tab: the layers from the front down, each with its switches; new layers.
import { ArrowDown, ArrowUp, Eye, EyeOff, Lock, LockOpen, Printer, Trash2 } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { isElementEditable } from "../../model/drawing";
import type { DeckDocument, DeckLayer, Slide } from "../../model/types";
import { slideScope } from "../../ops/elements";
import { addLayer, countLayerElements, deleteLayer, moveLayer, toggleLayerOnSlide, updateLayer } from "../../ops/layers";
import { field } from "./controls";

export interface LayersPanelProps {
  readonly deck: DeckDocument;
  readonly slide: Slide;
  readonly currentId: string;
  onChange(deck: DeckDocument): void;
  onCurrent(id: string): void;
  onSelect(ids: readonly string[]): void;
  onMessage(text: string): void;
}

const icon = "rounded p-0.5 hover:bg-page aria-pressed:text-accent disabled:opacity-40";

export function LayersPanel({ deck, slide, currentId, onChange, onCurrent, onSelect, onMessage }: LayersPanelProps) {
  const { t } = useTranslation("deckaro");
  const [renaming, setRenaming] = useState<string | null>(null);
  const [confirming, setConfirming] = useState<string | null>(null);
  const contentLayers = deck.layers.filter((l) => !l.shared).length;

  const add = (shared: boolean) => {
    const made = addLayer(deck, `${t(shared ? "layers.sharedBase" : "layers.base")} ${deck.layers.length + 1}`, shared);
    onChange(made.deck);
    onCurrent(made.layer.id);
    setRenaming(made.layer.id);
  };
  const remove = (layer: DeckLayer) => {
    if (!layer.shared && contentLayers <= 1) return onMessage(t("layers.keepOne"));
    if (countLayerElements(deck, layer.id) > 0 && confirming !== layer.id) return setConfirming(layer.id);
    setConfirming(null);
    const next = deleteLayer(deck, layer.id);
    onChange(next);
    if (layer.id === currentId) onCurrent(next.layers.find((l) => !l.shared)?.id ?? next.layers[0].id);
  };

  return (
    <div className="flex flex-col gap-2 text-sm" data-testid="layers-panel">
      <p className="text-xs text-muted">{t("layers.hint")}</p>
      <ul className="flex flex-col gap-1">
        {[...deck.layers].reverse().map((layer) => {
          const index = deck.layers.indexOf(layer);
          const count = countLayerElements(deck, layer.id);
          const hiddenHere = slide.hiddenLayers?.includes(layer.id) === true;
          return (
            <li key={layer.id} data-testid="layer-row" data-layer-id={layer.id} className="flex flex-col gap-1 rounded border border-line p-1">
              <div className="flex items-center gap-1">
                <button type="button" aria-label={t("layers.makeCurrent", { name: layer.name })} aria-pressed={layer.id === currentId} className="h-3 w-3 shrink-0 rounded-full border border-line aria-pressed:bg-green-600" onClick={() => onCurrent(layer.id)} />
                {renaming === layer.id ? (
                  <input
                    autoFocus
                    aria-label={t("layers.name")}
                    className={`${field} min-w-0 flex-1`}
                    defaultValue={layer.name}
                    maxLength={40}
                    onBlur={(e) => (setRenaming(null), e.target.value !== layer.name && onChange(updateLayer(deck, layer.id, { name: e.target.value })))}
                    onKeyDown={(e) => (e.key === "Enter" || e.key === "Escape") && (e.target as HTMLInputElement).blur()}
                  />
                ) : (
                  <span className="min-w-0 flex-1 truncate" title={t("layers.renameHint")} onDoubleClick={() => setRenaming(layer.id)}>
                    {layer.name}
                    {layer.shared && <span className="text-xs text-muted"> ({t("layers.shared")})</span>}
                  </span>
                )}
                <span className="text-xs text-muted">{count}</span>
              </div>
              <div className="flex flex-wrap items-center gap-1">
                <button type="button" className={icon} aria-pressed={!layer.visible} aria-label={t(layer.visible ? "layers.hide" : "layers.show")} onClick={() => onChange(updateLayer(deck, layer.id, { visible: !layer.visible }))}>{layer.visible ? <Eye size={14} aria-hidden /> : <EyeOff size={14} aria-hidden />}</button>
                <button type="button" className={icon} aria-pressed={layer.locked} aria-label={t(layer.locked ? "layers.unlock" : "layers.lock")} onClick={() => onChange(updateLayer(deck, layer.id, { locked: !layer.locked }))}>{layer.locked ? <Lock size={14} aria-hidden /> : <LockOpen size={14} aria-hidden />}</button>
                <button type="button" className={icon} aria-pressed={!layer.print} aria-label={t("layers.noPrint")} onClick={() => onChange(updateLayer(deck, layer.id, { print: !layer.print }))}><Printer size={14} aria-hidden /></button>
                {layer.shared && (
                  <label className="flex items-center gap-0.5 text-xs">
                    <input type="checkbox" checked={hiddenHere} onChange={() => onChange(toggleLayerOnSlide(deck, slide.id, layer.id))} />
                    {t("layers.hideHere")}
                  </label>
                )}
                <button type="button" className={icon} aria-label={t("layers.selectObjects")} onClick={() => onSelect(slideScope(deck, slide.id).filter((e) => e.layerId === layer.id && isElementEditable(deck, e) && !hiddenHere).map((e) => e.id))}>{t("layers.select")}</button>
                <button type="button" className={icon} disabled={index === deck.layers.length - 1} aria-label={t("layers.forward")} onClick={() => onChange(moveLayer(deck, layer.id, 1))}><ArrowUp size={14} aria-hidden /></button>
                <button type="button" className={icon} disabled={index === 0} aria-label={t("layers.backward")} onClick={() => onChange(moveLayer(deck, layer.id, -1))}><ArrowDown size={14} aria-hidden /></button>
                <button type="button" className={icon} aria-label={t("layers.delete", { name: layer.name })} onClick={() => remove(layer)}><Trash2 size={14} aria-hidden /></button>
              </div>
              {confirming === layer.id && (
                <div role="alertdialog" className="flex flex-col gap-1 text-xs">
                  {t("layers.confirmDelete", { count })}
                  <div className="flex gap-1">
                    <button type="button" className={field} onClick={() => remove(layer)}>{t("list.confirmDelete")}</button>
                    <button type="button" className={field} onClick={() => setConfirming(null)}>{t("list.cancel")}</button>
                  </div>
                </div>
              )}
            </li>
          );
        })}
      </ul>
      <div className="flex gap-1">
        <button type="button" className={field} onClick={() => add(false)}>{t("layers.add")}</button>
        <button type="button" className={field} onClick={() => add(true)}>{t("layers.addShared")}</button>
      </div>
    </div>
  );
}
