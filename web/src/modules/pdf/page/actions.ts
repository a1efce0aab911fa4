// What the page's buttons do with files: open, add, build from images, save, extract and
// export. Each runs as one long operation (the page is busy meanwhile); a failure shows the
// text of its code and leaves the document as it was.
import { toast } from "sonner";
import type { TFunction } from "i18next";
import { readBinaryFile as readGrantedFile } from "../../../ipc/dialog";
import { appendPages, blankPage, extractPages } from "../model/pages";
import { A4, EMPTY_META, LIMITS, type PdfWorkingDocument } from "../model/types";
import { PdfError, failureKey } from "../engine/errors";
import { loadZip } from "../engine/libraries";
import { baseName, openFiles, type OpenedFile } from "../engine/openFiles";
import { pngEntryNames, renderToPng } from "../engine/renderPng";
import { runsOf } from "../engine/runsCache";
import { saveFile } from "../engine/saveFile";
import { imagesToPdf, writeWithReport, writeWorkingDocument } from "../engine/writeDocument";
import { askConfirmation } from "./ConfirmDialog";
import { change, markSaved, pageState, replaceDocument, setPageState } from "../store";

const IMAGE_LIMIT = 40 * 1024 * 1024;
const PNG_EXPORT_LIMIT = 200;

/** Runs one long operation, the others disabled meanwhile; never rejects. */
export async function runTask(t: TFunction, work: () => Promise<void>): Promise<void> {
  if (pageState().busy) return;
  setPageState({ busy: true });
  try {
    await work();
  } catch (error) {
    toast.error(t(failureKey(error)));
  } finally {
    setPageState({ busy: false });
  }
}

async function readPdfFiles(files: readonly File[]): Promise<OpenedFile[]> {
  if (files.some((f) => f.size > LIMITS.fileBytes)) throw new PdfError("too-large");
  return Promise.all(files.map(async (f) => ({ name: f.name, bytes: new Uint8Array(await f.arrayBuffer()) })));
}

export const openPdfFiles = (t: TFunction, files: readonly File[]) =>
  runTask(t, async () => {
    if (files.length === 0) return;
    replaceDocument(await openFiles(await readPdfFiles(files)));
  });

export const addPdfFiles = (t: TFunction, files: readonly File[]) =>
  runTask(t, async () => {
    if (files.length === 0) return;
    const added = await openFiles(await readPdfFiles(files));
    change((doc) => appendPages(doc, added));
  });

/** Opens the file at a path the shell granted to the page (the file explorer's "open"). */
export const openPdfPath = (t: TFunction, path: string) =>
  runTask(t, async () => {
    const bytes = await readGrantedFile(path);
    replaceDocument(await openFiles([{ name: path.split("/").pop() ?? path, bytes }]), false, path);
  });

export function blankDocument(name: string): PdfWorkingDocument {
  return { name, sources: new Map(), pages: [blankPage(A4.width, A4.height)], meta: EMPTY_META, forms: new Map(), flattenForms: false };
}

/** An image as PNG or JPEG bytes: kept when it is one, else drawn and encoded as PNG. */
async function imageBytes(file: File): Promise<{ bytes: Uint8Array; png: boolean }> {
  if (file.type === "image/svg+xml" || /\.svg$/i.test(file.name) || file.size > IMAGE_LIMIT) throw new Error("refused image");
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (file.type === "image/png") return { bytes, png: true };
  if (file.type === "image/jpeg") return { bytes, png: false };
  const bitmap = await createImageBitmap(file).catch(() => {
    throw new PdfError("image");
  });
  const canvas = document.createElement("canvas");
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  canvas.getContext("2d")!.drawImage(bitmap, 0, 0);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  canvas.width = canvas.height = 0;
  if (!blob) throw new PdfError("image");
  return { bytes: new Uint8Array(await blob.arrayBuffer()), png: true };
}

export const openImages = (t: TFunction, files: readonly File[]) =>
  runTask(t, async () => {
    if (files.length === 0) return;
    const images = [];
    for (const file of files) images.push(await imageBytes(file));
    const opened = await openFiles([{ name: "images.pdf", bytes: await imagesToPdf(images) }], baseName(files[0].name));
    if (pageState().doc) change((doc) => appendPages(doc, opened));
    else replaceDocument(opened, true);
  });

const write = (doc: PdfWorkingDocument) => writeWorkingDocument(doc, { runs: runsOf });

/** The file's bytes, or null when text under a cover would stay in it and the user chose not to save. */
async function writeAsked(t: TFunction, doc: PdfWorkingDocument): Promise<Uint8Array | null> {
  const { bytes, coveredLeft } = await writeWithReport(doc, { runs: runsOf });
  if (coveredLeft.length === 0) return bytes;
  const text = t("coveredLeft.text", { count: coveredLeft.length, pages: coveredLeft.join(", ") });
  return (await askConfirmation(t("coveredLeft.title"), t("coveredLeft.confirm"), text)) ? bytes : null;
}

export const saveDocument = (t: TFunction) =>
  runTask(t, async () => {
    const doc = pageState().doc;
    if (!doc) return;
    const bytes = await writeAsked(t, doc);
    if (bytes === null) return;
    const path = await saveFile(doc.name, "pdf", bytes);
    if (path === null) return;
    markSaved();
    toast.success(t("saved", { path }));
  });

const chosenOrAll = (doc: PdfWorkingDocument) => {
  const chosen = pageState().selectedPages;
  return chosen.size > 0 ? chosen : new Set(doc.pages.map((p) => p.id));
};

export const extractSelected = (t: TFunction) =>
  runTask(t, async () => {
    const doc = pageState().doc;
    if (!doc || pageState().selectedPages.size === 0) return;
    const extract = extractPages(doc, pageState().selectedPages, t("extractName", { name: doc.name }));
    const bytes = await writeAsked(t, extract);
    if (bytes === null) return;
    const path = await saveFile(extract.name, "pdf", bytes);
    if (path !== null) toast.success(t("saved", { path }));
  });

export const exportPngs = (t: TFunction) =>
  runTask(t, async () => {
    const doc = pageState().doc;
    if (!doc) return;
    const chosen = chosenOrAll(doc);
    if (chosen.size > PNG_EXPORT_LIMIT) {
      toast.error(t("export.tooMany"));
      return;
    }
    const images = await renderToPng(await write(extractPages(doc, chosen, doc.name)), 150);
    let path: string | null;
    if (images.length === 1) path = await saveFile(doc.name, "png", images[0]);
    else {
      const zip = new (await loadZip())();
      pngEntryNames(images.length).forEach((name, i) => zip.file(name, images[i]));
      path = await saveFile(doc.name, "zip", await zip.generateAsync({ type: "uint8array" }));
    }
    if (path !== null) toast.success(t("saved", { path }));
  });
