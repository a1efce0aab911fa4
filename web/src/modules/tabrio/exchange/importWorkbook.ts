// Importing a workbook file from the workbook list's chooser or from a file opened with the
// program: the file is read whole first (nothing is created when it cannot be read), then
// written with a progress notice while the page stays usable. The workbook is answered once
// its frame and first screen are stored; the notice follows the rest of its cells.
import type { TFunction } from "i18next";
import { toast } from "sonner";
import { holdPreloads } from "../../../app/frame/preload";
import { readBinaryFile } from "../../../ipc/dialog";
import { errorMessage } from "../../../ipc/errors";
import * as api from "../api";
import type { Locale } from "./csv";
import { type ImportedWorkbook, filledCells } from "./model";
import { readWorkbookFile, workbookNameOfFile } from "./readWorkbook";
import { startImportedWorkbook } from "./writeImport";

/** The interface language, which the page's lang names: numbers and dates are read as its users type them. */
const userLocale = (): Locale => (typeof document !== "undefined" && document.documentElement.lang.startsWith("en") ? "en" : "fr");

/** The first few names of a list, and how many more there are. */
const shortList = (names: readonly string[], shown = 5) => names.slice(0, shown).join(", ") + (names.length > shown ? ` (+${names.length - shown})` : "");

/** The notice after an import: what was left out, and the functions kept as text. */
export function importNotice(t: TFunction, book: ImportedWorkbook): string {
  const cells = book.sheets.reduce((n, s) => n + filledCells(s.cells), 0);
  const parts = [t("exchange:workbook.imported", { count: book.sheets.length, cells })];
  const dropped = Object.entries(book.dropped).filter(([, n]) => (n ?? 0) > 0);
  if (dropped.length > 0) parts.push(t("exchange:workbook.dropped", { list: dropped.map(([k, n]) => t(`exchange:workbook.kinds.${k}`, { count: n })).join(", ") }));
  if (book.unknownFunctions.length > 0) parts.push(t("exchange:workbook.unknownFunctions", { list: book.unknownFunctions.join(", ") }));
  if (book.externalFormulas.length > 0) parts.push(t("exchange:workbook.externalFormulas", { list: shortList(book.externalFormulas) }));
  if (book.cutTexts.length > 0) parts.push(t("exchange:workbook.cutTexts", { list: shortList(book.cutTexts) }));
  return parts.join(" ");
}

/**
 * Reads the file and writes it; answers the new workbook's id once it can be shown (the rest
 * of its cells still being written, the notice saying how far), or null after showing why it
 * failed.
 */
export async function importWorkbook(t: TFunction, fileName: string, readBytes: () => Promise<Uint8Array>): Promise<string | null> {
  const name = fileName.split(/[\\/]/).pop() ?? fileName;
  let shown = t("exchange:workbook.reading", { name });
  const progress = toast.loading(shown);
  // Each notice drawn is a task of the page's thread: one whose words have not changed is not drawn again.
  const say = (text: string) => {
    if (text !== shown) toast.loading((shown = text), { id: progress });
  };
  const failed = (error: unknown) => toast.error(t("exchange:workbook.importFailed", { name, detail: errorMessage(error) }), { id: progress });
  const resumePreloads = holdPreloads();
  try {
    const book = await readWorkbookFile(await readBytes(), name, userLocale(), (done) => say(t("exchange:workbook.unpacking", { name, percent: Math.floor(done * 100) })));
    const { id, stored } = await startImportedWorkbook(api, workbookNameOfFile(name), book, ({ done, total }) =>
      say(t("exchange:workbook.writing", { name, percent: total === 0 ? 100 : Math.floor((done * 100) / total) })),
    );
    stored.then(() => void toast.success(importNotice(t, book), { id: progress }), failed).finally(resumePreloads);
    return id;
  } catch (error) {
    resumePreloads();
    failed(error);
    return null;
  }
}

/** The page's answer to a file opened through the system or the explorer. */
export const openWorkbookFile = (t: TFunction, path: string) => importWorkbook(t, path, () => readBinaryFile(path));
