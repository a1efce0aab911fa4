// The documents page: the list, or the open document in the editor. Leaving the page saves
// what is pending; a document whose last save failed stays open for the next visit.
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { parseStartIntent, useRoutes } from "../../app/routes";
import { DocumentList } from "./list/DocumentList";
import { DocumentEditor } from "./editor/DocumentEditor";
import { createDocument, leavePage, loadList, useScriva } from "./store";
import { openDocumentFile } from "./exchange/documentFiles";
import "./editor/page.css";

export default function ScrivaPage() {
  const { t } = useTranslation(["scriva", "exchange"]);
  const opened = useScriva((s) => s.opened);

  useEffect(() => {
    void loadList();
    const target = useRoutes.getState().consumeDeepLink("scriva");
    const intent = target === null ? null : parseStartIntent(target);
    if (intent?.kind === "new") void createDocument(t("list.untitled"));
    if (intent?.kind === "open") void openDocumentFile(t, intent.path);
    return () => void leavePage();
    // Runs once per visit of the page; the texts are read at that moment.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  return (
    <div className="h-full" data-testid="module-scriva">
      {opened ? <DocumentEditor opened={opened} /> : <DocumentList />}
    </div>
  );
}
