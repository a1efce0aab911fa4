// Text runs per source, page and rotation, computed once and dropped with their source.
import type { PdfSource, Rotation } from "../model/types";
import { onSourceReleased, sourceDocument } from "./pdfjs";
import { pageRuns, type PageRuns } from "./textRuns";

const cache = new Map<string, Promise<PageRuns>>();

onSourceReleased((sourceId) => {
  for (const key of cache.keys()) if (key.startsWith(`${sourceId}/`)) cache.delete(key);
});

export function runsOf(source: PdfSource, index: number, userRotation: Rotation): Promise<PageRuns> {
  const key = `${source.id}/${index}/${userRotation}`;
  let runs = cache.get(key);
  if (!runs) {
    runs = sourceDocument(source.id, source.bytes).then((doc) => doc.getPage(index + 1)).then((page) => pageRuns(page, userRotation));
    cache.set(key, runs);
  }
  return runs;
}
