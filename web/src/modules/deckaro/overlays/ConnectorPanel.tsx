// The panel of the selected connector: colour, width and dashes, heads, route, label, deletion.
import { useTranslation } from "react-i18next";
import { ColorField } from "./ColorField";
import { deleteConnector, updateConnector } from "./editing";
import type { OverlayConnector, SlideOverlay, StrokeStyle } from "./model";
import { StrokeWidthField } from "./StrokeWidthField";
import { PANEL_BUTTON as button } from "./panelStyle";

export function ConnectorPanel({ overlay, connector, onChange, onDeleted }: { overlay: SlideOverlay; connector: OverlayConnector; onChange(next: SlideOverlay): void; onDeleted(): void }) {
  const { t } = useTranslation("deckaro-overlays");
  return (
    <section className="flex flex-col gap-2" data-testid="connector-panel">
      <ColorField label={t("editor.stroke")} value={connector.strokeColor} onChange={(strokeColor) => onChange(updateConnector(overlay, connector.id, { strokeColor }))} />
      <StrokeWidthField value={connector.strokeWidth} min={0.5} onChange={(strokeWidth) => onChange(updateConnector(overlay, connector.id, { strokeWidth }))} />
      <label className="flex items-center gap-2">
        {t("editor.strokeStyle")}
        <select className="rounded border border-line bg-panel" value={connector.strokeStyle ?? "solid"} onChange={(e) => onChange(updateConnector(overlay, connector.id, { strokeStyle: e.target.value === "solid" ? undefined : (e.target.value as StrokeStyle) }))}>
          {(["solid", "dashed", "dotted"] as const).map((style) => <option key={style} value={style}>{t(`editor.strokeStyles.${style}`)}</option>)}
        </select>
      </label>
      <select aria-label={t("connector.style")} className="rounded border border-line bg-panel" value={connector.style} onChange={(e) => onChange(updateConnector(overlay, connector.id, { style: e.target.value as OverlayConnector["style"] }))}>
        {(["line", "arrow", "doubleArrow"] as const).map((style) => <option key={style} value={style}>{t(`connector.styles.${style}`)}</option>)}
      </select>
      <select aria-label={t("connector.routing")} className="rounded border border-line bg-panel" value={connector.routing ?? "straight"} onChange={(e) => onChange(updateConnector(overlay, connector.id, { routing: e.target.value === "elbow" ? "elbow" : undefined }))}>
        <option value="straight">{t("connector.straight")}</option>
        <option value="elbow">{t("connector.elbow")}</option>
      </select>
      {connector.routing === "elbow" && connector.elbowOffset !== undefined && connector.elbowOffset !== 0.5 && (
        <button type="button" className={button} onClick={() => onChange(updateConnector(overlay, connector.id, { elbowOffset: undefined }))}>{t("connector.recentre")}</button>
      )}
      <label className="flex flex-col gap-1">
        {t("connector.label")}
        <input className="rounded border border-line bg-panel px-1" value={connector.label ?? ""} onChange={(e) => onChange(updateConnector(overlay, connector.id, { label: e.target.value || undefined }))} />
      </label>
      <button type="button" className={button} onClick={() => (onChange(deleteConnector(overlay, connector.id)), onDeleted())}>{t("editor.delete")}</button>
    </section>
  );
}
