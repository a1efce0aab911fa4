// The open document: its title, colour, profiles and save state above the formatting bar,
// the text as a page, and the versions and the story bible beside it on demand.
import { memo, useCallback, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { useStore } from "zustand";
import type { Node as ProseNode } from "prosemirror-model";
import { ArrowLeft, History, Trash2 } from "lucide-react";
import { errorMessage } from "../../../ipc/errors";
import { usePrefs } from "../../../prefs/theme";
import { Button } from "../../../ui/controls";
import type { Document } from "../api";
import { documentColor, sameHead } from "../actions/documentList";
import { titleProblem } from "../actions/title";
import { ColorMenu } from "../list/ColorMenu";
import { closeDocument, flushSave, recordContent, recordTitle, SAVED, setColor, trashDocument, useScriva, type OpenedDocument } from "../store";
import type { SaveStatus } from "../actions/autosave";
import { useStoryBible } from "../bible/StoryBible";
import { VersionsPanel } from "../versions/VersionsPanel";
import { emptyDocument } from "./content";
import { ProfilesBar } from "./ProfilesBar";
import { createLiveEditor } from "./liveEditor";
import { RichTextEditor } from "./RichTextEditor";
import { SaveIndicator } from "./SaveIndicator";
import { Toolbar } from "./Toolbar";
import { DocumentFileMenu, PageSheet } from "../exchange/DocumentExchange";
import { ArtefactExtras } from "../../../app/ArtefactExtras";

/** The state the toolbar shows while the text is read: no view is ever made of it. */
const PREPARING = createLiveEditor(emptyDocument());

/**
 * `opened` is null while the text of `document`, a listed document, is read: the editor is
 * then built around it, hidden, and shows once its text is there, drawing only the text anew.
 */
export function DocumentEditor({ document, opened }: { document: Document; opened: OpenedDocument | null }) {
  const { t } = useTranslation("scriva");
  const editedTitle = useScriva((s) => s.title);
  const savedState = useScriva((s) => s.saveStatus);
  const editable = useScriva((s) => s.editable);
  // Until the text is read the header shows the listed document as it is about to open.
  const title = opened ? editedTitle : document.title;
  const saveStatus = opened ? savedState : SAVED;
  // The editor's state comes with the text, so the page, its toolbar and its panels are drawn
  // once with it; a restored version brings a state of its own.
  const live = opened?.live ?? PREPARING;
  const doc = useStore(live, (editor) => editor.state.doc);
  // Read when an export asks, so that a change of the text redraws nothing of the header.
  const liveStore = useRef(live);
  liveStore.current = live;
  const currentDoc = useCallback(() => liveStore.current.getState().state.doc, []);
  const [versionsOpen, setVersionsOpen] = useState(false);
  const bible = useStoryBible(document.id, opened ? doc : null);
  const imageFailed = useCallback((error: unknown) => toast.error(t("editor.imageFailed", { error: errorMessage(error) })), [t]);

  return (
    <div className="flex h-full flex-col" data-testid="scriva-editor" hidden={!opened}>
      <EditorHeader document={document} title={title} saveStatus={saveStatus} currentDoc={currentDoc} versionsOpen={versionsOpen} onVersions={setVersionsOpen} bibleButtons={bible.buttons} />
      {opened && !opened.readable && (
        <p role="alert" className="bg-warn-bg px-4 py-2 text-sm">
          {t("editor.unreadable")}
        </p>
      )}
      <Toolbar live={live} editable={editable} onImageFailure={imageFailed} />
      <div className="flex min-h-0 flex-1">
        <div className="min-w-0 flex-1 overflow-auto bg-page py-8">
          <PageSheet document={document}>
            {opened && (
              <RichTextEditor
                key={opened.generation}
                live={opened.live}
                editable={editable}
                label={t("editor.body")}
                onChange={recordContent}
                onImageFailure={imageFailed}
              />
            )}
          </PageSheet>
        </div>
        {versionsOpen && <VersionsPanel documentId={document.id} />}
        {bible.side}
      </div>
    </div>
  );
}

interface HeaderProps {
  readonly document: Document;
  readonly title: string;
  readonly saveStatus: SaveStatus;
  currentDoc(): ProseNode;
  readonly versionsOpen: boolean;
  onVersions(open: boolean): void;
  readonly bibleButtons: ReactNode;
}

/**
 * Drawn again only when what it shows changes: the document read once its text is there is
 * the listed one with its content, which the header never shows.
 */
const EditorHeader = memo(function EditorHeader({ document, title, saveStatus, currentDoc, versionsOpen, onVersions, bibleButtons }: HeaderProps) {
  const { t } = useTranslation("scriva");
  const theme = usePrefs((s) => s.theme);
  const problem = titleProblem(title);
  const color = documentColor(document, theme);

  const back = async () => {
    if (!(await closeDocument())) toast.error(t("editor.closeBlocked"));
  };

  return (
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
      <ArtefactExtras kind="scriva_document" id={document.id} label={document.title || document.id} />
      <DocumentFileMenu document={document} currentDoc={currentDoc} title={title} />
      {bibleButtons}
      <Button variant={versionsOpen ? "secondary" : "ghost"} aria-pressed={versionsOpen} aria-label={t("versions.toggle")} title={t("versions.toggle")} onClick={() => onVersions(!versionsOpen)}>
        <History className="h-4 w-4" />
      </Button>
      <Button variant="ghost" aria-label={t("editor.trash")} title={t("editor.trash")} onClick={() => void trashDocument(document.id).then((done) => done && toast.success(t("list.trashed", { title: document.title })))}>
        <Trash2 className="h-4 w-4" />
      </Button>
    </header>
  );
}, (before, after) => {
  const { document: was, ...rest } = before;
  const { document: is, ...next } = after;
  return sameHead(was, is) && (Object.keys(rest) as (keyof typeof rest)[]).every((key) => Object.is(rest[key], next[key]));
});
