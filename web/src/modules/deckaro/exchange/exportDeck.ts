// Exporting the open deck: the save dialog, the file written through the shell, and the
// notice. Cancelling the dialog ends the export without a word.
import type { TFunction } from "i18next";
import { toast } from "sonner";
import { chooseSavePath, writeBinaryFile } from "../../../ipc/dialog";
import { errorMessage } from "../../../ipc/errors";
import type { DeckDocument } from "../model/types";
import { deckFileName } from "./fileNames";

export type ExportFormat = "pptx" | "odp";

const FILTERS: Readonly<Record<ExportFormat, string>> = { pptx: "PowerPoint", odp: "OpenDocument" };

async function packageBytes(format: ExportFormat, deck: DeckDocument, name: string): Promise<Uint8Array> {
  if (format === "pptx") {
    const { deckToPptx } = await import("./pptxWriter");
    return new Uint8Array(await (await deckToPptx(deck, name)).arrayBuffer());
  }
  const [{ deckToOdp }, { chartSvgRenderer }] = await Promise.all([import("./odpWriter"), import("./chartSvg")]);
  return deckToOdp(deck, { title: name, chartSvg: await chartSvgRenderer(deck.theme) });
}

export async function exportDeck(t: TFunction, format: ExportFormat, deck: DeckDocument, name: string): Promise<void> {
  try {
    const path = await chooseSavePath(deckFileName(name, format), [{ name: FILTERS[format], extensions: [format] }]);
    if (path === null) return;
    await writeBinaryFile(path, await packageBytes(format, deck, name));
    toast.success(t("deckaro:exchange.exported"));
  } catch (error) {
    toast.error(t("deckaro:exchange.exportFailed", { detail: errorMessage(error) }));
  }
}
