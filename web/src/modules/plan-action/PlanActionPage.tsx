// The action-plan page: the tree list with its filters and paging, the kanban board, the
// statistics and the inbox of actions not yet filed under a project; creating, completing,
// grouping into a project, deleting with undo, and the Markdown checklist export.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { registerCommand } from "../../app/palette/registry";
import { QUICK_CREATE_EVENT } from "../../app/moduleContract";
import { useTargets } from "../../app/targets";
import { chooseSavePath, writeTextFile } from "../../ipc/dialog";
import { Button } from "../../ui/controls";
import { runCommand } from "../../ui/runCommand";
import { buildTree, failureKey } from "./actionRules";
import { ActionRow, type RowHandlers } from "./ActionRow";
import { ActionDialog, type Editing } from "./ActionDialog";
import { createAction, deleteAction, getStats, listSourcesForAction, listTagsForAction, readAction, updateAction, type Action, type ActionStatus, type ListActionsFilter } from "./api";
import { checklistMarkdown } from "./checklistMarkdown";
import { CountBadge } from "./CountBadge";
import { parentsFirst, undoInput } from "./linkRules";
import { useActionDetails } from "./useActionDetails";
import { FilterBar } from "./FilterBar";
import { GroupDialog } from "./GroupDialog";
import { ACTIONS_CHANGED, OPEN_INBOX, takeInboxRequest, useActionList } from "./useActionList";
import { InboxView, KanbanView, StatsView } from "./views";

type View = "list" | "kanban" | "stats" | "inbox";
const VIEWS: readonly View[] = ["list", "kanban", "stats", "inbox"];
const INBOX_FILTER: ListActionsFilter = { orphan_only: true };

function useNow(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), 60_000);
    return () => window.clearInterval(timer);
  }, []);
  return now;
}

export default function PlanActionPage() {
  const { t } = useTranslation("plan-action");
  const now = useNow();
  const [view, setView] = useState<View>("list");
  const [filter, setFilter] = useState<ListActionsFilter>({});
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [dialog, setDialog] = useState<{ editing: Editing | null; parent?: Action } | null>(null);
  const [grouping, setGrouping] = useState(false);
  const [orphans, setOrphans] = useState(0);
  const list = useActionList(filter);
  const inbox = useActionList(INBOX_FILTER, "created_at_desc");
  const tree = useMemo(() => buildTree(list.actions), [list.actions]);
  const details = useActionDetails(list.actions);
  const inboxDetails = useActionDetails(inbox.actions);
  // The inbox is a list of its own: its load error is shown in its view, the main list's in the others.
  const shownError = view === "inbox" ? inbox.error : list.error;

  useEffect(() => {
    getStats().then((stats) => setOrphans(stats.orphan_count), () => setOrphans(0));
  }, [list.actions.length, inbox.actions.length]);

  useEffect(() => {
    const openInbox = () => {
      takeInboxRequest();
      setView("inbox");
    };
    if (takeInboxRequest()) setView("inbox");
    const openCreate = () => setDialog({ editing: null });
    window.addEventListener(OPEN_INBOX, openInbox);
    window.addEventListener(QUICK_CREATE_EVENT, openCreate);
    return () => {
      window.removeEventListener(OPEN_INBOX, openInbox);
      window.removeEventListener(QUICK_CREATE_EVENT, openCreate);
    };
  }, []);

  const changed = useCallback(() => window.dispatchEvent(new Event(ACTIONS_CHANGED)), []);

  // A target names an action (a search hit): it opens in its dialog.
  useTargets("plan-action", (target) => {
    if (target.startsWith("intent:")) return;
    void runCommand(async () => {
      const [action, tags, sources] = await Promise.all([readAction(target), listTagsForAction(target).catch(() => []), listSourcesForAction(target).catch(() => [])]);
      return { action, tags, sources };
    }, { failureText: (e) => t(failureKey(e, "errors.load")) }).then((outcome) => outcome.ok && setDialog({ editing: outcome.value }));
  });

  const setStatus = useCallback(
    async (action: Action, status: ActionStatus) => {
      const outcome = await runCommand(() => updateAction(action.id, { status }), { failureText: (e) => t(failureKey(e, "errors.update")) });
      if (outcome.ok) changed();
    },
    [changed, t],
  );

  const edit = (action: Action, from: typeof details) =>
    setDialog({ editing: { action, tags: from.tags.get(action.id) ?? [], sources: from.sources[action.id] ?? [] } });

  const handlers: RowHandlers = {
    now,
    selected,
    tags: details.tags,
    sources: details.sources,
    edit: (action) => edit(action, details),
    addChild: (parent) => setDialog({ editing: null, parent }),
    toggleSelected: (id) =>
      setSelected((current) => {
        const next = new Set(current);
        if (!next.delete(id)) next.add(id);
        return next;
      }),
    toggleDone: (action) => void setStatus(action, action.status === "done" ? "todo" : "done"),
  };

  const changeFilter = (next: ListActionsFilter) => {
    setSelected(new Set());
    setFilter(next);
  };

  /**
   * Creates the deleted actions again, parents before their children, and files the children
   * the deletion had detached back under their re-created parent. A failure does not stop
   * the rest; the notice names what could not come back.
   */
  const undoDeletion = async (deleted: readonly Action[], detached: readonly Action[]) => {
    const recreated = new Map<string, string>();
    const deletedIds = new Set(deleted.map((action) => action.id));
    const lost: string[] = [];
    for (const action of parentsFirst(deleted)) {
      try {
        recreated.set(action.id, (await createAction(undoInput(action, recreated, deletedIds))).id);
      } catch {
        lost.push(action.title);
      }
    }
    for (const child of detached) {
      const parent = child.parent_id === null ? undefined : recreated.get(child.parent_id);
      if (parent === undefined) continue;
      try {
        await updateAction(child.id, { parent_id: parent });
      } catch {
        lost.push(child.title);
      }
    }
    if (lost.length > 0) toast.error(t("toast.undoIncomplete", { count: lost.length, titles: lost.join(", ") }));
    changed();
  };

  /** The live children a deletion detaches: they become roots, and an undo files them back. */
  const detachedBy = (deleted: readonly Action[]) => {
    const ids = new Set(deleted.map((action) => action.id));
    return list.actions.filter((action) => !ids.has(action.id) && action.parent_id !== null && ids.has(action.parent_id));
  };

  const offerUndo = (text: string, deleted: readonly Action[], detached: readonly Action[]) =>
    toast.success(text, { duration: 8_000, action: { label: t("toast.undo"), onClick: () => void undoDeletion(deleted, detached) } });

  /** Works through the selection one action at a time; stops at the first failure. */
  const bulk = async (step: (action: Action) => Promise<unknown>, operationKey: string, doneKey: string): Promise<Action[]> => {
    const done: Action[] = [];
    for (const action of list.actions.filter((a) => selected.has(a.id))) {
      const outcome = await runCommand(() => step(action), { failureText: (e) => t(failureKey(e, operationKey)) });
      if (!outcome.ok) break;
      done.push(action);
    }
    if (done.length > 0 && doneKey !== "") toast.success(t(doneKey, { count: done.length }));
    setSelected(new Set());
    changed();
    return done;
  };

  const bulkDelete = async () => {
    const before = list.actions;
    const deleted = await bulk((a) => deleteAction(a.id), "errors.delete", "");
    const ids = new Set(deleted.map((action) => action.id));
    const detached = before.filter((action) => !ids.has(action.id) && action.parent_id !== null && ids.has(action.parent_id));
    if (deleted.length > 0) offerUndo(t("toast.bulkDeleted", { count: deleted.length }), deleted, detached);
  };

  const fileUnder = async (action: Action, project: Action) => {
    const outcome = await runCommand(() => updateAction(action.id, { parent_id: project.id }), { failureText: (e) => t(failureKey(e, "errors.update")) });
    if (!outcome.ok) return;
    toast.success(t("toast.filed", { project: project.title }));
    changed();
  };

  const groupAsProject = async (name: string) => {
    setGrouping(false);
    const chosen = list.actions.filter((a) => selected.has(a.id));
    const project = await runCommand(() => createAction({ title: name }), { failureText: (e) => t(failureKey(e, "errors.group")) });
    if (!project.ok) return;
    const left: string[] = [];
    for (const action of chosen) {
      try {
        await updateAction(action.id, { parent_id: project.value.id });
      } catch (error) {
        left.push(`${action.title} (${t(failureKey(error, "errors.group"))})`);
      }
    }
    if (left.length === 0) toast.success(t("toast.projectCreated"));
    else toast.error(t("toast.projectPartly", { count: left.length, titles: left.join(", ") }));
    setSelected(new Set());
    changed();
  };

  const removeOne = async (action: Action) => {
    const detached = detachedBy([action]);
    const outcome = await runCommand(() => deleteAction(action.id), { failureText: (e) => t(failureKey(e, "errors.delete")) });
    if (outcome.ok) {
      offerUndo(t("toast.deleted"), [action], detached);
      changed();
    }
  };

  const exportMarkdown = async () => {
    const outcome = await runCommand(async () => {
      const path = await chooseSavePath("plan-action.md", [{ name: "Markdown", extensions: ["md"] }]);
      if (path === null) return false;
      const text = checklistMarkdown(list.actions, Date.now(), {
        heading: t("export.heading"),
        stamp: (date) => t("export.stamp", { date }),
        status: (status) => t(`status.${status}`),
        priority: (priority) => t(`export.priority.${priority}`),
      });
      await writeTextFile(path, text);
      return true;
    });
    if (outcome.ok && outcome.value) toast.success(t("toast.exported"));
  };

  // The palette's entries of the page, registered while it is shown; the export reads the
  // list of the moment it runs.
  const exportLatest = useRef(exportMarkdown);
  exportLatest.current = exportMarkdown;
  useEffect(() => {
    const page = { context: "plan-action" } as const;
    const releases = [
      { ...page, id: "plan-action.action.create", label: { fr: "Nouvelle action", en: "New action" }, keywords: ["action", "créer"], category: "plan-action.actions", action: () => setDialog({ editing: null }) },
      { ...page, id: "plan-action.export.markdown", label: { fr: "Exporter le plan en Markdown", en: "Export plan as Markdown" }, keywords: ["markdown", "export"], category: "plan-action.actions", action: () => void exportLatest.current() },
      { ...page, id: "plan-action.view.list", label: { fr: "Vue Liste", en: "List view" }, keywords: ["liste", "vue"], category: "plan-action.views", action: () => setView("list") },
      { ...page, id: "plan-action.view.kanban", label: { fr: "Vue Kanban", en: "Kanban view" }, keywords: ["kanban", "vue"], category: "plan-action.views", action: () => setView("kanban") },
    ].map(registerCommand);
    return () => releases.forEach((release) => release());
  }, []);

  const completeOne = async (action: Action) => {
    const outcome = await runCommand(() => updateAction(action.id, { status: "done" }), { failureText: (e) => t(failureKey(e, "errors.update")) });
    if (outcome.ok) {
      toast.success(t("toast.completed"));
      changed();
    }
  };

  return (
    <div className="flex flex-col gap-4 p-6" data-testid="module-plan-action">
      <header className="flex items-center gap-2">
        <h1 className="flex-1 text-2xl font-semibold">{t("title")}</h1>
        <div role="tablist" className="flex gap-1">
          {VIEWS.map((v) => (
            <Button key={v} role="tab" aria-selected={view === v} variant={view === v ? "primary" : "secondary"} onClick={() => setView(v)}>
              {t(`views.${v}`)}
              {v === "inbox" && <CountBadge count={orphans} className="bg-page text-ink" />}
            </Button>
          ))}
        </div>
        <Button onClick={() => setDialog({ editing: null })}>{t("actions.new")}</Button>
        <Button variant="ghost" onClick={() => void list.reload()}>{t("actions.refresh")}</Button>
        <Button variant="ghost" onClick={() => void exportMarkdown()}>{t("actions.export")}</Button>
      </header>

      {shownError && <p role="alert" className="rounded bg-danger/10 p-2 text-danger">{shownError}</p>}

      {view === "list" && (
        <>
          <FilterBar filter={filter} now={now} knownTags={details.knownTags} onChange={changeFilter} />
          {selected.size > 0 && (
            <div className="flex items-center gap-2 rounded-md border border-line p-2 text-sm" data-testid="bulk-bar">
              <span className="flex-1">{t("bulk.selected", { count: selected.size })}</span>
              <Button variant="secondary" disabled={selected.size < 2} onClick={() => setGrouping(true)}>{t("bulk.group")}</Button>
              <Button variant="secondary" onClick={() => void bulk((a) => updateAction(a.id, { status: "done" }), "errors.update", "toast.markedDone")}>{t("bulk.done")}</Button>
              <Button variant="danger" onClick={() => void bulkDelete()}>{t("bulk.delete")}</Button>
              <Button variant="ghost" onClick={() => setSelected(new Set())}>{t("bulk.clear")}</Button>
            </div>
          )}
          {tree.length === 0 && !list.loading ? (
            <p className="text-muted">{t("list.empty")}</p>
          ) : (
            <ul data-testid="action-tree">
              {tree.map((node) => (
                <ActionRow key={node.action.id} node={node} level={0} handlers={handlers} />
              ))}
            </ul>
          )}
          {list.hasMore && (
            <Button variant="secondary" disabled={list.loading} onClick={() => void list.loadMore()}>
              {t("list.more")}
            </Button>
          )}
        </>
      )}
      {view === "kanban" && <KanbanView actions={list.actions} onMove={(a, s) => void setStatus(a, s)} />}
      {view === "stats" && <StatsView reloadKey={list.actions.length} />}
      {view === "inbox" && (
        <InboxView
          actions={inbox.actions}
          failed={inbox.error !== null}
          total={orphans}
          hasMore={inbox.hasMore}
          onMore={() => void inbox.loadMore()}
          now={now}
          onFile={(a, project) => void fileUnder(a, project)}
          onEdit={(a) => edit(a, inboxDetails)}
          onComplete={(a) => void completeOne(a)}
          onDelete={(a) => void removeOne(a)}
        />
      )}

      {dialog && <ActionDialog key={dialog.editing?.action.id ?? ""} editing={dialog.editing} parent={dialog.parent} knownTags={details.knownTags} onClose={() => setDialog(null)} onSaved={changed} />}
      {grouping && (
        <GroupDialog selected={list.actions.filter((a) => selected.has(a.id))} onCancel={() => setGrouping(false)} onConfirm={(name) => void groupAsProject(name)} />
      )}
    </div>
  );
}
