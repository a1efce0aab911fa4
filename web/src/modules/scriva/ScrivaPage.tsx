// The documents page: the list, or the open document in the editor. Leaving the page saves
// what is pending; a document whose last save failed stays open for the next visit.
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import type { TFunction } from "i18next";
import { toast } from "sonner";
import { useActivity } from "../../app/activity";
import { parseStartIntent } from "../../app/routes";
import { useTargets } from "../../app/targets";
import { DocumentList } from "./list/DocumentList";
import { DocumentEditor } from "./editor/DocumentEditor";
import { createDocument, leavePage, loadList, openDocument, useScriva } from "./store";
import { openDocumentFile } from "./exchange/documentFiles";
import "./editor/page.css";

/** Opens what a target names: a document by its id, a new one, or a file read into a new one. */
function followTarget(target: string, t: TFunction): void {
  const intent = parseStartIntent(target);
  if (intent?.kind === "new") void createDocument(t("list.untitled"));
  else if (intent?.kind === "open") void openDocumentFile(t, intent.path);
  else if (intent === null && !target.startsWith("intent:")) void openDocument(target, () => toast.error(t("list.gone")));
}

export default function ScrivaPage() {
  // The editor's texts with the list's: its toolbar holds the writing assistant's button, whose
  // texts would otherwise hold the first open of a document back while they load.
  const { t } = useTranslation(["scriva", "exchange", "mindra"]);
  const opened = useScriva((s) => s.opened);
  const preparing = useScriva((s) => s.preparing);
  const id = opened?.document.id ?? null;
  const title = useScriva((s) => s.title);

  useEffect(() => {
    void loadList();
    return () => void leavePage();
  }, []);
  useTargets("scriva", (target) => followTarget(target, t));

  // Quick capture and links anchor to the open document.
  useEffect(() => {
    if (id === null) return useActivity.getState().clear("scriva");
    useActivity.getState().report({ module: "scriva", sourceType: "scriva_doc", sourceId: id, label: title || id, deepLink: id });
  }, [id, title]);
  useEffect(() => () => useActivity.getState().clear("scriva"), []);

  // The editor being prepared stays hidden behind the list until its text is read; it is the
  // same editor that then shows, so only the text is drawn at that point.
  const editing = opened?.document ?? preparing;
  return (
    <div className="h-full" data-testid="module-scriva">
      {editing && <DocumentEditor document={editing} opened={opened} />}
      {!opened && <DocumentList />}
    </div>
  );
}
