// The presentations page: the list, the template gallery, or the open deck in the editor.
// Leaving the page writes what is pending.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { useActivity } from "../../app/activity";
import { closeMcpDocument } from "../../app/mcpBridge";
import { parseStartIntent } from "../../app/routes";
import { useTargets } from "../../app/targets";
import { toastFailure } from "../../ui/runCommand";
import { Button } from "../../ui/controls";
import { DeckAssistant } from "./assistant/DeckAssistant";
import { DocumentView } from "./book/DocumentView";
import { useDocumentView } from "./book/viewStore";
import { DeckEditor } from "./editor/DeckEditor";
import { ExportMenu } from "./exchange/ExportMenu";
import { importPresentationAt } from "./exchange/importDeck";
import { DeckList } from "./page/DeckList";
import { TemplateGallery } from "./page/TemplateGallery";
import { backToList, changeDeck, closeUnreadable, createNew, leavePage, loadDecks, openDeck, renameDeck, setGalleryOpen, setNotice, useDeckPage } from "./page/store";
import { DeckVersionsPanel } from "./versions/DeckVersionsPanel";
import { PresentationLayer, type Presentation } from "./presenter/PresentationLayer";

function OpenDeckView() {
  const { t } = useTranslation("deckaro");
  const open = useDeckPage((s) => s.open)!;
  const saveState = useDeckPage((s) => s.saveState);
  const generation = useDeckPage((s) => s.generation);
  const notice = useDeckPage((s) => s.notice);
  const [versionsOpen, setVersionsOpen] = useState(false);
  const [presenting, setPresenting] = useState<Presentation | null>(null);
  const back = async () => {
    if (!(await backToList())) toastFailure(useDeckPage.getState().error ?? t("save.error"));
  };
  return (
    <div className="flex h-full flex-col">
      {notice && (
        <div role="status" className="flex items-center justify-between border-b border-line px-3 py-1 text-sm">
          {notice}
          <button type="button" className="underline" onClick={() => setNotice(null)}>{t("notice.close")}</button>
        </div>
      )}
      <div className="min-h-0 flex-1">
        <DeckEditor
          key={generation}
          initial={open.deck}
          name={open.name}
          saveState={saveState}
          onChange={changeDeck}
          onRename={renameDeck}
          onBack={() => void back()}
          onPresent={(deck, startId, how) => setPresenting({ deck, startId, how })}
          extra={
            <>
              <ExportMenu deck={open.deck} name={open.name} />
              <button type="button" className="rounded border border-line px-2 py-1 text-sm" aria-pressed={versionsOpen} title={t("versions.toggle")} onClick={() => setVersionsOpen(!versionsOpen)}>
                {t("versions.button")}
              </button>
            </>
          }
          side={<DeckVersionsPanel deckId={open.id} open={versionsOpen} onClose={() => setVersionsOpen(false)} />}
          renderAssistant={(editor, shown) => <DeckAssistant access={{ ...editor, name: open.name }} deckId={open.id} shown={shown} />}
        />
      </div>
      {presenting && <PresentationLayer presentation={presenting} onEnd={() => setPresenting(null)} />}
    </div>
  );
}

function UnreadableView() {
  const { t } = useTranslation("deckaro");
  const unreadable = useDeckPage((s) => s.unreadable)!;
  return (
    <div className="mx-auto flex max-w-3xl flex-col gap-3 p-6" data-testid="deck-unreadable">
      <p role="alert" className="rounded border border-danger p-3 text-danger">
        {t("unreadable.message", { name: unreadable.name })}
      </p>
      <textarea readOnly aria-label={t("unreadable.text")} className="h-64 rounded border border-line bg-panel p-2 font-mono text-xs" value={unreadable.text} />
      <Button variant="secondary" onClick={() => (closeUnreadable(), void loadDecks())}>{t("editor.back")}</Button>
    </div>
  );
}

export default function DeckaroPage() {
  const { t } = useTranslation("deckaro");
  const open = useDeckPage((s) => s.open !== null);
  const unreadable = useDeckPage((s) => s.unreadable !== null);
  const gallery = useDeckPage((s) => s.galleryOpen);
  const documentView = useDocumentView((s) => s.open);

  useEffect(() => {
    void loadDecks();
    return () => void leavePage();
  }, []);
  useTargets("deckaro", (target) => {
    const intent = parseStartIntent(target);
    if (intent?.kind === "new") void createNew(t("list.untitled"));
    else if (intent?.kind === "templates") setGalleryOpen(true);
    else if (intent?.kind === "open") void importPresentationAt(t, intent.path);
    else if (intent === null && !target.startsWith("intent:")) void openDeck(target, t("list.missing"));
  });

  // Quick capture and links anchor to the open deck.
  const openId = useDeckPage((s) => s.open?.id ?? null);
  // The page shows no deck: the one outside clients reached is closed.
  useEffect(() => {
    if (openId === null) closeMcpDocument("deck");
  }, [openId]);
  const openName = useDeckPage((s) => s.open?.name ?? "");
  useEffect(() => {
    if (openId === null) return useActivity.getState().clear("deckaro");
    useActivity.getState().report({ module: "deckaro", sourceType: "deckaro_deck", sourceId: openId, label: openName || openId, deepLink: openId });
  }, [openId, openName]);
  useEffect(() => () => useActivity.getState().clear("deckaro"), []);

  return (
    <div className="h-full" data-testid="module-deckaro">
      {open ? <OpenDeckView /> : unreadable ? <UnreadableView /> : gallery ? <TemplateGallery /> : documentView ? <DocumentView /> : <DeckList />}
    </div>
  );
}
