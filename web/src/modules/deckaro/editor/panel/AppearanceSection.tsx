// The appearance section: fill, outline, shadow, line ends and bend, and how a picture fills its box.
import { useTranslation } from "react-i18next";
import type { ColorRef, DeckDocument, Slide, SlideElement, Stroke } from "../../model/types";
import { updateElement } from "../../ops/elements";
import { COLOR_CHOICES, field, section } from "./controls";

const DEFAULT_STROKE: Stroke = { color: "@text", width: 1.5, dash: "solid" };
const WIDTHS = Array.from({ length: 24 }, (_, i) => (i + 1) / 2);

function ColorPick({ label, value, allowNone, onPick }: { label: string; value: ColorRef | null | undefined; allowNone: boolean; onPick(value: ColorRef | null): void }) {
  const { t } = useTranslation("deckaro");
  const own = value?.startsWith("#") ? value : undefined;
  return (
    <div className="flex items-end gap-1">
      <label className="flex flex-1 flex-col">
        {label}
        <select className={field} value={value ?? ""} onChange={(e) => onPick(e.target.value || null)}>
          {allowNone && <option value="">{t("panel.none")}</option>}
          {COLOR_CHOICES.map((c) => (
            <option key={c} value={c}>{t(`colors.${c.slice(1)}`)}</option>
          ))}
          {own && <option value={own}>{own}</option>}
        </select>
      </label>
      <input type="color" aria-label={`${label} — ${t("panel.otherColor")}`} className={field} value={own ?? "#000000"} onChange={(e) => onPick(e.target.value)} />
    </div>
  );
}

export function AppearanceSection({ deck, slide, element, onChange }: { deck: DeckDocument; slide: Slide; element: SlideElement; onChange(deck: DeckDocument): void }) {
  const { t } = useTranslation("deckaro");
  const set = (fields: Record<string, unknown>) => onChange(updateElement(deck, slide.id, element.id, fields as Partial<SlideElement>));
  const stroked = element.kind === "line" || element.kind === "text" || element.kind === "shape";
  const stroke = stroked ? (element.stroke ?? undefined) : undefined;
  const setStroke = (fields: Partial<Stroke>) => set({ stroke: { ...(stroke ?? DEFAULT_STROKE), ...fields } });
  return (
    <fieldset className={section}>
      <legend>{t("appearance.title")}</legend>
      {(element.kind === "text" || element.kind === "shape") && (
        <ColorPick label={t("panel.fill")} value={element.fill} allowNone onPick={(v) => set({ fill: v ?? (element.kind === "shape" ? null : undefined) })} />
      )}
      {stroked && (
        <>
          <ColorPick
            label={t("appearance.stroke")}
            value={stroke?.color}
            allowNone={element.kind !== "line"}
            onPick={(v) => (v ? setStroke({ color: v }) : set({ stroke: element.kind === "shape" ? null : undefined }))}
          />
          <div className="grid grid-cols-2 gap-1">
            <label className="flex flex-col">
              {t("appearance.width")}
              <select className={field} value={stroke?.width ?? ""} onChange={(e) => setStroke({ width: Number(e.target.value) })}>
                {!stroke && <option value="">—</option>}
                {WIDTHS.map((w) => (
                  <option key={w} value={w}>{w}</option>
                ))}
              </select>
            </label>
            <label className="flex flex-col">
              {t("appearance.dash")}
              <select className={field} value={stroke?.dash ?? ""} onChange={(e) => setStroke({ dash: e.target.value as Stroke["dash"] })}>
                {!stroke && <option value="">—</option>}
                {(["solid", "dashed", "dotted"] as const).map((d) => (
                  <option key={d} value={d}>{t(`appearance.dashes.${d}`)}</option>
                ))}
              </select>
            </label>
          </div>
        </>
      )}
      {element.kind === "shape" && (
        <label className="flex items-center gap-1">
          <input type="checkbox" checked={element.shadow === true} onChange={(e) => set({ shadow: e.target.checked ? true : undefined })} />
          {t("appearance.shadow")}
        </label>
      )}
      {element.kind === "line" && (
        <>
          {(["from", "to"] as const).map((end) => (
            <label key={end} className="flex items-center gap-1">
              <input type="checkbox" checked={element[end].arrow === true} onChange={(e) => set({ [end]: { ...element[end], arrow: e.target.checked ? true : undefined } })} />
              {t(`appearance.arrow.${end}`)}
            </label>
          ))}
          <label className="flex items-center gap-1">
            <input type="checkbox" checked={element.routing === "elbow"} onChange={(e) => set({ routing: e.target.checked ? "elbow" : "straight" })} />
            {t("appearance.elbow")}
          </label>
          {element.routing === "elbow" && (
            <label className="flex flex-col">
              {t("appearance.bend")}
              <input type="range" min={0.05} max={0.95} step={0.05} value={element.elbow ?? 0.5} onChange={(e) => set({ elbow: Number(e.target.value) })} />
            </label>
          )}
        </>
      )}
      {element.kind === "image" && (
        <label className="flex flex-col">
          {t("appearance.fit")}
          <select className={field} value={element.fit} onChange={(e) => set({ fit: e.target.value })}>
            <option value="contain">{t("appearance.contain")}</option>
            <option value="cover">{t("appearance.cover")}</option>
          </select>
        </label>
      )}
    </fieldset>
  );
}
