// Reading opened PDF files into a working document: each page's displayed size, its text
// notes (as comments) and the file's properties.
import type { PDFDocument, PDFPage } from "pdf-lib";
import { sanitizeAddition } from "../model/additions";
import { newPageId, newSourceId } from "../model/ids";
import { EMPTY_META, LIMITS, type PdfAddition, type PdfMeta, type PdfPageEntry, type PdfSource, type PdfWorkingDocument } from "../model/types";
import { fromPdfPoint, normalRotation } from "./coords";
import { loadPdfLib, type PdfLib } from "./libraries";
import { loadChecked } from "./loadChecked";

export interface OpenedFile {
  readonly name: string;
  readonly bytes: Uint8Array;
}

const NOTES_SCANNED = 5000;

function readNotes(lib: PdfLib, page: PDFPage): PdfAddition[] {
  const annots = page.node.Annots();
  if (!annots) return [];
  const box = page.getCropBox();
  const rotation = normalRotation(page.getRotation().angle);
  const notes: PdfAddition[] = [];
  for (const ref of annots.asArray().slice(0, NOTES_SCANNED)) {
    const note = page.doc.context.lookup(ref);
    if (!(note instanceof lib.PDFDict) || note.get(lib.PDFName.of("Subtype")) !== lib.PDFName.of("Text")) continue;
    const contents = note.lookup(lib.PDFName.of("Contents"));
    const rect = note.lookup(lib.PDFName.of("Rect"));
    if (!(contents instanceof lib.PDFString || contents instanceof lib.PDFHexString) || !(rect instanceof lib.PDFArray)) continue;
    const numbers = rect.asArray().map((n) => (n instanceof lib.PDFNumber ? n.asNumber() : NaN));
    if (numbers.length !== 4 || numbers.some((n) => !Number.isFinite(n))) continue;
    const corners = [fromPdfPoint(box, rotation, numbers[0], numbers[1]), fromPdfPoint(box, rotation, numbers[2], numbers[3])];
    const x = Math.min(corners[0].x, corners[1].x);
    const y = Math.min(corners[0].y, corners[1].y);
    const comment = sanitizeAddition({ kind: "comment", x, y, text: contents.decodeText().slice(0, LIMITS.textLength) });
    if (comment && notes.length < LIMITS.additionsPerPage) notes.push(comment);
  }
  return notes;
}

function readMeta(doc: PDFDocument): PdfMeta {
  const cut = (value: string | undefined) => (value ?? "").slice(0, LIMITS.metaLength);
  try {
    return { title: cut(doc.getTitle()), author: cut(doc.getAuthor()), subject: cut(doc.getSubject()), keywords: cut(doc.getKeywords()) };
  } catch {
    return EMPTY_META;
  }
}

/** One file read as a source and its pages; fails with a coded error. */
export async function readFile(file: OpenedFile): Promise<{ source: PdfSource; pages: PdfPageEntry[]; meta: PdfMeta }> {
  const lib = await loadPdfLib();
  const doc = await loadChecked(file.bytes);
  const source: PdfSource = { id: newSourceId(), fileName: file.name, bytes: file.bytes, pageCount: doc.getPageCount() };
  const pages = doc.getPages().map((page, index): PdfPageEntry => {
    const { width, height } = page.getCropBox();
    const turned = normalRotation(page.getRotation().angle) % 180 !== 0;
    return {
      id: newPageId(),
      sourceId: source.id,
      index,
      width: turned ? height : width,
      height: turned ? width : height,
      rotation: 0,
      additions: readNotes(lib, page),
    };
  });
  return { source, pages, meta: readMeta(doc) };
}

export const baseName = (fileName: string) => fileName.replace(/\.[^./\\]+$/, "").slice(0, LIMITS.nameLength);

/** The files read in order into one new document named after the first, with its properties. */
export async function openFiles(files: readonly OpenedFile[], name?: string): Promise<PdfWorkingDocument> {
  const sources = new Map<string, PdfSource>();
  const pages: PdfPageEntry[] = [];
  let meta = EMPTY_META;
  for (const [i, file] of files.entries()) {
    const read = await readFile(file);
    if (i === 0) meta = read.meta;
    sources.set(read.source.id, read.source);
    pages.push(...read.pages.slice(0, Math.max(0, LIMITS.pages - pages.length)));
  }
  return { name: name ?? baseName(files[0]?.name ?? ""), sources, pages, meta, forms: new Map(), flattenForms: false };
}
