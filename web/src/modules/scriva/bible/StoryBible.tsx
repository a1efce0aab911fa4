// The story bible's place in the open document: the bible panel, the entity sidebar and the
// entity dialog, their buttons and shortcuts, and the mention indexer that keeps the stored
// mentions in step with the text.
import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { BookOpen, RefreshCw, UserPlus, Users } from "lucide-react";
import type { Node as ProseNode } from "prosemirror-model";
import { Button } from "../../../ui/controls";
import { runCommand } from "../../../ui/runCommand";
import { indexMentions } from "../mentions/indexMentions";
import { EntitySidebar } from "../mentions/EntitySidebar";
import { useMentionAutoReindex } from "../mentions/useMentionAutoReindex";
import { reindexMentions } from "./api";
import { BiblePanel, type BibleTab } from "./BiblePanel";
import type { Entity } from "./api";
import { EntityDialog } from "./EntityDialog";
import { loadEntityList, useEntityList } from "./entityList";

/** After the text settles, the sidebar reads the stored mentions again. */
const SIDEBAR_REFRESH_MS = 1200;

export function useStoryBible(documentId: string, doc: ProseNode | null) {
  const { t } = useTranslation("scriva");
  const entities = useEntityList((s) => s.entities);
  const [bibleOpen, setBibleOpen] = useState(false);
  const [bibleTab, setBibleTab] = useState<BibleTab>("entities");
  const [sidebarOpen, setSidebarOpen] = useState(false);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [editing, setEditing] = useState<Entity | null>(null);
  const [entitiesVersion, setEntitiesVersion] = useState(0);
  const [refreshKey, setRefreshKey] = useState(0);
  const refresh = useCallback(() => setRefreshKey((n) => n + 1), []);

  useEffect(() => void loadEntityList(), []);
  useMentionAutoReindex({ documentId, doc, entities });
  useEffect(() => {
    const timer = window.setTimeout(refresh, SIDEBAR_REFRESH_MS);
    return () => window.clearTimeout(timer);
  }, [documentId, doc, refresh]);

  const reindexNow = useCallback(async () => {
    if (doc === null || entities === null) return void toast.error(t("toasts.noActiveDocument"));
    const mentions = indexMentions(JSON.stringify(doc.toJSON()), entities);
    const outcome = await runCommand(() => reindexMentions(documentId, mentions));
    if (!outcome.ok) return;
    refresh();
    // What the back end kept: mentions of entities it no longer has are dropped.
    toast.success(t("toasts.mentionsReindexed", { count: outcome.value.length }));
  }, [doc, documentId, entities, refresh, t]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey)) return;
      const key = event.key.toLowerCase();
      if (event.shiftKey && key === "b") setBibleOpen((open) => !open);
      else if (event.shiftKey && key === "e") setDialogOpen(true);
      else if (!event.shiftKey && key === "e") setSidebarOpen((open) => !open);
      else return;
      event.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const buttons = (
    <>
      <Button variant={bibleOpen ? "secondary" : "ghost"} aria-pressed={bibleOpen} aria-label={t("bible.toggle")} title={t("bible.toggle")} onClick={() => setBibleOpen(!bibleOpen)}>
        <BookOpen className="h-4 w-4" />
      </Button>
      <Button variant={sidebarOpen ? "secondary" : "ghost"} aria-pressed={sidebarOpen} aria-label={t("entities.sidebar.toggle")} title={t("entities.sidebar.toggle")} onClick={() => setSidebarOpen(!sidebarOpen)}>
        <Users className="h-4 w-4" />
      </Button>
      <Button variant="ghost" aria-label={t("entities.sidebar.newEntityAriaLabel")} title={t("entities.sidebar.newEntityTitle")} onClick={() => setDialogOpen(true)}>
        <UserPlus className="h-4 w-4" />
      </Button>
      <Button variant="ghost" aria-label={t("entities.sidebar.reindex")} title={t("entities.sidebar.reindex")} onClick={() => void reindexNow()}>
        <RefreshCw className="h-4 w-4" />
      </Button>
    </>
  );

  const side = (
    <>
      <EntitySidebar
        documentId={documentId}
        entities={entities ?? []}
        open={sidebarOpen}
        refreshKey={refreshKey}
        onClose={() => setSidebarOpen(false)}
        onCreateEntity={() => setDialogOpen(true)}
        onSelectEntity={setEditing}
      />
      {bibleOpen && (
        <BiblePanel
          documentId={documentId}
          tab={bibleTab}
          onTab={setBibleTab}
          onClose={() => setBibleOpen(false)}
          onEditEntity={setEditing}
          entitiesVersion={entitiesVersion}
        />
      )}
      {(dialogOpen || editing) && (
        <EntityDialog
          key={editing?.id ?? "new"}
          entity={editing ?? undefined}
          known={entities ?? []}
          onClose={() => {
            setDialogOpen(false);
            setEditing(null);
          }}
          onChanged={() => {
            void loadEntityList();
            setEntitiesVersion((n) => n + 1);
            refresh();
          }}
        />
      )}
    </>
  );

  return { buttons, side };
}
