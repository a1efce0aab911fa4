// The permanent delete of one item, after an explicit confirmation.
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/controls";
import type { FsEntry } from "../api";
import { deletePermanently } from "../itemActions";
import { Modal } from "../../../ui/Modal";

export function DeleteDialog({ item, onClose }: { item: FsEntry; onClose(): void }) {
  const { t } = useTranslation("foldane");
  const [running, setRunning] = useState(false);
  const cancel = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    const timer = setTimeout(() => cancel.current?.focus(), 30);
    return () => clearTimeout(timer);
  }, []);
  const folder = item.kind === "folder";
  return (
    <Modal danger title={t("deleteForGood.title")} description={`${t(folder ? "deleteForGood.folder" : "deleteForGood.file")} : ${item.name}`}>
      <div role="note" className="rounded-md border border-danger p-3 text-sm">
        <p className="font-semibold text-danger">{t("deleteForGood.warning")}</p>
        <p>
          {t("deleteForGood.noTrash")}
          {folder && t("deleteForGood.folderContents")}
        </p>
      </div>
      <div className="flex justify-end gap-2">
        <button ref={cancel} type="button" className="rounded-md border border-line bg-panel px-3 py-2 text-sm font-medium hover:bg-page disabled:opacity-50" disabled={running} onClick={onClose}>
          {t("actions.cancel")}
        </button>
        <Button
          variant="danger"
          disabled={running}
          onClick={() => {
            setRunning(true);
            void deletePermanently(t, item).then((outcome) => {
              setRunning(false);
              if (outcome.done) onClose();
            });
          }}
        >
          {running ? t("deleteForGood.running") : t("deleteForGood.confirm")}
        </Button>
      </div>
    </Modal>
  );
}
