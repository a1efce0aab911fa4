// "Lier à une action" and "Lier à une note" for one item of a module's list (a document, a
// workbook, a deck): two buttons and the dialogs they open.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { ListChecks, NotebookPen } from "lucide-react";
import { Button } from "../../ui/controls";
import { LinkToNotellaDialog } from "../notella";
import type { ArtefactKind } from "../notella";
import { LinkToActionDialog, type ActionLinkSource } from "./LinkToActionDialog";

export function ArtefactLinks({ source, noteKind }: { source: ActionLinkSource; noteKind?: ArtefactKind }) {
  const { t } = useTranslation(["plan-action", "notella"]);
  const [open, setOpen] = useState<"action" | "note" | null>(null);
  const close = (next: boolean) => next || setOpen(null);
  return (
    <>
      <Button variant="ghost" aria-label={`${t("link.title")} : ${source.sourceLabel}`} title={t("link.title")} onClick={() => setOpen("action")}>
        <ListChecks className="h-4 w-4" />
      </Button>
      {noteKind && (
        <Button variant="ghost" aria-label={`${t("notella:link.title")} : ${source.sourceLabel}`} title={t("notella:link.title")} onClick={() => setOpen("note")}>
          <NotebookPen className="h-4 w-4" />
        </Button>
      )}
      {open === "action" && <LinkToActionDialog open onOpenChange={close} source={source} />}
      {open === "note" && noteKind && <LinkToNotellaDialog open onOpenChange={close} artefactKind={noteKind} artefactRef={source.sourceId} artefactLabel={source.sourceLabel} />}
    </>
  );
}
