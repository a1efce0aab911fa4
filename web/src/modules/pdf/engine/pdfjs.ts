// The PDF renderer (pdf.js), loaded on first use, and the documents it holds for the page's
// sources: each source is loaded once and released when the page no longer uses it.
import type { PDFDocumentProxy } from "pdfjs-dist/legacy/build/pdf.mjs";

export type PdfJs = typeof import("pdfjs-dist/legacy/build/pdf.mjs");

let library: Promise<PdfJs> | null = null;

export function loadPdfJs(): Promise<PdfJs> {
  library ??= (async () => {
    const pdfjs = await import("pdfjs-dist/legacy/build/pdf.mjs");
    // In the page the worker is the bundled module; under node (tests, benchmarks) pdf.js runs it in-process.
    if (typeof window !== "undefined") {
      const worker = await import("pdfjs-dist/legacy/build/pdf.worker.min.mjs?url");
      pdfjs.GlobalWorkerOptions.workerSrc = worker.default;
    }
    return pdfjs;
  })();
  return library;
}

/** A throw-away pdf.js document of `bytes` (copied: pdf.js takes the buffer it is given). */
export async function openWithPdfJs(bytes: Uint8Array): Promise<PDFDocumentProxy> {
  const pdfjs = await loadPdfJs();
  return pdfjs.getDocument({
    data: bytes.slice(),
    isEvalSupported: false,
    enableXfa: false,
    disableAutoFetch: true,
    disableStream: true,
    useSystemFonts: true,
    verbosity: 0,
  }).promise;
}

const loaded = new Map<string, Promise<PDFDocumentProxy>>();

/** The pdf.js document of a source, loaded once. */
export function sourceDocument(sourceId: string, bytes: Uint8Array): Promise<PDFDocumentProxy> {
  let doc = loaded.get(sourceId);
  if (!doc) {
    doc = openWithPdfJs(bytes);
    loaded.set(sourceId, doc);
    doc.catch(() => loaded.delete(sourceId));
  }
  return doc;
}

/** Releases the sources no longer in `inUse`, and tells the caches listening for it. */
export function releaseSourcesExcept(inUse: ReadonlySet<string>): void {
  for (const [id, doc] of loaded) {
    if (inUse.has(id)) continue;
    loaded.delete(id);
    void doc.then((d) => d.destroy()).catch(() => undefined);
    for (const listener of releaseListeners) listener(id);
  }
}

const releaseListeners = new Set<(sourceId: string) => void>();

export function onSourceReleased(listener: (sourceId: string) => void): void {
  releaseListeners.add(listener);
}
