// One page drawn by pdf.js, only once it comes within 600 pixels of the visible area, and
// cancelled when it leaves it or changes. A page that fails to draw stays a grey area.
import { useEffect, useRef, useState } from "react";
import type { RenderTask } from "pdfjs-dist/legacy/build/pdf.mjs";
import { sourceDocument } from "../engine/pdfjs";
import { cappedScale } from "../engine/renderPng";
import type { PdfPageEntry, PdfSource } from "../model/types";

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

export function PageCanvas({ page, source, scale, near }: { page: PdfPageEntry; source: PdfSource | undefined; scale: number; near: boolean }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    if (!near || !source || !canvas.current) return;
    let task: RenderTask | null = null;
    let cancelled = false;
    setFailed(false);
    void (async () => {
      try {
        const pdf = await (await sourceDocument(source.id, source.bytes)).getPage(page.index + 1);
        if (cancelled || !canvas.current) return;
        const ratio = Math.min(2, window.devicePixelRatio || 1);
        const rotation = (pdf.rotate + page.rotation) % 360;
        const base = pdf.getViewport({ scale: 1, rotation });
        const viewport = pdf.getViewport({ scale: cappedScale(base.width, base.height, scale * ratio), rotation });
        canvas.current.width = Math.floor(viewport.width);
        canvas.current.height = Math.floor(viewport.height);
        task = pdf.render({ canvas: canvas.current, viewport });
        await task.promise;
      } catch (error) {
        if (!cancelled && (error as { name?: string })?.name !== "RenderingCancelledException") setFailed(true);
      }
    })();
    return () => {
      cancelled = true;
      task?.cancel();
    };
  }, [near, source, page.index, page.rotation, scale]);
  if (!source) return <div className="absolute inset-0 bg-white" />;
  return (
    <>
      <div className={`absolute inset-0 ${failed || !near ? "bg-neutral-300" : "bg-white"}`} />
      {near && <canvas ref={canvas} className="absolute inset-0 h-full w-full" data-testid="pdf-canvas" />}
    </>
  );
}
