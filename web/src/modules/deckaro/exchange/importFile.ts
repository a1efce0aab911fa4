// Which reader takes an imported file, the deck's name from the file's, and the notice.
import type { TFunction } from "i18next";
import type { DeckDocument } from "../model/types";
import type { ImportReport } from "./importReport";

export const isOdpName = (name: string) => /\.odp$/i.test(name);

/** The file name without a final ".pptx" or ".odp" (any case). */
export const deckNameOfFile = (name: string) => name.replace(/\.(pptx|odp)$/i, "");

export async function readPresentation(name: string, bytes: Uint8Array): Promise<{ deck: DeckDocument; report: ImportReport }> {
  if (isOdpName(name)) return (await import("./odpReader")).odpToDeck(bytes);
  return (await import("./pptxReader")).pptxToDeck(bytes);
}

export function importNotice(t: TFunction, report: ImportReport): string {
  const { tables, charts, media, images, other } = report.skipped;
  const count = report.slides;
  if (tables + charts + media + images + other === 0) return t("deckaro:exchange.imported", { count });
  return t("deckaro:exchange.importedPartly", { count, tables, charts, images, other: other + media });
}
