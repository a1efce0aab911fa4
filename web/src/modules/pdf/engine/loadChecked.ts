// Loading a file with pdf-lib under the opening checks, each failure a coded error.
import type { PDFDocument } from "pdf-lib";
import { LIMITS } from "../model/types";
import { PdfError } from "./errors";
import { loadPdfLib } from "./libraries";

export async function loadChecked(bytes: Uint8Array): Promise<PDFDocument> {
  if (bytes.length > LIMITS.fileBytes) throw new PdfError("too-large");
  const { PDFDocument } = await loadPdfLib();
  let doc: PDFDocument;
  try {
    doc = await PDFDocument.load(bytes, { ignoreEncryption: true, updateMetadata: false });
  } catch {
    throw new PdfError("unreadable");
  }
  if (doc.isEncrypted) throw new PdfError("encrypted");
  let count: number;
  try {
    count = doc.getPageCount();
  } catch {
    throw new PdfError("unreadable");
  }
  if (count === 0) throw new PdfError("empty");
  if (count > LIMITS.pages) throw new PdfError("too-many-pages");
  return doc;
}
