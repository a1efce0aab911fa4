// The panel of the selected shape: colours, outline, rotation, text and font, shadow and
// lock, stacking, duplication and deletion, alignment and groups, animation.
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { ColorField } from "./ColorField";
import { align, distribute, group, QUICK_STYLES, quickStylePatch, restack, setAnimationEffect, ungroup, updateShape, type QuickStyle, type Stacking } from "./editing";
import { contrastColor, FONT_KEYS, fontName, fontStack } from "./geometry";
import { StrokeWidthField } from "./StrokeWidthField";
import { ANIMATION_EFFECTS, type AnimationEffect, type AnimationTrigger, type OverlayShape, type SlideOverlay, type StrokeStyle } from "./model";
import { PANEL_BUTTON as button } from "./panelStyle";

export interface ShapePanelProps {
  readonly overlay: SlideOverlay;
  readonly selected: OverlayShape;
  readonly selection: readonly string[];
  readonly masterEditing: boolean;
  onChange(next: SlideOverlay): void;
  onDuplicate(id: string): void;
  onDelete(): void;
  /** Replays the selected shape's effect on the canvas. */
  onPreview(): void;
}

export function ShapePanel({ overlay, selected, selection, masterEditing, onChange, onDuplicate, onDelete, onPreview }: ShapePanelProps) {
  const { t } = useTranslation("deckaro-overlays");
  const patch = (p: Partial<OverlayShape>) => onChange(updateShape(overlay, selected.id, p, selection));
  return (
    <section className="flex flex-col gap-2" data-testid="overlay-shape-panel">
      <ColorField label={t("editor.fill")} value={selected.fillColor} onChange={(fillColor) => patch({ fillColor })} />
      <ColorField label={t("editor.stroke")} value={selected.strokeColor} onChange={(strokeColor) => patch({ strokeColor })} />
      <StrokeWidthField value={selected.strokeWidth} min={0} onChange={(strokeWidth) => patch({ strokeWidth })} />
      <label className="flex items-center gap-2">
        {t("editor.strokeStyle")}
        <select className="rounded border border-line bg-panel" value={selected.strokeStyle ?? "solid"} onChange={(e) => patch({ strokeStyle: e.target.value === "solid" ? undefined : (e.target.value as StrokeStyle) })}>
          {(["solid", "dashed", "dotted"] as const).map((style) => <option key={style} value={style}>{t(`editor.strokeStyles.${style}`)}</option>)}
        </select>
      </label>
      <label className="flex flex-wrap items-center gap-2">
        {t("editor.rotation")}
        <input type="range" className="w-28" min={-180} max={180} step={1} value={selected.rotation ?? 0} onChange={(e) => patch({ rotation: Number(e.target.value) || undefined })} />
        <button type="button" className={button} onClick={() => patch({ rotation: undefined })}>{t("editor.resetRotation")}</button>
      </label>
      <label className="flex items-center gap-2">
        {t("editor.font")}
        <select className="rounded border border-line bg-panel" value={selected.fontFamily ?? "default"} onChange={(e) => patch({ fontFamily: e.target.value })}>
          {FONT_KEYS.map((font) => <option key={font} value={font} style={{ fontFamily: fontStack(font) }}>{fontName(font)}</option>)}
        </select>
      </label>
      <ColorField label={t("editor.textColor")} value={selected.textColor || contrastColor(selected.fillColor)} onChange={(textColor) => patch({ textColor })} />
      <label className="flex flex-col gap-1">
        {t("editor.text")}
        <textarea className="rounded border border-line bg-panel p-1" value={selected.text ?? ""} onChange={(e) => patch({ text: e.target.value || undefined })} />
      </label>
      <label className="flex items-center gap-2"><input type="checkbox" checked={!!selected.shadow} onChange={(e) => patch({ shadow: e.target.checked || undefined })} />{t("editor.shadow")}</label>
      <label className="flex items-center gap-2"><input type="checkbox" checked={!!selected.locked} onChange={(e) => patch({ locked: e.target.checked || undefined })} />{t("editor.locked")}</label>
      <div className="flex flex-wrap gap-1" role="group" aria-label={t("editor.quickStyles")}>
        {(Object.keys(QUICK_STYLES) as QuickStyle[]).map((style) => (
          <button
            key={style}
            type="button"
            aria-label={t(`quickStyles.${style}`)}
            title={t(`quickStyles.${style}`)}
            className="h-5 w-5 rounded border-2"
            style={{ background: `#${QUICK_STYLES[style][0]}`, borderColor: `#${QUICK_STYLES[style][1]}` }}
            onClick={() => patch(quickStylePatch(style))}
          />
        ))}
      </div>
      <div className="flex flex-wrap gap-1">
        {(["front", "forward", "backward", "back"] as Stacking[]).map((how) => (
          <button key={how} type="button" className={button} onClick={() => onChange(restack(overlay, selected.id, how))}>{t(`editor.${how}`)}</button>
        ))}
        <button type="button" className={button} onClick={() => onDuplicate(selected.id)}>{t("editor.duplicate")}</button>
        <button type="button" className={button} disabled={!!selected.locked} onClick={onDelete}>{t("editor.delete")}</button>
      </div>
      {selection.length >= 2 && (
        <div className="flex flex-wrap gap-1">
          <button type="button" className={button} onClick={() => onChange(align(overlay, selection, "left"))}>{t("editor.alignLeft")}</button>
          <button type="button" className={button} onClick={() => onChange(align(overlay, selection, "center"))}>{t("editor.alignCenter")}</button>
          <button type="button" className={button} onClick={() => onChange(align(overlay, selection, "right"))}>{t("editor.alignRight")}</button>
          <button type="button" className={button} onClick={() => onChange(align(overlay, selection, "top"))}>{t("editor.alignTop")}</button>
          <button type="button" className={button} onClick={() => onChange(align(overlay, selection, "middle"))}>{t("editor.alignMiddle")}</button>
          <button type="button" className={button} onClick={() => onChange(align(overlay, selection, "bottom"))}>{t("editor.alignBottom")}</button>
          <button type="button" className={button} disabled={selection.length < 3} onClick={() => onChange(distribute(overlay, selection, "x"))}>{t("editor.distributeX")}</button>
          <button type="button" className={button} disabled={selection.length < 3} onClick={() => onChange(distribute(overlay, selection, "y"))}>{t("editor.distributeY")}</button>
          <button type="button" className={button} onClick={() => (onChange(group(overlay, selection)), toast.success(t("editor.grouped", { count: selection.length })))}>{t("editor.group")}</button>
        </div>
      )}
      {selected.groupId && <button type="button" className={button} onClick={() => (onChange(ungroup(overlay, selection)), toast.success(t("editor.ungrouped")))}>{t("editor.ungroup")}</button>}
      {!masterEditing && selected.animation && (
        <div className="flex flex-wrap items-center gap-2">
          <select aria-label={t("editor.trigger")} className="rounded border border-line bg-panel" value={selected.animation.trigger} onChange={(e) => patch({ animation: { ...selected.animation!, trigger: e.target.value as AnimationTrigger } })}>
            {(["on-click", "after-previous", "with-previous"] as const).map((trigger) => <option key={trigger} value={trigger}>{t(`triggers.${trigger}`)}</option>)}
          </select>
          <label className="flex items-center gap-1">{t("editor.duration")}<input type="number" className="w-16 rounded border border-line bg-panel px-1" min={0.2} max={2} step={0.1} value={selected.animation.duration} onChange={(e) => patch({ animation: { ...selected.animation!, duration: Math.min(2, Math.max(0.2, Number(e.target.value) || 0.4)) } })} /></label>
          <label className="flex items-center gap-1">{t("editor.delay")}<input type="number" className="w-16 rounded border border-line bg-panel px-1" min={0} max={5} step={0.1} value={selected.animation.delay} onChange={(e) => patch({ animation: { ...selected.animation!, delay: Math.min(5, Math.max(0, Number(e.target.value) || 0)) } })} /></label>
        </div>
      )}
      {!masterEditing && (
        <div className="flex flex-wrap items-center gap-2">
          <label className="flex min-w-0 items-center gap-2">
            {t("editor.animation")}
            <select className="min-w-0 rounded border border-line bg-panel" value={selected.animation?.effect ?? "none"} onChange={(e) => onChange(setAnimationEffect(overlay, selected.id, e.target.value as AnimationEffect))}>
              {ANIMATION_EFFECTS.map((effect) => <option key={effect} value={effect}>{t(`effects.${effect}`)}</option>)}
            </select>
          </label>
          {selected.animation && selected.animation.effect !== "none" && <button type="button" className={button} onClick={onPreview}>{t("editor.preview")}</button>}
        </div>
      )}
    </section>
  );
}
