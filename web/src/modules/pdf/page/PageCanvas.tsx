// One page drawn by pdf.js, only once it comes within 600 pixels of the visible area, and
// cancelled when it leaves it or changes. A page that fails to draw stays a grey area.
import { useEffect, useRef, useState } from "react";
import type { RenderTask } from "pdfjs-dist/legacy/build/pdf.mjs";
import { storeFormValues } from "../engine/formDisplay";
import { loadPdfJs, sourceDocument } from "../engine/pdfjs";
import { cappedScale } from "../engine/renderPng";
import type { FormValue, PdfPageEntry, PdfSource } from "../model/types";

/** Whether `element` lies within `margin` pixels of its scrolling ancestor's view. */
export function useNearView(element: React.RefObject<HTMLElement | null>, margin = 600): boolean {
  const [near, setNear] = useState(false);
  useEffect(() => {
    const target = element.current;
    if (!target || typeof IntersectionObserver === "undefined") return setNear(true);
    const observer = new IntersectionObserver(([entry]) => setNear(entry.isIntersecting), { rootMargin: `${margin}px` });
    observer.observe(target);
    return () => observer.disconnect();
  }, [element, margin]);
  return near;
}

export function PageCanvas({ page, source, scale, near, formValues }: { page: PdfPageEntry; source: PdfSource | undefined; scale: number; near: boolean; formValues?: ReadonlyMap<string, FormValue> }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const [state, setState] = useState<"drawing" | "drawn" | "failed">("drawing");
  useEffect(() => {
    if (!near || !source || !canvas.current) return;
    let task: RenderTask | null = null;
    let cancelled = false;
    setState("drawing");
    void (async () => {
      try {
        const doc = await sourceDocument(source.id, source.bytes);
        const pdf = await doc.getPage(page.index + 1);
        const fromStorage = formValues && formValues.size > 0 && (await storeFormValues(doc, pdf, formValues));
        if (cancelled || !canvas.current) return;
        const ratio = Math.min(2, window.devicePixelRatio || 1);
        const rotation = (pdf.rotate + page.rotation) % 360;
        const base = pdf.getViewport({ scale: 1, rotation });
        const viewport = pdf.getViewport({ scale: cappedScale(base.width, base.height, scale * ratio), rotation });
        canvas.current.width = Math.floor(viewport.width);
        canvas.current.height = Math.floor(viewport.height);
        const { AnnotationMode } = await loadPdfJs();
        task = pdf.render({ canvas: canvas.current, viewport, ...(fromStorage ? { annotationMode: AnnotationMode.ENABLE_STORAGE } : {}) });
        await task.promise;
        if (!cancelled) setState("drawn");
      } catch (error) {
        if (!cancelled && (error as { name?: string })?.name !== "RenderingCancelledException") setState("failed");
      }
    })();
    return () => {
      cancelled = true;
      task?.cancel();
    };
  }, [near, source, page.index, page.rotation, scale, formValues]);
  if (!source) return <div className="absolute inset-0 bg-white" />;
  return (
    <>
      <div className={`absolute inset-0 ${state === "failed" || !near ? "bg-neutral-300" : "bg-white"}`} />
      {near && <canvas ref={canvas} className="absolute inset-0 h-full w-full" data-testid="pdf-canvas" data-state={state} />}
    </>
  );
}
