// "Votre signature": the saved signatures, a pad to draw a new one, or an image; a new one is
// also kept when the box is ticked and there is room.
import { useEffect, useRef, useState, type PointerEvent } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { X } from "lucide-react";
import { Modal } from "../../../ui/Modal";
import { deleteSignature, listSignatures, saveSignature, type SavedSignature } from "../api";
import type { SignatureStamp } from "../store";
import { askConfirmation } from "./ConfirmDialog";
import { PAD, cropOf, keepDecision, type Bounds } from "./signaturePad";

const IMAGE_SIDE = 1600;
const MAX_IMAGE_URL = 8_388_608 * 1.3;

async function imageSignature(file: File): Promise<SignatureStamp> {
  if (!/^image\/(png|jpeg|webp)$/.test(file.type)) throw new Error("type");
  const bitmap = await createImageBitmap(file);
  const scale = Math.min(1, IMAGE_SIDE / Math.max(bitmap.width, bitmap.height));
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, Math.round(bitmap.width * scale));
  canvas.height = Math.max(1, Math.round(bitmap.height * scale));
  canvas.getContext("2d")!.drawImage(bitmap, 0, 0, canvas.width, canvas.height);
  const dataUrl = canvas.toDataURL("image/png");
  if (dataUrl.length > MAX_IMAGE_URL || !dataUrl.startsWith("data:image/png;base64,")) throw new Error("size");
  return { dataUrl, ratio: canvas.width / canvas.height };
}

export function SignatureDialog({ onChosen, onClose }: { onChosen(stamp: SignatureStamp): void; onClose(): void }) {
  const { t, i18n } = useTranslation("pdf");
  const [saved, setSaved] = useState<SavedSignature[] | null>(null);
  const [keep, setKeep] = useState(true);
  const [drawn, setDrawn] = useState(false);
  const pad = useRef<HTMLCanvasElement>(null);
  const bounds = useRef<Bounds | null>(null);
  const drawing = useRef(false);

  const reload = () =>
    listSignatures().then(
      (list) => setSaved(list),
      () => setSaved(null),
    );
  useEffect(() => void reload(), []);

  const padPoint = (event: PointerEvent<HTMLCanvasElement>): [number, number] => {
    const box = event.currentTarget.getBoundingClientRect();
    return [((event.clientX - box.left) / box.width) * PAD.width, ((event.clientY - box.top) / box.height) * PAD.height];
  };
  const extend = ([x, y]: [number, number]) => {
    const b = bounds.current;
    bounds.current = b ? { minX: Math.min(b.minX, x), minY: Math.min(b.minY, y), maxX: Math.max(b.maxX, x), maxY: Math.max(b.maxY, y) } : { minX: x, minY: y, maxX: x, maxY: y };
  };
  const context = () => {
    const c = pad.current!.getContext("2d")!;
    Object.assign(c, { lineWidth: 2.2, lineCap: "round", lineJoin: "round", strokeStyle: "#111827" });
    return c;
  };
  const onDown = (event: PointerEvent<HTMLCanvasElement>) => {
    drawing.current = true;
    event.currentTarget.setPointerCapture(event.pointerId);
    const p = padPoint(event);
    extend(p);
    const c = context();
    c.beginPath();
    c.moveTo(...p);
    c.lineTo(p[0] + 0.01, p[1]);
    c.stroke();
    setDrawn(true);
  };
  const onMove = (event: PointerEvent<HTMLCanvasElement>) => {
    if (!drawing.current) return;
    const p = padPoint(event);
    extend(p);
    const c = context();
    c.lineTo(...p);
    c.stroke();
  };
  const clear = () => {
    pad.current!.getContext("2d")!.clearRect(0, 0, PAD.width, PAD.height);
    bounds.current = null;
    setDrawn(false);
  };

  const finish = (stamp: SignatureStamp) => {
    const decision = keepDecision(keep, saved, stamp.dataUrl);
    if (decision === "full") toast.info(t("signature.full", { count: 10 }));
    if (decision === "heavy") toast.info(t("signature.heavy"));
    if (decision === "save") {
      const date = new Intl.DateTimeFormat(i18n.language, { dateStyle: "short" }).format(new Date());
      saveSignature({ name: t("signature.name", { date }), dataUrl: stamp.dataUrl, ratio: stamp.ratio }).catch(() => toast.error(t("signature.saveFailed")));
    }
    onChosen(stamp);
  };

  const useDrawing = () => {
    if (!bounds.current || !pad.current) return;
    const crop = cropOf(bounds.current);
    const out = document.createElement("canvas");
    out.width = crop.w;
    out.height = crop.h;
    out.getContext("2d")!.drawImage(pad.current, crop.x, crop.y, crop.w, crop.h, 0, 0, crop.w, crop.h);
    finish({ dataUrl: out.toDataURL("image/png"), ratio: crop.w / crop.h });
  };

  const remove = async (id: string) => {
    if (!(await askConfirmation(t("signature.deleteTitle"), t("signature.delete"), t("signature.deleteText")))) return;
    await deleteSignature(id).catch(() => toast.error(t("signature.deleteFailed")));
    await reload();
  };

  return (
    <Modal title={t("signature.title")} onDismiss={onClose}>
      {saved && saved.length > 0 && (
        <section aria-label={t("signature.saved")} className="flex flex-col gap-1">
          <h3 className="text-sm font-medium">{t("signature.saved")}</h3>
          <div className="flex flex-wrap gap-2">
            {saved.map((s) => (
              <span key={s.id} className="relative">
                <button type="button" className="h-14 rounded border border-line bg-white p-1" data-testid="pdf-saved-signature" title={s.name} onClick={() => onChosen({ dataUrl: s.dataUrl, ratio: s.ratio })}>
                  <img src={s.dataUrl} alt={s.name} className="h-full" />
                </button>
                <button type="button" aria-label={t("signature.delete")} className="absolute -right-2 -top-2 rounded-full bg-panel p-0.5 shadow" onClick={() => void remove(s.id)}>
                  <X size={12} />
                </button>
              </span>
            ))}
          </div>
        </section>
      )}
      <canvas
        ref={pad}
        width={PAD.width}
        height={PAD.height}
        data-testid="pdf-signature-pad"
        className="w-full touch-none rounded border border-line bg-white"
        onPointerDown={onDown}
        onPointerMove={onMove}
        onPointerUp={() => (drawing.current = false)}
      />
      {saved && (
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={keep} onChange={(event) => setKeep(event.currentTarget.checked)} />
          {t("signature.keep")}
        </label>
      )}
      <div className="flex flex-wrap justify-end gap-2">
        <label className="cursor-pointer rounded border border-line px-3 py-1 text-sm">
          {t("signature.fromImage")}
          <input
            type="file"
            hidden
            accept="image/png,image/jpeg,image/webp"
            onChange={(event) => {
              const file = event.currentTarget.files?.[0];
              event.currentTarget.value = "";
              if (file) imageSignature(file).then(finish, () => toast.error(t("errors.image")));
            }}
          />
        </label>
        <button type="button" className="rounded border border-line px-3 py-1 text-sm disabled:opacity-40" disabled={!drawn} onClick={clear}>
          {t("signature.clear")}
        </button>
        <button type="button" className="rounded bg-accent px-3 py-1 text-sm text-white disabled:opacity-40" disabled={!drawn} onClick={useDrawing}>
          {t("signature.use")}
        </button>
      </div>
    </Modal>
  );
}
