// The story bible's place in the open document: the bible panel, the entity sidebar and the
// entity dialog, their buttons and shortcuts, and the mention indexer that keeps the stored
// mentions in step with the text.
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { BookOpen, RefreshCw, UserPlus, Users } from "lucide-react";
import type { Node as ProseNode } from "prosemirror-model";
import { registerCommand } from "../../../app/palette/registry";
import { Button } from "../../../ui/controls";
import { runCommand } from "../../../ui/runCommand";
import { indexMentions } from "../mentions/indexMentions";
import { EntitySidebar, type SidebarView } from "../mentions/EntitySidebar";
import { useMentionAutoReindex } from "../mentions/useMentionAutoReindex";
import { reindexMentions } from "./api";
import { BiblePanel, type BibleTab } from "./BiblePanel";
import type { Entity } from "./api";
import { EntityDialog } from "./EntityDialog";
import { loadEntityList, useEntityList } from "./entityList";
import { useEntityTrash } from "./entityTrash";
import { afterPaint } from "../editor/afterPaint";

/** After the text settles, the sidebar reads the stored mentions again. */
const SIDEBAR_REFRESH_MS = 1200;

/**
 * The parts that follow the entity list, which loads after the text is on screen: its
 * answer redraws them, not the page around them.
 */
function WithEntities({ documentId, doc, children }: { documentId: string; doc: ProseNode | null; children(entities: readonly Entity[] | null): ReactNode }) {
  const entities = useEntityList((s) => s.entities);
  useMentionAutoReindex({ documentId, doc, entities });
  return children(entities);
}

/**
 * `doc` is null while the text is not there yet (the editor is being prepared): nothing is
 * read, bound or offered until it is.
 */
export function useStoryBible(documentId: string, doc: ProseNode | null) {
  const { t } = useTranslation("scriva");
  const [bibleOpen, setBibleOpen] = useState(false);
  const [bibleTab, setBibleTab] = useState<BibleTab>("entities");
  const [sidebarOpen, setSidebarOpen] = useState(false);
  const [sidebarView, setSidebarView] = useState<SidebarView>("document");
  const [dialogOpen, setDialogOpen] = useState(false);
  const [editing, setEditing] = useState<Entity | null>(null);
  const [entitiesVersion, setEntitiesVersion] = useState(0);
  const [refreshKey, setRefreshKey] = useState(0);
  const refresh = useCallback(() => setRefreshKey((n) => n + 1), []);
  // After an entity is created, edited, deleted or restored: every list that shows it reads again.
  const entitiesChanged = useCallback(() => {
    void loadEntityList();
    setEntitiesVersion((n) => n + 1);
    refresh();
  }, [refresh]);
  const trash = useEntityTrash(entitiesChanged);
  const openManager = useCallback(() => {
    setSidebarView("all");
    setSidebarOpen(true);
  }, []);

  const hasDocument = doc !== null;
  // The answer redraws the page: it comes after the text is on screen.
  useEffect(() => (hasDocument ? afterPaint(() => void loadEntityList()) : undefined), [hasDocument]);
  useEffect(() => {
    if (doc === null) return;
    const timer = window.setTimeout(refresh, SIDEBAR_REFRESH_MS);
    return () => window.clearTimeout(timer);
  }, [documentId, doc, refresh]);

  // The text is read when asked for, so the buttons stay the same while it changes.
  const latestDoc = useRef(doc);
  latestDoc.current = doc;
  const reindexNow = useCallback(async () => {
    const entities = useEntityList.getState().entities;
    const doc = latestDoc.current;
    if (doc === null || entities === null) return void toast.error(t("toasts.noActiveDocument"));
    const mentions = indexMentions(JSON.stringify(doc.toJSON()), entities);
    const outcome = await runCommand(() => reindexMentions(documentId, mentions));
    if (!outcome.ok) return;
    refresh();
    // What the back end kept: mentions of entities it no longer has are dropped.
    toast.success(t("toasts.mentionsReindexed", { count: outcome.value.length }));
  }, [documentId, refresh, t]);

  // The keys work while the text has the focus, where the palette's own dispatch lets only
  // Ctrl plus a letter through: the page binds them, the palette shows them.
  useEffect(() => {
    if (!hasDocument) return;
    const onKey = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
      const key = event.key.toLowerCase();
      if (event.shiftKey && key === "b") setBibleOpen((open) => !open);
      else if (event.shiftKey && key === "e") setDialogOpen(true);
      else if (event.shiftKey && key === "m") openManager();
      else if (!event.shiftKey && key === "e") setSidebarOpen((open) => !open);
      else return;
      event.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [hasDocument, openManager]);

  const reindexLatest = useRef(reindexNow);
  reindexLatest.current = reindexNow;
  useEffect(() => {
    if (!hasDocument) return;
    const page = { context: "scriva", category: "scriva.docs" } as const;
    const openSidebar = () => setSidebarOpen(true);
    const releases = [
      {
        ...page,
        id: "scriva.bible.toggle-panel",
        label: { fr: "Ouvrir / fermer la bible vivante", en: "Toggle living bible panel" },
        shortcutHint: "Ctrl+Shift+B",
        keywords: ["bible", "coherence", "coherency", "consistency", "timeline", "fact", "fait", "contradiction", "anachronism", "anachronisme", "romancier"],
        action: () => setBibleOpen((open) => !open),
      },
      {
        ...page,
        id: "scriva.entity.toggle-sidebar",
        label: { fr: "Afficher / masquer panneau entités", en: "Toggle entities panel" },
        shortcutHint: "Ctrl+E",
        keywords: ["sidebar", "panneau", "panel", "entites", "afficher", "masquer"],
        action: () => setSidebarOpen((open) => !open),
      },
      { ...page, id: "scriva.entity.search", label: { fr: "Rechercher entités", en: "Search entities" }, keywords: ["chercher", "recherche", "search", "entite", "entity"], action: openManager },
      {
        ...page,
        id: "scriva.entity.toggle-manager",
        label: { fr: "Ouvrir le gestionnaire d'entités", en: "Open entity manager" },
        shortcutHint: "Ctrl+Shift+M",
        keywords: ["manager", "gestionnaire", "all", "tous", "global"],
        action: openManager,
      },
      {
        ...page,
        id: "scriva.entity.list-mentions-current",
        label: { fr: "Lister mentions du document actuel", en: "List mentions in current document" },
        keywords: ["mentions", "occurrences", "current", "actuel"],
        action: openSidebar,
      },
      {
        ...page,
        id: "scriva.entity.reindex-current",
        label: { fr: "Réindexer les mentions du document actuel", en: "Reindex mentions in current document" },
        keywords: ["reindex", "rebuild", "recalculer", "scan"],
        action: () => void reindexLatest.current(),
      },
      {
        ...page,
        id: "scriva.entity.create",
        label: { fr: "Nouvelle entité", en: "New entity" },
        shortcutHint: "Ctrl+Shift+E",
        keywords: ["entite", "entity", "personnage", "lieu", "source", "concept", "audience", "creer", "create"],
        action: () => setDialogOpen(true),
      },
    ].map(registerCommand);
    return () => releases.forEach((release) => release());
  }, [hasDocument, openManager, t]);

  const buttons = useMemo(
    () => (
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
    ),
    [bibleOpen, sidebarOpen, reindexNow, t],
  );

  const side = (
    <WithEntities documentId={documentId} doc={doc}>
      {(entities) => (
        <>
          {sidebarOpen && (
            <EntitySidebar
              documentId={documentId}
              entities={entities ?? []}
              refreshKey={refreshKey}
              onClose={() => setSidebarOpen(false)}
              onCreateEntity={() => setDialogOpen(true)}
              onSelectEntity={(entity) => toast.info(t("toasts.entitySelected", { name: entity.name }))}
              view={sidebarView}
              onView={setSidebarView}
              onEditEntity={setEditing}
              onDeleteEntity={trash.askDelete}
              onRestoreEntity={(entity) => void trash.restore(entity)}
            />
          )}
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
              onChanged={entitiesChanged}
            />
          )}
          {trash.question}
        </>
      )}
    </WithEntities>
  );

  return { buttons, side };
}
