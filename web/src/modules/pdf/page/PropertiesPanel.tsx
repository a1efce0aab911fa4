// "Propriétés du document": title, author, subject, keywords, the page count and the page dressing.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { sanitizeDress, watermarkText } from "../model/dress";
import { LIMITS, type NumberPosition, type PageDress, type PdfMeta } from "../model/types";
import { change, changeQuietly, usePdfPage } from "../store";

const POSITIONS: readonly NumberPosition[] = ["bottom-center", "bottom-right", "bottom-left", "top-right"];
const FIELD = "w-full rounded border border-line bg-transparent px-2 py-1 text-sm";

const setDress = (update: (dress: PageDress) => unknown) => change((doc) => ({ ...doc, dress: sanitizeDress(update(doc.dress ?? {})) }));

export function PropertiesPanel() {
  const { t } = useTranslation("pdf");
  const meta = usePdfPage((s) => s.doc!.meta);
  const count = usePdfPage((s) => s.doc!.pages.length);
  const dress = usePdfPage((s) => s.doc!.dress);
  const setMeta = (key: keyof PdfMeta, value: string) => changeQuietly((doc) => ({ ...doc, meta: { ...doc.meta, [key]: value.slice(0, LIMITS.metaLength) } }));
  return (
    <div className="flex flex-col gap-3 p-3 text-sm" data-testid="pdf-properties">
      <h2 className="font-semibold">{t("panels.properties")}</h2>
      {(["title", "author", "subject", "keywords"] as const).map((key) => (
        <label key={key} className="flex flex-col gap-1">
          {t(`properties.${key}`)}
          <input className={FIELD} maxLength={LIMITS.metaLength} value={meta[key]} onChange={(event) => setMeta(key, event.currentTarget.value)} />
        </label>
      ))}
      <p className="text-muted">{t("properties.pages", { count })}</p>
      <h3 className="font-semibold">{t("dress.title")}</h3>
      <label className="flex items-center gap-2">
        <input type="checkbox" checked={!!dress?.numbers} onChange={(event) => {
          const on = event.currentTarget.checked;
          setDress((d) => ({ ...d, numbers: on ? { position: "bottom-center", start: 1, total: true, size: 10 } : undefined }));
        }} />
        {t("dress.numbers")}
      </label>
      {dress?.numbers && (
        <div className="flex flex-col gap-2 pl-5">
          <select className={FIELD} aria-label={t("dress.position")} value={dress.numbers.position} onChange={(event) => {
            const position = event.currentTarget.value;
            setDress((d) => ({ ...d, numbers: { ...d.numbers, position } }));
          }}>
            {POSITIONS.map((p) => <option key={p} value={p}>{t(`dress.positions.${p}`)}</option>)}
          </select>
          <label className="flex items-center gap-2">
            {t("dress.start")}
            <input type="number" className="w-20 rounded border border-line bg-transparent px-1" min={0} max={99999} value={dress.numbers.start} onChange={(event) => {
              const start = Number(event.currentTarget.value);
              setDress((d) => ({ ...d, numbers: { ...d.numbers, start } }));
            }} />
          </label>
          <label className="flex items-center gap-2">
            <input type="checkbox" checked={dress.numbers.total} onChange={(event) => {
              const total = event.currentTarget.checked;
              setDress((d) => ({ ...d, numbers: { ...d.numbers, total } }));
            }} />
            {t("dress.total")}
          </label>
        </div>
      )}
      <label className="flex flex-col gap-1">
        {t("dress.watermark")}
        <WatermarkField stored={dress?.watermark?.text ?? ""} />
      </label>
      {dress?.watermark && (
        <label className="flex items-center gap-2">
          {t("dress.intensity")}
          <input type="range" min={5} max={60} value={Math.round(dress.watermark.opacity * 100)} onChange={(event) => {
            const opacity = Number(event.currentTarget.value) / 100;
            setDress((d) => ({ ...d, watermark: { ...d.watermark, opacity } }));
          }} />
        </label>
      )}
    </div>
  );
}

/**
 * The watermark's text as typed: the document keeps it cleaned (no edge spaces), but the
 * field keeps what the user is typing, or "Top secret" would lose its space on the way.
 */
function WatermarkField({ stored }: { stored: string }) {
  const [typed, setTyped] = useState(stored);
  useEffect(() => {
    // An undo or another document brings a text of its own.
    setTyped((current) => (watermarkText(current) === stored ? current : stored));
  }, [stored]);
  return (
    <input className={FIELD} maxLength={80} value={typed} onChange={(event) => {
      const text = event.currentTarget.value;
      setTyped(text);
      setDress((d) => ({ ...d, watermark: { ...d.watermark, text } }));
    }} />
  );
}
