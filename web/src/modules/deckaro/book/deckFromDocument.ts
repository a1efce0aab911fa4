// "From a document" on the deck list: the document is read once, converted, and stored as a
// new deck under its title; the deck keeps no link to it.
import type { TFunction } from "i18next";
import { errorMessage } from "../../../ipc/errors";
import * as scriva from "../../scriva";
import { createFrom, useDeckPage } from "../page/store";
import { scrivaToDeck } from "./scrivaToDeck";

class DocumentGone extends Error {}

/** True when the deck was made and opened; a failure is shown as the list's error. */
export async function createDeckFromDocument(documentId: string, t: TFunction): Promise<boolean> {
  const failed = (detail: string) => (useDeckPage.setState({ error: t("fromDocument.failed", { detail }) }), false);
  let made: ReturnType<typeof scrivaToDeck>;
  let title: string;
  try {
    const document = await scriva.getDocument(documentId);
    if (document === null) throw new DocumentGone();
    made = scrivaToDeck(document.content_json, document.title, undefined, t("fromDocument.continued"));
    title = document.title;
  } catch (error) {
    return failed(error instanceof DocumentGone ? "document introuvable" : errorMessage(error));
  }
  const notice = t("fromDocument.created", { count: made.deck.slides.length }) + (made.notes.tables > 0 ? t("fromDocument.tables") : "");
  if (await createFrom(title, made.deck, t("list.untitled"), notice)) return true;
  return failed(useDeckPage.getState().error ?? "");
}
