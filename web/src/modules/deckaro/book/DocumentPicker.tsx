// The picker of "from a document": the live documents, one button each.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/controls";
import * as scriva from "../../scriva";
import type { Document } from "../../scriva";
import { useDeckPage, whileBusy } from "../page/store";
import { createDeckFromDocument } from "./deckFromDocument";

export function DocumentPicker({ onClose }: { onClose(): void }) {
  const { t } = useTranslation("deckaro");
  const [documents, setDocuments] = useState<Document[] | null>(null);
  const [failed, setFailed] = useState(false);
  const busy = useDeckPage((s) => s.busy);
  useEffect(() => {
    scriva.listDocumentHeads(false).then(setDocuments, () => (setDocuments([]), setFailed(true)));
  }, []);
  const choose = async (id: string) => {
    await whileBusy(() => createDeckFromDocument(id, t));
    onClose();
  };
  return (
    <div role="dialog" aria-label={t("fromDocument.title")} className="flex flex-col gap-2 rounded border border-line p-3" data-testid="deck-from-document">
      <div className="flex items-center justify-between">
        <h2 className="font-medium">{t("fromDocument.title")}</h2>
        <Button variant="secondary" onClick={onClose}>{t("list.cancel")}</Button>
      </div>
      {documents === null ? (
        <p className="text-muted">{t("list.loading")}</p>
      ) : failed ? (
        <p role="alert" className="text-danger">{t("view.listFailed")}</p>
      ) : documents.length === 0 ? (
        <p className="text-muted">{t("fromDocument.none")}</p>
      ) : (
        <ul className="flex max-h-72 flex-col gap-1 overflow-auto">
          {documents.map((d) => (
            <li key={d.id}>
              <button type="button" disabled={busy} className="w-full rounded px-2 py-1 text-left hover:bg-panel disabled:opacity-50" onClick={() => void choose(d.id)}>
                {d.title || t("list.untitled")}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
