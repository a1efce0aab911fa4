// Turns the working document into the bytes of a new PDF. When the document is its one file
// with some pages left out, the result is built on a copy of that file (its outline and form
// fields stay, for the pages kept); otherwise a new PDF is assembled from the pages in order.
// Either way the file holds only what its pages reach: nothing of a page left out, nor of a
// text taken out from under a cover.
import type { PDFDict, PDFDocument, PDFPage } from "pdf-lib";
import type { BoxAddition, PdfPageEntry, PdfSource, PdfWorkingDocument, ReplaceAddition, Rotation } from "../model/types";
import { displayedSize } from "../model/types";
import { normalRotation, toPdfPoint } from "./coords";
import { EmbedCache, drawAdditions, drawDress, type PageFrame } from "./drawAdditions";
import { PdfError } from "./errors";
import { fillForm, flattenForm } from "./forms";
import { loadPdfLib, type PdfLib } from "./libraries";
import { loadChecked } from "./loadChecked";
import { ownPageObjects, removeText } from "./pageContent";
import type { PageRuns } from "./textRuns";
import { keepOnlyWritten } from "./writtenObjects";
import { writeXmp } from "./xmpMetadata";

export interface WriteOptions {
  /** The text runs of a source page displayed with the user's rotation; lets covers take the text under them out. */
  readonly runs?: (source: PdfSource, index: number, userRotation: Rotation) => Promise<PageRuns | null>;
  readonly now?: Date;
}

const PRODUCER = "VARELIX Desktop";

/** True when the result can be the one source's file with pages left out. */
export function writesOnCopy(doc: PdfWorkingDocument): boolean {
  if (doc.sources.size !== 1) return false;
  const [only] = doc.sources.keys();
  return doc.pages.every((p, i) => p.sourceId === only && (i === 0 || p.index > doc.pages[i - 1].index));
}

interface Built {
  readonly out: PDFDocument;
  /** The written page of each entry, in order. */
  readonly pages: PDFPage[];
  /** Whether the file lost pages of its source (it is then cut down to what the kept pages reach). */
  readonly pagesRemoved: boolean;
  /** Per source and page index, the rectangles (PDF user space) of the annotations that show something. */
  readonly annotations: Map<string, Rect[][]>;
}

interface Rect {
  readonly left: number;
  readonly bottom: number;
  readonly right: number;
  readonly top: number;
}

const NOT_SHOWN = new Set(["Link", "Popup", "Text"]);

/** Whether a field's widget shows a value or a caption: its own or its field's value, searched up the field's parents. */
function widgetShows(lib: PdfLib, widget: PDFDict): boolean {
  let node: PDFDict | undefined = widget;
  for (let depth = 0; node && depth < 32; depth++) {
    const value = node.lookup(lib.PDFName.of("V"));
    if (value instanceof lib.PDFName) return value.decodeText() !== "Off";
    if (value instanceof lib.PDFString || value instanceof lib.PDFHexString) return value.decodeText() !== "";
    if (value instanceof lib.PDFArray) return value.size() > 0;
    node = node.lookupMaybe(lib.PDFName.of("Parent"), lib.PDFDict);
  }
  const caption = widget.lookupMaybe(lib.PDFName.of("MK"), lib.PDFDict)?.lookup(lib.PDFName.of("CA"));
  return (caption instanceof lib.PDFString || caption instanceof lib.PDFHexString) && caption.decodeText() !== "";
}

/**
 * Read once the form is filled but before it is flattened: a flattened field's text sits in a
 * form object, which no cover can take out.
 */
function annotationRects(lib: PdfLib, file: PDFDocument): Rect[][] {
  return file.getPages().map((page) => {
    const rects: Rect[] = [];
    for (const ref of page.node.Annots()?.asArray() ?? []) {
      const annot = file.context.lookup(ref);
      if (!(annot instanceof lib.PDFDict)) continue;
      const subtype = annot.lookupMaybe(lib.PDFName.of("Subtype"), lib.PDFName);
      const rect = annot.lookupMaybe(lib.PDFName.of("Rect"), lib.PDFArray)?.asRectangle();
      if (!rect || (subtype && NOT_SHOWN.has(subtype.decodeText()))) continue;
      if (subtype?.decodeText() === "Widget" && !widgetShows(lib, annot)) continue;
      const [x0, x1] = [rect.x, rect.x + rect.width].sort((a, b) => a - b);
      const [y0, y1] = [rect.y, rect.y + rect.height].sort((a, b) => a - b);
      rects.push({ left: x0, bottom: y0, right: x1, top: y1 });
    }
    return rects;
  });
}

async function onCopy(lib: PdfLib, doc: PdfWorkingDocument): Promise<Built> {
  const [source] = doc.sources.values();
  const out = await loadChecked(source.bytes);
  fillForm(lib, out, doc.forms.get(source.id));
  const annotations = new Map([[source.id, annotationRects(lib, out)]]);
  if (doc.flattenForms) flattenForm(out);
  // pdf-lib's list of pages is not refreshed by removePage: the kept pages are taken before.
  const all = out.getPages();
  const used = new Set(doc.pages.map((p) => p.index));
  for (let i = all.length - 1; i >= 0; i--) if (!used.has(i)) out.removePage(i);
  return { out, pages: doc.pages.map((p) => all[p.index]), pagesRemoved: used.size < all.length, annotations };
}

async function assembled(lib: PdfLib, doc: PdfWorkingDocument): Promise<Built> {
  const out = await lib.PDFDocument.create();
  const loaded = new Map<string, PDFDocument>();
  const annotations = new Map<string, Rect[][]>();
  for (const page of doc.pages) {
    if (page.sourceId === null || loaded.has(page.sourceId)) continue;
    const source = doc.sources.get(page.sourceId);
    if (!source) throw new PdfError("unreadable");
    const file = await loadChecked(source.bytes);
    fillForm(lib, file, doc.forms.get(source.id));
    annotations.set(source.id, annotationRects(lib, file));
    // Form fields cannot live outside their file: their values are drawn into the pages.
    flattenForm(file);
    loaded.set(page.sourceId, file);
  }
  const pages: PDFPage[] = [];
  for (const entry of doc.pages) {
    if (entry.sourceId === null) {
      pages.push(out.addPage([entry.width, entry.height]));
      continue;
    }
    const file = loaded.get(entry.sourceId)!;
    if (entry.index < 0 || entry.index >= file.getPageCount()) throw new PdfError("unreadable");
    const [copy] = await out.copyPages(file, [entry.index]);
    pages.push(out.addPage(copy));
  }
  return { out, pages, pagesRemoved: false, annotations };
}

/** Whether a cover (on the displayed page) overlaps one of the rectangles. */
function coversAny(frame: PageFrame, cover: BoxAddition, rects: readonly Rect[]): boolean {
  const a = toPdfPoint(frame.box, frame.rotation, cover.x, cover.y);
  const b = toPdfPoint(frame.box, frame.rotation, cover.x + cover.w, cover.y + cover.h);
  const [left, right] = [a.x, b.x].sort((m, n) => m - n);
  const [bottom, top] = [a.y, b.y].sort((m, n) => m - n);
  return rects.some((r) => r.left < right && left < r.right && r.bottom < top && bottom < r.top);
}

function isTextNote(lib: PdfLib, page: PDFPage, ref: unknown): boolean {
  const annotation = page.doc.context.lookup(ref as never);
  if (!(annotation instanceof lib.PDFDict)) return false;
  const subtype = annotation.get(lib.PDFName.of("Subtype"));
  return subtype === lib.PDFName.of("Text") && annotation.has(lib.PDFName.of("Contents")) && annotation.has(lib.PDFName.of("Rect"));
}

/** Takes out the notes that were read as comments on opening: the comments still there are written again. */
function removeTextNotes(lib: PdfLib, page: PDFPage): void {
  const annots = page.node.Annots();
  if (!annots) return;
  const kept = annots.asArray().filter((ref) => !isTextNote(lib, page, ref));
  page.node.set(lib.PDFName.of("Annots"), page.doc.context.obj(kept));
}

function frameOf(page: PDFPage, entry: PdfPageEntry, lib: PdfLib): PageFrame {
  const crop = page.getCropBox();
  const rotation = normalRotation(page.getRotation().angle + entry.rotation);
  page.setRotation(lib.degrees(rotation));
  const size = displayedSize(entry);
  return { page, box: crop, rotation, width: size.width, height: size.height };
}

export function splitKeywords(keywords: string): string[] {
  return keywords.split(/[,;]\s*/).map((k) => k.trim()).filter((k) => k !== "");
}

export interface Written {
  readonly bytes: Uint8Array;
  /** Numbers (from 1) of the written pages where text under a cover stays in the file, hidden but readable by other programs. */
  readonly coveredLeft: number[];
}

export async function writeWorkingDocument(doc: PdfWorkingDocument, options: WriteOptions = {}): Promise<Uint8Array> {
  return (await writeWithReport(doc, options)).bytes;
}

export async function writeWithReport(doc: PdfWorkingDocument, options: WriteOptions = {}): Promise<Written> {
  if (doc.pages.length === 0) throw new PdfError("empty");
  const lib = await loadPdfLib();
  const now = options.now ?? new Date();
  const { out, pages, pagesRemoved, annotations } = writesOnCopy(doc) ? await onCopy(lib, doc) : await assembled(lib, doc);
  const cache = new EmbedCache(lib, out);
  await cache.helvetica;
  const coveredLeft: number[] = [];
  for (const [i, entry] of doc.pages.entries()) {
    const page = pages[i];
    ownPageObjects(lib, page);
    let removed = new Set<string>();
    const frame = frameOf(page, entry, lib);
    const source = entry.sourceId ? doc.sources.get(entry.sourceId) : undefined;
    if (source) {
      removeTextNotes(lib, page);
      const corrections = entry.additions.filter((a): a is ReplaceAddition => a.kind === "replace");
      const covers = entry.additions.filter((a): a is BoxAddition => a.kind === "cover");
      const runs = covers.length > 0 && options.runs ? await options.runs(source, entry.index, entry.rotation) : null;
      const removal = removeText(lib, page, corrections, covers, runs);
      removed = removal.removed;
      const rects = annotations.get(source.id)?.[entry.index] ?? [];
      if (removal.coveredLeft || covers.some((c) => coversAny(frame, c, rects))) coveredLeft.push(i + 1);
    }
    await drawAdditions(frame, entry.additions, { lib, cache, now, userRotation: entry.rotation, removed });
    if (doc.dress) await drawDress(frame, doc.dress, i, doc.pages.length, lib, cache);
  }
  writeMeta(lib, out, doc.meta);
  out.setProducer(PRODUCER);
  out.setModificationDate(now);
  writeXmp(lib, out);
  // Appearances made now rather than by save, so that the ones they replace are not written.
  if (out.catalog.has(lib.PDFName.of("AcroForm"))) out.getForm().updateFieldAppearances();
  keepOnlyWritten(lib, out, pagesRemoved);
  return { bytes: await out.save({ updateFieldAppearances: false }), coveredLeft };
}

/**
 * The document's properties. A field the user cleared leaves the file: a copy of the source
 * would otherwise keep the value the user removed.
 */
function writeMeta(lib: PdfLib, out: PDFDocument, meta: PdfWorkingDocument["meta"]): void {
  const info = (out as unknown as { getInfoDict(): { delete(key: unknown): void } }).getInfoDict();
  const keywords = splitKeywords(meta.keywords);
  const fields = [
    ["Title", meta.title.trim() !== "", () => out.setTitle(meta.title)],
    ["Author", meta.author.trim() !== "", () => out.setAuthor(meta.author)],
    ["Subject", meta.subject.trim() !== "", () => out.setSubject(meta.subject)],
    ["Keywords", keywords.length > 0, () => out.setKeywords(keywords)],
  ] as const;
  for (const [key, present, write] of fields) {
    if (present) write();
    else info.delete(lib.PDFName.of(key));
  }
}

/** Images (PNG or JPEG bytes) as one PDF, one image per A4 page turned to the image's orientation. */
export async function imagesToPdf(images: readonly { bytes: Uint8Array; png: boolean }[]): Promise<Uint8Array> {
  if (images.length === 0) throw new PdfError("empty");
  if (images.length > 5000) throw new PdfError("too-many-pages");
  const lib = await loadPdfLib();
  const out = await lib.PDFDocument.create();
  const margin = 28;
  for (const image of images) {
    const embedded = await (image.png ? out.embedPng(image.bytes) : out.embedJpg(image.bytes)).catch(() => {
      throw new PdfError("image");
    });
    const landscape = embedded.width > embedded.height;
    const [W, H] = landscape ? [841.89, 595.28] : [595.28, 841.89];
    const scale = Math.min((W - 2 * margin) / embedded.width, (H - 2 * margin) / embedded.height, 0.75);
    const w = embedded.width * scale;
    const h = embedded.height * scale;
    out.addPage([W, H]).drawImage(embedded, { x: (W - w) / 2, y: (H - h) / 2, width: w, height: h });
  }
  out.setProducer(PRODUCER);
  return out.save();
}
