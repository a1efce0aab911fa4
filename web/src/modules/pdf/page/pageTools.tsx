// The tools of a page that read its text: picking text ("Sélectionner le texte") and
// correcting it ("Corriger le texte").
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { normalizeCorrection, sanitizeAddition } from "../model/additions";
import type { PdfPageEntry, PdfSource, ReplaceAddition } from "../model/types";
import { contentTextShowCount } from "../engine/contentCount";
import { locateCorrection } from "../engine/locateCorrection";
import { runsOf } from "../engine/runsCache";
import { joinItems, lineRects, pickedItems, textItemsOf, withCorrections } from "../engine/textItems";
import { changeAdditions, PIXELS_PER_POINT, setPageState, usePdfPage } from "../store";

export type Box = { x: number; y: number; w: number; h: number };
type Draft = Omit<ReplaceAddition, "id"> & { readonly id?: string };

const correctionsOf = (page: PdfPageEntry) => page.additions.filter((a): a is ReplaceAddition => a.kind === "replace");

/** The page's text items with its corrections applied. */
export async function correctedItems(page: PdfPageEntry, source: PdfSource) {
  return withCorrections(await textItemsOf(source, page.index, page.rotation), correctionsOf(page));
}

export function usePageTools(page: PdfPageEntry, source: PdfSource | undefined) {
  const { t } = useTranslation("pdf");
  const zoom = usePdfPage((s) => s.zoom);
  const picked = usePdfPage((s) => (s.picked?.pageId === page.id ? s.picked : null));
  const [draft, setDraft] = useState<Draft | null>(null);
  const scale = zoom * PIXELS_PER_POINT;

  const pick = async (box: Box) => {
    try {
      const items = source ? pickedItems(await correctedItems(page, source), box) : [];
      if (items.length === 0) return void toast.info(t("fix.noText"));
      setPageState({ picked: { pageId: page.id, rects: lineRects(items), text: joinItems(items) } });
    } catch {
      toast.error(t("errors.failed"));
    }
  };

  const fix = async (x: number, y: number, background: (x: number, y: number) => string) => {
    const existing = correctionsOf(page).find((c) => x >= c.x && x <= c.x + c.w && y >= c.y && y <= c.y + c.h);
    if (existing) return setDraft(existing);
    if (!source) return void toast.info(t("fix.noText"));
    try {
      const [items, runs, count] = await Promise.all([textItemsOf(source, page.index, page.rotation), runsOf(source, page.index, page.rotation), contentTextShowCount(source, page.index)]);
      if (runs.count < 0) throw new Error("runs");
      const located = locateCorrection(items, runs, count, x, y, page.rotation);
      if (!located.ok) return void toast.info(t(`fix.${located.message}`));
      const c = located.correction;
      setDraft({ ...c, text: c.from, background: background(Math.max(0.5, c.x - 2), c.y + c.h / 2) });
    } catch {
      toast.error(t("errors.failed"));
    }
  };

  const commit = (text: string | null) => {
    const current = draft;
    setDraft(null);
    if (!current || text === null) return;
    const normal = normalizeCorrection(text);
    if (current.id ? normal === normalizeCorrection(current.text) : normal === normalizeCorrection(current.from)) return;
    const correction = sanitizeAddition({ ...current, text: normal });
    if (!correction) return;
    changeAdditions(page.id, (list) => (current.id ? list.map((a) => (a.id === current.id ? correction : a)) : [...list, correction]));
    if (!current.id && correction.kind === "replace" && correction.ops === null) toast.warning(t("fix.notRemovable"));
  };

  const overlay: ReactNode = (
    <>
      {picked?.rects.map((r, i) => (
        <div key={i} className="pointer-events-none absolute bg-blue-500/30" data-testid="pdf-picked" style={{ left: r.x * scale, top: r.y * scale, width: r.w * scale, height: r.h * scale }} />
      ))}
      {draft && (
        <input
          autoFocus
          data-testid="pdf-fix-editor"
          className="absolute z-10 border border-accent bg-white px-0.5 text-black"
          maxLength={2000}
          defaultValue={draft.text}
          onFocus={(event) => event.currentTarget.select()}
          style={{ left: draft.x * scale, top: draft.y * scale, minWidth: draft.w * scale, height: draft.h * 1.36 * scale, fontSize: draft.size * scale * 0.9 }}
          onPointerDown={(event) => event.stopPropagation()}
          onBlur={(event) => commit(event.currentTarget.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") event.currentTarget.blur();
            if (event.key === "Escape") {
              event.preventDefault();
              commit(null);
            }
          }}
        />
      )}
    </>
  );
  return { pick, fix, overlay, reopen: (c: ReplaceAddition) => setDraft(c) };
}
