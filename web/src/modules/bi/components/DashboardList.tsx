// The dashboards, most recently changed first: create, open, rename, delete, and the sample
// data set with its ready dashboard one click away.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { BarChart3, Pencil, Plus, Sparkles, Trash2 } from "lucide-react";
import { Button } from "../../../ui/controls";
import { promptText } from "../../../ui/promptText";
import { useBi, deleteDashboard, openDashboard, renameDashboard } from "../store";
import { createBlankDashboard, createSampleDashboard } from "../actions";
import { parseDefinition } from "../model/definition";

export function DashboardList() {
  const { t, i18n } = useTranslation("bi");
  const dashboards = useBi((s) => s.dashboards);
  const busy = useBi((s) => s.busy);
  const date = (ms: number) => new Intl.DateTimeFormat(i18n.language === "en" ? "en-GB" : "fr-FR", { dateStyle: "medium", timeStyle: "short" }).format(ms);

  const rename = async (id: string, current: string) => {
    const name = await promptText({ title: t("list.renameTitle"), message: t("list.renameMessage", { name: current }) });
    if (name !== null && name.trim() !== "") await renameDashboard(id, name.trim());
  };
  const summary = (json: string) => {
    const { tiles, sources } = parseDefinition(json);
    return `${t("list.tiles", { count: tiles.length })} · ${t("list.sources", { count: sources.length })}`;
  };
  // Deleting is final (there is no restore): the button asks once more in place.
  const [confirming, setConfirming] = useState<string | null>(null);

  return (
    <div className="mx-auto flex max-w-4xl flex-col gap-4 p-6" data-testid="bi-list">
      <header className="flex flex-wrap items-center gap-2">
        <h1 className="flex-1 text-2xl font-semibold">{t("title")}</h1>
        <Button variant="secondary" disabled={busy} onClick={() => void createSampleDashboard(t)} data-testid="bi-sample">
          <Sparkles className="h-4 w-4" />
          {t("list.sample")}
        </Button>
        <Button disabled={busy} onClick={() => void createBlankDashboard(t)} data-testid="bi-new">
          <Plus className="h-4 w-4" />
          {t("list.new")}
        </Button>
      </header>
      {busy && <p role="status" className="animate-pulse text-sm text-muted">{t("list.working")}</p>}
      {dashboards === null ? (
        <p className="text-sm text-muted">{t("list.loading")}</p>
      ) : dashboards.length === 0 ? (
        <div className="rounded-lg border border-dashed border-line p-6 text-sm text-muted" data-testid="bi-list-empty">
          <p>{t("list.empty")}</p>
          <p className="mt-2">{t("list.sampleHint")}</p>
        </div>
      ) : (
        <ul className="flex flex-col divide-y divide-line rounded-lg border border-line bg-panel">
          {dashboards.map((dashboard) => (
            <li key={dashboard.id} data-testid="bi-list-item" className="flex items-center gap-2 px-3 py-2">
              <BarChart3 className="h-4 w-4 text-muted" />
              <button type="button" className="min-w-0 flex-1 truncate text-left font-medium hover:underline" onClick={() => void openDashboard(dashboard.id)}>
                {dashboard.name}
              </button>
              <span className="text-xs text-muted">{summary(dashboard.definition_json)}</span>
              <span className="text-xs text-muted">{t("list.updated", { date: date(dashboard.updated_at) })}</span>
              <Button variant="ghost" aria-label={t("list.renameNamed", { name: dashboard.name })} title={t("list.rename")} disabled={busy} onClick={() => void rename(dashboard.id, dashboard.name)}>
                <Pencil className="h-4 w-4" />
              </Button>
              {confirming === dashboard.id ? (
                <>
                  <Button variant="danger" disabled={busy} onClick={() => void deleteDashboard(dashboard.id).then(() => setConfirming(null))}>
                    {t("list.deleteConfirm", { name: dashboard.name })}
                  </Button>
                  <Button variant="ghost" onClick={() => setConfirming(null)}>{t("list.keep")}</Button>
                </>
              ) : (
                <Button variant="ghost" aria-label={t("list.deleteNamed", { name: dashboard.name })} title={t("list.delete")} disabled={busy} onClick={() => setConfirming(dashboard.id)}>
                  <Trash2 className="h-4 w-4" />
                </Button>
              )}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
