// Importing a presentation file into a new deck, from the deck list's chooser or from a file
// opened with the program: the deck is created and opened with a notice of what was left out.
import type { TFunction } from "i18next";
import { toast } from "sonner";
import { readBinaryFile } from "../../../ipc/dialog";
import { errorMessage } from "../../../ipc/errors";
import { createFrom } from "../page/store";
import { deckNameOfFile, importNotice, readPresentation } from "./importFile";

export async function importPresentation(t: TFunction, fileName: string, bytes: Uint8Array): Promise<void> {
  try {
    const { deck, report } = await readPresentation(fileName, bytes);
    await createFrom(deckNameOfFile(fileName), deck, t("deckaro:list.untitled"), importNotice(t, report));
  } catch (error) {
    toast.error(t("deckaro:exchange.importFailed", { detail: errorMessage(error) }));
  }
}

export async function importPresentationAt(t: TFunction, path: string): Promise<void> {
  const fileName = path.split(/[\\/]/).pop() ?? path;
  let bytes: Uint8Array;
  try {
    bytes = await readBinaryFile(path);
  } catch (error) {
    toast.error(t("deckaro:exchange.importFailed", { detail: errorMessage(error) }));
    return;
  }
  await importPresentation(t, fileName, bytes);
}
