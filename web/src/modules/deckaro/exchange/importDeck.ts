// Importing a presentation file into a new deck, from the deck list's chooser or from a file
// opened with the program: the deck is created and opened with a notice of what was left out.
import type { TFunction } from "i18next";
import { toast } from "sonner";
import { readBinaryFile } from "../../../ipc/dialog";
import { errorMessage } from "../../../ipc/errors";
import { createFrom, whileBusy } from "../page/store";
import { deckNameOfFile, importNotice, readPresentation } from "./importFile";

/** Never rejects: a failure has been shown to the user when this resolves. */
export const importPresentation = (t: TFunction, fileName: string, readBytes: () => Promise<Uint8Array>): Promise<void> =>
  whileBusy(async () => {
    try {
      const { deck, report } = await readPresentation(fileName, await readBytes());
      await createFrom(deckNameOfFile(fileName), deck, t("deckaro:list.untitled"), importNotice(t, report));
    } catch (error) {
      toast.error(t("deckaro:exchange.importFailed", { detail: errorMessage(error) }));
    }
  });

export const importPresentationAt = (t: TFunction, path: string) => importPresentation(t, path.split(/[\\/]/).pop() ?? path, () => readBinaryFile(path));
