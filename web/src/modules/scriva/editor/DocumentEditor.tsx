// The open document: its title, colour, profiles and save state above the formatting bar,
// the text as a page, and the versions and the story bible beside it on demand.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { useStore } from "zustand";
import { ArrowLeft, History, Trash2 } from "lucide-react";
import { errorMessage } from "../../../ipc/errors";
import { usePrefs } from "../../../prefs/theme";
import { Button } from "../../../ui/controls";
import { documentColor } from "../actions/documentList";
import { titleProblem } from "../actions/title";
import { ColorMenu } from "../list/ColorMenu";
import { closeDocument, flushSave, recordContent, recordTitle, setColor, trashDocument, useScriva, type OpenedDocument } from "../store";
import { useStoryBible } from "../bible/StoryBible";
import { VersionsPanel } from "../versions/VersionsPanel";
import { ProfilesBar } from "./ProfilesBar";
import { createLiveEditor } from "./liveEditor";
import { RichTextEditor } from "./RichTextEditor";
import { SaveIndicator } from "./SaveIndicator";
import { Toolbar } from "./Toolbar";
import { DocumentFileMenu, PageSheet } from "../exchange/DocumentExchange";

export function DocumentEditor({ opened }: { opened: OpenedDocument }) {
  const { t } = useTranslation("scriva");
  const theme = usePrefs((s) => s.theme);
  const title = useScriva((s) => s.title);
  const saveStatus = useScriva((s) => s.saveStatus);
  const editable = useScriva((s) => s.editable);
  // The editor's state exists from the first render, so the page, its toolbar and its panels
  // are drawn once with the text; a restored version brings a state of its own.
  const [live, setLive] = useState(() => ({ generation: opened.generation, store: createLiveEditor(opened.doc) }));
  if (live.generation !== opened.generation) setLive({ generation: opened.generation, store: createLiveEditor(opened.doc) });
  const doc = useStore(live.store, (editor) => editor.state.doc);
  const [versionsOpen, setVersionsOpen] = useState(false);
  const { document } = opened;
  const problem = titleProblem(title);
  const color = documentColor(document, theme);
  const bible = useStoryBible(document.id, doc);
  const imageFailed = (error: unknown) => toast.error(t("editor.imageFailed", { error: errorMessage(error) }));

  const back = async () => {
    if (!(await closeDocument())) toast.error(t("editor.closeBlocked"));
  };

  return (
    <div className="flex h-full flex-col" data-testid="scriva-editor">
      <header className="flex flex-wrap items-center gap-3 border-b border-line bg-panel px-4 py-2">
        <Button variant="ghost" aria-label={t("editor.back")} title={t("editor.back")} onClick={() => void back()}>
          <ArrowLeft className="h-4 w-4" />
        </Button>
        <div className="flex min-w-0 flex-1 flex-col">
          <input
            aria-label={t("editor.titleLabel")}
            aria-invalid={problem !== null}
            value={title}
            onChange={(event) => recordTitle(event.target.value)}
            className="min-w-0 bg-transparent text-lg font-semibold outline-none"
          />
          {problem && (
            <p role="alert" className="text-xs text-danger">
              {t(problem === "empty" ? "editor.titleEmpty" : "editor.titleTooLong")}
            </p>
          )}
        </div>
        <SaveIndicator status={saveStatus} onRetry={() => void flushSave()} />
        <ProfilesBar documentId={document.id} />
        <ColorMenu label={t("color.of", { title: document.title })} current={color} onChoose={(choice) => void setColor(document.id, choice)} />
        <DocumentFileMenu document={document} doc={doc} title={title} />
        {bible.buttons}
        <Button variant={versionsOpen ? "secondary" : "ghost"} aria-pressed={versionsOpen} aria-label={t("versions.toggle")} title={t("versions.toggle")} onClick={() => setVersionsOpen(!versionsOpen)}>
          <History className="h-4 w-4" />
        </Button>
        <Button variant="ghost" aria-label={t("editor.trash")} title={t("editor.trash")} onClick={() => void trashDocument(document.id).then((done) => done && toast.success(t("list.trashed", { title: document.title })))}>
          <Trash2 className="h-4 w-4" />
        </Button>
      </header>
      {!opened.readable && (
        <p role="alert" className="bg-warn-bg px-4 py-2 text-sm">
          {t("editor.unreadable")}
        </p>
      )}
      <Toolbar live={live.store} editable={editable} onImageFailure={imageFailed} />
      <div className="flex min-h-0 flex-1">
        <div className="min-w-0 flex-1 overflow-auto bg-page py-8">
          <PageSheet document={document}>
            <RichTextEditor
              key={opened.generation}
              live={live.store}
              editable={editable}
              label={t("editor.body")}
              onChange={recordContent}
              onImageFailure={imageFailed}
            />
          </PageSheet>
        </div>
        {versionsOpen && <VersionsPanel documentId={document.id} />}
        {bible.side}
      </div>
    </div>
  );
}
