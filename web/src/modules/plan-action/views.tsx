// The kanban board, the statistics view and the inbox of the action-plan page.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../ui/controls";
import { completionRate, isOverdue, KANBAN_STATUSES, PRIORITIES, STATUSES } from "./actionRules";
import { ProjectPicker } from "./ProjectPicker";
import { getStats, type Action, type ActionStats, type ActionStatus } from "./api";

export function KanbanView({ actions, onMove }: { actions: readonly Action[]; onMove(action: Action, status: ActionStatus): void }) {
  const { t, i18n } = useTranslation("plan-action");
  return (
    <div className="grid grid-cols-4 gap-3">
      {KANBAN_STATUSES.map((status) => {
        const column = actions.filter((a) => a.status === status);
        return (
          <section
            key={status}
            aria-label={t(`status.${status}`)}
            className="rounded-md border border-line p-2"
            onDragOver={(e) => e.preventDefault()}
            onDrop={(e) => {
              const moved = actions.find((a) => a.id === e.dataTransfer.getData("text/plain"));
              if (moved && moved.status !== status) onMove(moved, status);
            }}
          >
            <h3 className="mb-2 text-sm font-semibold">
              {t(`status.${status}`)} ({column.length})
            </h3>
            {column.length === 0 && <p className="text-xs text-muted">{t("kanban.empty")}</p>}
            {column.map((a) => (
              <div key={a.id} draggable onDragStart={(e) => e.dataTransfer.setData("text/plain", a.id)} className="mb-1.5 rounded border border-line bg-panel p-2 text-sm">
                {a.title}
                <span className="ml-1 text-xs text-muted">{t(`priority.${a.priority}`)}</span>
                {a.due_date !== null && a.due_date !== 0 && (
                  <span className="ml-1 text-xs text-muted">{new Date(a.due_date).toLocaleDateString(i18n.language, { day: "2-digit", month: "short" })}</span>
                )}
                {a.depth > 0 && <span className="ml-1 text-xs">↳ {a.depth}</span>}
              </div>
            ))}
          </section>
        );
      })}
    </div>
  );
}

export function StatsView({ reloadKey }: { reloadKey: number }) {
  const { t } = useTranslation("plan-action");
  const [stats, setStats] = useState<ActionStats | null | "failed">(null);
  useEffect(() => {
    getStats().then(setStats, () => setStats("failed"));
  }, [reloadKey]);
  if (stats === null) return <p>{t("stats.loading")}</p>;
  if (stats === "failed") return <p>{t("stats.unavailable")}</p>;
  const cards: [string, string | number][] = [
    [t("stats.total"), stats.total],
    [t("stats.completion"), `${completionRate(stats.by_status.done, stats.total)} %`],
    [t("stats.overdue"), stats.overdue],
    [t("stats.week"), stats.due_this_week],
  ];
  return (
    <div className="flex flex-col gap-4" data-testid="plan-stats">
      <div className="grid grid-cols-4 gap-3">
        {cards.map(([label, value]) => (
          <div key={label} className="rounded-md border border-line p-3">
            <div className="text-xs text-muted">{label}</div>
            <div className="text-xl font-semibold">{value}</div>
          </div>
        ))}
      </div>
      <ul className="flex flex-col gap-1 text-sm">
        {STATUSES.map((s) => {
          const share = completionRate(stats.by_status[s], stats.total);
          return (
            <li key={s} className="flex items-center gap-2">
              <span className="w-24">{t(`status.${s}`)}</span>
              <span className="h-2 flex-1 rounded bg-page">
                <span className="block h-2 rounded bg-accent" style={{ width: `${share}%` }} />
              </span>
              <span className="w-20 text-right">
                {stats.by_status[s]} ({share} %)
              </span>
            </li>
          );
        })}
      </ul>
      <ul className="flex gap-3 text-sm">
        {PRIORITIES.map((p) => (
          <li key={p} className="rounded border border-line px-2 py-1">
            {t(`priority.${p}`)} : {stats.by_priority[p]}
          </li>
        ))}
      </ul>
      {stats.orphan_count > 0 && <p className="text-sm">{t("stats.inboxNote", { count: stats.orphan_count })}</p>}
    </div>
  );
}

export function InboxView({
  actions,
  failed,
  total,
  hasMore,
  onMore,
  now,
  onFile,
  onEdit,
  onComplete,
  onDelete,
}: {
  actions: readonly Action[];
  /** The inbox could not be read: it is not called empty. */
  failed: boolean;
  /** All the unfiled actions, loaded or not. */
  total: number;
  hasMore: boolean;
  onMore(): void;
  now: number;
  onFile(action: Action, project: Action): void;
  onEdit(action: Action): void;
  onComplete(action: Action): void;
  onDelete(action: Action): void;
}) {
  const { t, i18n } = useTranslation("plan-action");
  const [filing, setFiling] = useState<string | null>(null);
  if (actions.length === 0 && failed) return null;
  if (actions.length === 0)
    return (
      <div>
        <p className="font-semibold">{t("inbox.emptyTitle")}</p>
        <p className="text-sm text-muted">{t("inbox.emptyHint")}</p>
      </div>
    );
  return (
    <div>
      <h2 className="font-semibold">{t("views.inbox")}</h2>
      <p className="text-sm text-muted">{t("inbox.subtitle")}</p>
      <p className="my-2 text-sm">{t("inbox.count", { count: Math.max(total, actions.length) })}</p>
      <ul>
        {actions.map((a) => (
          <li key={a.id} className="flex flex-col gap-1 border-b border-line py-1.5" data-testid="inbox-row">
            <div className="flex items-center gap-2">
              <span className="flex-1">{a.title}</span>
              <span className={`text-xs ${isOverdue(a, now) ? "text-danger" : "text-muted"}`}>
                {t("inbox.captured", { date: new Date(a.created_at).toLocaleDateString(i18n.language) })}
              </span>
              <Button variant="ghost" onClick={() => setFiling(filing === a.id ? null : a.id)}>{t("inbox.file")}</Button>
              <Button variant="ghost" onClick={() => onEdit(a)}>{t("inbox.edit")}</Button>
              <Button variant="ghost" onClick={() => onComplete(a)}>{t("inbox.complete")}</Button>
              <Button variant="ghost" onClick={() => onDelete(a)}>{t("inbox.delete")}</Button>
            </div>
            {filing === a.id && (
              <ProjectPicker
                chosen={null}
                excluded={new Set([a.id])}
                onChoose={(project) => {
                  setFiling(null);
                  if (project) onFile(a, project);
                }}
              />
            )}
          </li>
        ))}
      </ul>
      {hasMore && (
        <Button variant="secondary" className="mt-2" onClick={onMore}>
          {t("list.more")}
        </Button>
      )}
    </div>
  );
}
