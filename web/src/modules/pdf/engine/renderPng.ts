// Rendering a PDF's pages as PNG images, one page at a time, each canvas freed before the next.
import { PdfError } from "./errors";
import { openWithPdfJs } from "./pdfjs";

const MAX_PIXELS = 16_000_000;

/** The scale that keeps a page of `width` × `height` at `scale` within the pixel cap. */
export function cappedScale(width: number, height: number, scale: number): number {
  const pixels = width * scale * height * scale;
  return pixels > MAX_PIXELS ? scale * Math.sqrt(MAX_PIXELS / pixels) : scale;
}

export async function renderToPng(bytes: Uint8Array, dpi: number, progress?: (done: number, total: number) => void): Promise<Uint8Array[]> {
  const doc = await openWithPdfJs(bytes);
  try {
    const images: Uint8Array[] = [];
    for (let i = 1; i <= doc.numPages; i++) {
      const page = await doc.getPage(i);
      const base = page.getViewport({ scale: 1 });
      const viewport = page.getViewport({ scale: cappedScale(base.width, base.height, dpi / 72) });
      const canvas = document.createElement("canvas");
      canvas.width = Math.floor(viewport.width);
      canvas.height = Math.floor(viewport.height);
      try {
        await page.render({ canvas, viewport }).promise;
        const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
        if (!blob) throw new PdfError("image");
        images.push(new Uint8Array(await blob.arrayBuffer()));
      } finally {
        canvas.width = canvas.height = 0;
        page.cleanup();
      }
      progress?.(i, doc.numPages);
    }
    return images;
  } finally {
    await doc.destroy();
  }
}

/** Entry names of an export of `count` pages: page-01.png … page-12.png for 12. */
export function pngEntryNames(count: number): string[] {
  const digits = String(count).length;
  return Array.from({ length: count }, (_, i) => `page-${String(i + 1).padStart(digits, "0")}.png`);
}
