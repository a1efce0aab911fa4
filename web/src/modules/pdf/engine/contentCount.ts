// How many text-showing operators the writer would find in a source page's content; a
// correction's ordinals are only kept when this agrees with the renderer's count.
import type { PDFDocument } from "pdf-lib";
import type { PdfSource } from "../model/types";
import { scanTextShows } from "./contentScan";
import { loadPdfLib } from "./libraries";
import { loadChecked } from "./loadChecked";
import { readContent } from "./pageContent";
import { onSourceReleased } from "./pdfjs";

const parsed = new Map<string, Promise<PDFDocument>>();
onSourceReleased((id) => parsed.delete(id));

/** The count, or -1 when the content cannot be read exactly. */
export async function contentTextShowCount(source: PdfSource, index: number): Promise<number> {
  let doc = parsed.get(source.id);
  if (!doc) parsed.set(source.id, (doc = loadChecked(source.bytes)));
  try {
    const lib = await loadPdfLib();
    const content = readContent(lib, (await doc).getPage(index));
    return (content && scanTextShows(content)?.length) ?? -1;
  } catch {
    return -1;
  }
}
